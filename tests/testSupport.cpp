#include "testSupport.h"

#include <cstdlib>

std::string randomText(std::mt19937& rng, std::size_t length, std::string_view alphabet) {
  std::string s(length, ' ');
  for (char& ch : s) ch = alphabet[rng() % alphabet.size()];
  return s;
}

std::string firstLetters(int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) letters += static_cast<char>('a' + i);
  return letters;
}

std::string counts(std::size_t scrambled, std::size_t repaired) {
  return "scrambled cards: " + std::to_string(scrambled) + "\nrepaired cards: " + std::to_string(repaired) + "\n";
}

bool wideStepsInTests() {
  const char* steps = std::getenv("RESTORE_CARDS_TEST_STEPS");
  return steps == nullptr || std::string_view(steps) != "one-by-one";
}
