/*
 * Builds random words, names, filler text and garbage, and makes random edits to names. Every
 * choice is drawn from the caller's BenchRandom, so adding, removing or reordering a draw changes
 * all that follows. Names and text are joined from makeUpWord, while both public edit functions
 * pick a kind and leave the change to applyEdit.
 */
#include "madeUpNames.h"

#include <cctype>
#include <vector>

namespace {

const char* const ONSETS[] = {"b", "br", "c", "ch", "d", "dr", "f", "g", "gr", "h", "k", "l", "m", "n",
                              "p", "qu", "r", "s", "sh", "sk", "st", "t", "th", "tr", "v", "w", "y", "z"};
// Repeated entries weight the draw: "a", "e" and "o" each stand twice.
const char* const VOWELS[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "y", "a", "e", "o"};
const char* const CODAS[] = {"", "", "", "", "n", "r", "l", "s", "th", "rk", "nd", "x", "m", "ck"};

template <std::size_t N>
const char* anyOf(const char* const (&choices)[N], BenchRandom& random) {
  return choices[random.below(N)];
}

char randomLetter(BenchRandom& random) {
  return static_cast<char>('a' + random.below(26));
}

// applyRandomEdit casts a number from 0 to 4 to this type, so the values must stay contiguous from
// zero.
enum Edit { SUBSTITUTE, INSERT, DELETE, SWAP, FLIP_CASE };

void applyEdit(Edit edit, std::string& name, BenchRandom& random) {
  if (name.empty()) edit = INSERT;
  if (name.size() < 2 && (edit == DELETE || edit == SWAP)) edit = SUBSTITUTE;
  // An insertion may also go past the last byte: "abc" has four places for it, but three for other
  // edits.
  std::size_t at = random.below(name.size() + (edit == INSERT ? 1 : 0));
  if (edit == FLIP_CASE && !std::isalpha(static_cast<unsigned char>(name[at]))) edit = SUBSTITUTE;
  switch (edit) {
    case SUBSTITUTE: {
      char letter = randomLetter(random);
      // Drawing the letter already there moves on to the next, with z wrapping to a, so a
      // substitution always changes the byte.
      name[at] = letter == name[at] ? static_cast<char>('a' + (letter - 'a' + 1) % 26) : letter;
      break;
    }
    case INSERT:
      name.insert(name.begin() + static_cast<std::ptrdiff_t>(at), randomLetter(random));
      break;
    case DELETE:
      name.erase(at, 1);
      break;
    case SWAP:
      // The last byte has no right neighbour, so it swaps with the left one: in "abc", 2 becomes
      // 1.
      if (at + 1 == name.size()) --at;
      std::swap(name[at], name[at + 1]);
      break;
    case FLIP_CASE: {
      unsigned char c = static_cast<unsigned char>(name[at]);
      name[at] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
      break;
    }
  }
}

}  // namespace

std::string makeUpWord(BenchRandom& random) {
  std::size_t syllables = 1 + random.pick({0.3, 0.5, 0.2});
  std::string word;
  for (std::size_t i = 0; i < syllables; ++i) {
    // A syllable may start without a consonant, but not right after a vowel.
    if (i == 0 ? !random.chance(0.15) : true) word += anyOf(ONSETS, random);
    word += anyOf(VOWELS, random);
    if (i + 1 == syllables || random.chance(0.3)) word += anyOf(CODAS, random);
  }
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

std::string makeUpName(BenchRandom& random) {
  while (true) {
    std::size_t words = 1 + random.pick({0.25, 0.45, 0.22, 0.08});
    std::string name = makeUpWord(random);
    for (std::size_t i = 1; i < words; ++i) name += ' ' + makeUpWord(random);
    // A name that is too long is dropped and drawn afresh, so no word is cut short.
    if (name.size() <= 45) return name;
  }
}

std::string makeUpText(BenchRandom& random, std::size_t length) {
  std::string text;
  text.reserve(length + 32);
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    text += makeUpWord(random);
  }
  text.resize(length);
  return text;
}

std::string makeUpGarbage(BenchRandom& random) {
  std::size_t length = 4 + random.below(27);
  std::string garbage;
  for (std::size_t i = 0; i < length; ++i) {
    std::size_t r = random.below(60);
    // Of 60 values, 52 give letters and 8 a space: 27 gives 'B'.
    garbage += r < 26 ? static_cast<char>('a' + r) : r < 52 ? static_cast<char>('A' + r - 26) : ' ';
  }
  return garbage;
}

void applyRandomEdit(std::string& name, BenchRandom& random) {
  applyEdit(static_cast<Edit>(random.below(5)), name, random);
}

void applyUnitEdit(std::string& name, BenchRandom& random) {
  const Edit unitEdits[] = {SUBSTITUTE, INSERT, DELETE, FLIP_CASE};
  applyEdit(unitEdits[random.below(4)], name, random);
}
