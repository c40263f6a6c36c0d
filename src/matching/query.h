// One card name as the matcher works on it: its limit, its signature, the
// names in reach of its length and the planner's plan for it. Built by the
// coordinator (coordinator.h); the lookups read it. Also what a scan reports
// of its work.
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

// The planner's choice for a card name (planner.h) and what it rests on.
struct Plan {
  Lookup lookup = Lookup::NONE;
  // About what a scan of the names in reach costs (pricing.h).
  std::uint64_t scanCost = 0;
  // SCAN: whether the gram counts would serve it; decided again name by name
  // as the gram counts' build waits for such names to have cost enough.
  bool wantsCounts = false;
};

struct Query {
  std::string_view name;
  // largestAcceptedDistance(name.size()).
  std::int64_t limit = -1;
  std::uint64_t signature = 0;
  // The names before this position were tried already, by the first names
  // and the walk from the top.
  std::uint32_t tried = 0;
  // Names of a length within reach.
  std::size_t window = 0;
  Plan plan;
};

// What one scan did: the signatures it tested, how many of them ruled their
// name out, and the names it verified.
struct ScanCounts {
  std::uint64_t tests = 0;
  std::uint64_t rejections = 0;
  std::uint64_t verified = 0;
};
