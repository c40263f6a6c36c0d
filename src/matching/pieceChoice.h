// Chooses the pigeonhole pieces of a card name for the index of
// referenceIndex.h: k + 1 disjoint grams of 2 or 3 bytes whose postings are
// fewest in total, judged by a small table of how often each gram occurs in
// the reference names (the tally). It reports postings only; the planner
// prices them, both the pieces' and, before any count index is built, those
// that counting grams would read.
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
  // Tallies the grams the piece index holds (grams::forEachIndexed): the
  // 3-byte grams of every name, and the first and last 2-byte grams of those
  // of at most maxBigramNameLength bytes.
  PieceChoice(const NameList& names, std::size_t maxBigramNameLength);

  // About how many postings the counted 3-byte grams of name hold in all:
  // the counted grams are the ones with the smallest tallies (a tally is at
  // least its gram's postings unless it saturated at 65535). counted is at
  // most the name's 3-byte grams.
  std::uint64_t countedPostings(std::string_view name, std::size_t counted);

  // Chooses count disjoint grams of name, of 3 bytes or, when allowBigrams,
  // 2 bytes at its start or end, with about the fewest postings in total, and
  // returns that total (a gram's tally saturates at 65535); pieces() then
  // holds them, from the first byte of name to the last. count grams must fit
  // into name: 3 * count <= size, or with 2-byte grams at both ends
  // 3 * count <= size + 2 and 2 * count <= size.
  std::uint64_t choose(std::string_view name, std::size_t count, bool allowBigrams);
  const std::vector<ReferenceIndex::Piece>& pieces() const { return chosenPieces; }

 private:
  std::uint16_t tallyOf(const char* gram, std::size_t size) const;

  // Postings per gram, saturating, by a hash of the gram: a table small
  // enough to stay in cache while pieces are chosen.
  std::vector<std::uint16_t> tally;
  std::vector<ReferenceIndex::Piece> chosenPieces;

  // Scratch space of the searches, kept from name to name.
  std::vector<std::uint64_t> gramTallies;

  std::vector<std::uint32_t> bestCost;
  std::vector<std::uint8_t> choice;
  std::vector<std::uint32_t> gramCost;
};
