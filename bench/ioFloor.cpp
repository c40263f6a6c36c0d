// The I/O floor: the tool's whole job with the matching decisions read from a
// file instead of computed, so the benchmark can show how far above the
// unavoidable work the tool runs. Run as bench-floor DECISIONS in a directory
// holding "scrambled.txt" and "reference.txt"; DECISIONS has one line per
// card, the position of its reference name or -1. It reads, splits, copies,
// prints (flushing each line) and writes with the tool's own code and prints
// what the tool prints.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "Cards.h"
#include "benchInputs.h"
#include "cardLines.h"

namespace {

void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void writeCards(const std::vector<Cards>& cards, const char* destination) {
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  std::string block;
  for (const Cards& card : cards) {
    block += card.listLine();
    block += '\n';
    if (block.size() >= (1 << 16)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-floor DECISIONS\n", stderr);
    return 2;
  }
  const std::string scrambled = readWholeFile("scrambled.txt");
  if (scrambled.empty()) {
    std::fputs("bench-floor: no cards in scrambled.txt\n", stderr);
    return 1;
  }
  std::vector<Cards> cardList;
  cardList.reserve(countLines(scrambled));
  forEachLine(scrambled, [&cardList](std::string_view line) { cardList.push_back(parseCardLine(line)); });

  const std::vector<std::string> referenceList = readReferenceNames("reference.txt");

  std::vector<long> decisions;
  decisions.reserve(cardList.size());
  forEachLine(readWholeFile(argv[1]), [&decisions](std::string_view line) {
    long position = -1;
    std::from_chars(line.data(), line.data() + line.size(), position);
    decisions.push_back(position);
  });
  if (decisions.size() != cardList.size()) {
    std::fputs("bench-floor: the decisions do not have one line per card\n", stderr);
    return 1;
  }

  std::vector<Cards> repairedCards;
  for (std::size_t i = 0; i < cardList.size(); ++i) {
    if (decisions[i] < 0) continue;
    const std::string& str = referenceList.at(static_cast<std::size_t>(decisions[i]));
    printLine("Repaired card: " + str + "\n");
    Cards repaired = cardList[i];
    repaired.setName(str);
    repairedCards.push_back(std::move(repaired));
  }
  writeCards(repairedCards, "repairedCards.txt");
  writeCards(cardList, "scrambledList.txt");
  printLine("scrambled cards: " + std::to_string(cardList.size()) + "\n");
  printLine("repaired cards: " + std::to_string(repairedCards.size()) + "\n");
  return 0;
}
