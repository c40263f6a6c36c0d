// The I/O floor: the tool's whole job with the matching decisions read from a
// file instead of computed, so the benchmark can show how far above the
// unavoidable work the tool runs. Run as bench-floor DECISIONS in a directory
// holding "scrambled.txt" and "reference.txt"; DECISIONS has one line per
// card, the position of its reference name or -1. It reads, splits, copies,
// prints (flushing each line) and writes with the tool's own code and prints
// what the tool prints.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "benchInputs.h"
#include "benchOutputs.h"
#include "cardLines.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-floor DECISIONS\n", stderr);
    return 2;
  }
  // The text is kept to the end, as this floor always has (the tool frees it
  // once the cards are split), so its memory figures stay comparable.
  const std::string scrambled = readWholeFile("scrambled.txt");
  const std::vector<Cards> cardList = parseCardList(scrambled);
  if (cardList.empty()) {
    std::fputs("bench-floor: no cards in scrambled.txt\n", stderr);
    return 1;
  }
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

  restoreAndWrite(cardList, referenceList, [&decisions](std::size_t i) { return decisions[i]; });
  return 0;
}
