// Printing and writing the tool's outputs for the floor and the plain loop,
// with the tool's own card code, so that both print and write byte for byte
// what the tool does: one "Repaired card" line per repaired card, flushed as
// soon as its card is decided, the two card lists, then the two counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lists/Cards.h"

inline void printLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

inline void writeCards(const std::vector<Cards>& cards, const char* destination) {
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

// Does the tool's reporting and writing for cardList, asking positionOf(i)
// for the position in referenceList of card i's reference name (or -1) one
// card at a time, in order.
template <typename PositionOf>
void restoreAndWrite(const std::vector<Cards>& cardList, const std::vector<std::string>& referenceList,
                     PositionOf&& positionOf) {
  std::vector<Cards> repairedCards;
  for (std::size_t i = 0; i < cardList.size(); ++i) {
    const std::int64_t position = positionOf(i);
    if (position < 0) continue;
    const std::string& str = referenceList.at(static_cast<std::size_t>(position));
    printLine("Repaired card: " + str + "\n");
    Cards repaired = cardList[i];
    repaired.setName(str);
    repairedCards.push_back(std::move(repaired));
  }
  writeCards(repairedCards, "repairedCards.txt");
  writeCards(cardList, "scrambledList.txt");
  printLine("scrambled cards: " + std::to_string(cardList.size()) + "\n");
  printLine("repaired cards: " + std::to_string(repairedCards.size()) + "\n");
}
