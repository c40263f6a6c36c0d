// One card name as the matcher works on it: its limit, its signature, the
// lookup the planner chose for it and the costs that choice rests on. Built
// field by field by NameMatcher::makeQuery; the lookups read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// A position in the reference list that stands for "no name": positions are
// kept in 32 bits, and the matcher walks longer lists plainly.
inline constexpr std::uint32_t NO_NAME = std::numeric_limits<std::uint32_t>::max();

// How a card name is looked up once the first names have not settled it.
// NONE: nothing can pass (an empty name). SCAN: every name of a length in
// reach (lengthScan.h). PIECES: the pigeonhole pieces in the piece index
// (pieceLookup.h). COUNTS: the gram counts (gramCounts.h).
enum class Lookup { NONE, SCAN, PIECES, COUNTS };

struct Query {
  std::string_view name;
  // largestAcceptedDistance(name.size()).
  std::int64_t limit = -1;
  std::uint64_t signature = 0;
  // The names before this position were tried already, by the first names.
  std::uint32_t tried = 0;
  Lookup lookup = Lookup::NONE;
  // Names of a length within reach, and about what a scan of them costs.
  std::size_t window = 0;
  std::uint64_t scanCost = 0;
  // PIECES: the postings of the chosen pigeonhole pieces, which are the
  // limit + 1 pieces from firstPiece on in the piece lookup's list.
  std::uint64_t pieceCost = 0;
  std::size_t firstPiece = 0;
  // SCAN: whether the gram counts would serve it; decided again name by name
  // as the gram counts' build waits for such names to have cost enough.
  bool wantsCounts = false;
};
