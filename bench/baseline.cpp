// The straightforward matcher the tool is measured against, standalone: run
// in a directory holding "scrambled.txt" and "reference.txt", it does the
// tool's whole job the plain way and prints and writes exactly what the tool
// does. Every card is compared with every reference name, in file order, until
// one passes (firstPassingPlain), every cell of the matrix computed for each
// pair, strings passed by value as copies.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "matching/acceptance.h"
#include "plain/plainMatching.h"

namespace {

const float L_TOLERANCE = ACCEPTED_EDITS_PER_BYTE;

struct Card {
  std::string fields[5];  // name, mana, cmc, type, count
};

// Bytes up to the first zero byte, split into the runs of bytes other than
// "|"; the first five runs fill the fields in order.
Card splitCardLine(const std::string& line) {
  Card card;
  const std::string counted = line.substr(0, line.find('\0'));
  std::size_t field = 0, pos = 0;
  while (field < 5 && (pos = counted.find_first_not_of('|', pos)) != std::string::npos) {
    std::size_t end = std::min(counted.find('|', pos), counted.size());
    card.fields[field++] = counted.substr(pos, end - pos);
    pos = end;
  }
  return card;
}

void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void writeList(const std::vector<Card>& cards, const char* destination) {
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  for (const Card& c : cards) {
    out << c.fields[0] << '|' << c.fields[1] << '|' << c.fields[2] << '|' << c.fields[3] << '|' << c.fields[4]
        << '\n';
  }
}

}  // namespace

int main() {
  std::ifstream scrambledFile("scrambled.txt", std::ios::binary);
  if (scrambledFile.peek() == std::ifstream::traits_type::eof()) {
    std::fputs("bench-baseline: no cards in scrambled.txt\n", stderr);
    return 1;
  }
  std::vector<Card> cardList;
  for (std::string line; std::getline(scrambledFile, line);) cardList.push_back(splitCardLine(line));
  std::ifstream referenceFile("reference.txt", std::ios::binary);
  std::vector<std::string> referenceList;
  for (std::string line; std::getline(referenceFile, line);) referenceList.push_back(line);

  std::vector<Card> repairedCards;
  for (Card card : cardList) {
    const std::int64_t position = firstPassingPlain(card.fields[0], referenceList, L_TOLERANCE);
    if (position < 0) continue;
    const std::string& str = referenceList[static_cast<std::size_t>(position)];
    printLine("Repaired card: " + str + "\n");
    card.fields[0] = str;
    repairedCards.push_back(card);
  }
  writeList(repairedCards, "repairedCards.txt");
  writeList(cardList, "scrambledList.txt");
  printLine("scrambled cards: " + std::to_string(cardList.size()) + "\n");
  printLine("repaired cards: " + std::to_string(repairedCards.size()) + "\n");
  return 0;
}
