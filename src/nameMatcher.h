// The matching decision, kept apart from the restorer so it can be tested on
// its own: which reference name, if any, repairs a card name. A name takes the
// FIRST reference name in file order within its limit, not the closest one.
// Only names that provably cannot pass are skipped (by length, by byte counts,
// by an index of their pieces); every answer is verified by an exact bounded
// distance. Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boundedDistance.h"
#include "nameSignature.h"
#include "referenceIndex.h"

// Largest edit distance d accepted for a name of nameLength bytes, that is the
// largest d with float(d) < float(float(nameLength) * tolerance); -1 when not
// even 0 passes (an empty name). Derived from that very comparison, so the
// single-precision rounding of large lengths is honoured.
std::int64_t largestAcceptedDistance(std::size_t nameLength, float tolerance);

// Answers, for card names, the first reference name within the name's limit.
// Keeps scratch space between calls, so one matcher serves one caller at a
// time.
class NameMatcher {
 public:
  // Keeps a reference to names, which must outlive the matcher unchanged.
  NameMatcher(const std::vector<std::string>& names, float tolerance);

  // Position in names of the first name whose distance to cardName is at most
  // largestAcceptedDistance(cardName.size(), tolerance), or -1 when none is.
  std::int64_t firstPassing(std::string_view cardName) const;

  // firstPassing of each card name, in order. Much faster per name for many
  // names: the index is walked one list at a time for all the names that
  // need it, instead of name by name all over memory.
  std::vector<std::int64_t> firstPassingEach(const std::vector<std::string_view>& cardNames) const;

 private:
  struct Query {
    std::string_view name;
    std::int64_t limit;
    std::uint64_t signature;
  };
  enum class Route { NONE, SCAN, INDEX };

  Query makeQuery(std::string_view cardName) const;
  Route routeOf(const Query& query, std::size_t& rangeSize) const;
  bool useIndex(std::uint64_t scanCostToCome) const;
  bool choosePieces(const Query& query) const;
  std::int64_t scanLengths(const Query& query) const;
  void collectCandidates(const Query& query, std::size_t bucket, std::size_t at, std::uint64_t tag) const;
  std::int64_t firstVerified(const Query& query, std::uint64_t* first, std::uint64_t* last) const;
  std::string_view nameOf(std::uint32_t id) const;

  const std::vector<std::string>& names;
  float tolerance;
  std::vector<std::uint64_t> signatures;
  // The names of up to ReferenceIndex::MAX_NAME_LENGTH bytes, one after the
  // other: names[i] is packedNames[packedStart[i] .. packedStart[i + 1]).
  std::string packedNames;
  std::vector<std::size_t> packedStart;
  // Positions of the names ordered by length, then by position; the names of
  // length distinctLengths[i] are byLength[lengthStart[i] .. lengthStart[i + 1]).
  std::vector<std::uint32_t> byLength;
  std::vector<std::size_t> distinctLengths;
  std::vector<std::size_t> lengthStart;

  // The index is built on first need, once plain scans have cost about as
  // much as building it would.
  std::size_t bigramNameLength = 0;
  std::uint64_t indexCost = 0;
  mutable std::uint64_t scanCost = 0;
  mutable std::unique_ptr<ReferenceIndex> index;

  mutable LevenshteinPattern pattern;
  mutable std::vector<ReferenceIndex::Piece> pieces;
  mutable std::vector<std::uint64_t> candidates;
};
