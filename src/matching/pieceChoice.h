// Chooses the pigeonhole pieces of a card name for the index of
// referenceIndex.h: k + 1 disjoint grams of 2 or 3 bytes whose postings are
// fewest in total, judged by a small table of how often each gram occurs in
// the reference names. The total tells the caller whether the pieces are rare
// enough to be worth looking up at all; the table also tells what counting
// grams would cost before any count index is built.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nameList.h"
#include "referenceIndex.h"

class PieceChoice {
 public:
  // Tallies the 3-byte grams of every name, and the 2-byte grams of those of
  // at most maxBigramNameLength bytes.
  PieceChoice(const NameList& names, std::size_t maxBigramNameLength);

  // About how many times the 3 bytes at gram occur in the names, at least
  // that often unless 65535 or more.
  std::uint64_t gramTally(const char* gram) const;

  // Chooses count disjoint grams of name, of 3 bytes or, when allowBigrams,
  // 2 bytes, with about the fewest postings in total, and returns that total
  // (a gram's tally saturates at 65535). count grams of the smallest size
  // allowed must fit into name.
  // Reuses internal scratch space, so one table serves one search at a time.
  std::uint64_t choose(std::string_view name, std::size_t count, bool allowBigrams,
                       std::vector<ReferenceIndex::Piece>& pieces);

 private:
  static std::size_t tallyOf(const char* gram, std::size_t size);

  // Postings per gram, saturating, by a hash of the gram: a table small
  // enough to stay in cache while pieces are chosen.
  std::vector<std::uint16_t> tally;

  std::vector<std::uint32_t> bestCost;
  std::vector<std::uint8_t> choice;
  std::vector<std::uint32_t> gramCost;
};
