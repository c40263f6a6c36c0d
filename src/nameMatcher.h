// The matching decision, kept apart from the restorer so it can be tested on
// its own: which reference name, if any, repairs a card name. A name takes the
// FIRST reference name in file order within its limit, not the closest one.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Largest edit distance d accepted for a name of nameLength bytes, that is the
// largest d with float(d) < float(float(nameLength) * tolerance); -1 when not
// even 0 passes (an empty name). Derived from that very comparison, so the
// single-precision rounding of large lengths is honoured.
std::int64_t largestAcceptedDistance(std::size_t nameLength, float tolerance);

// Levenshtein distance of a and b (bytes, unit costs) when it is at most
// bound, otherwise bound + 1. A negative bound gives bound + 1.
std::int64_t boundedLevenshteinDistance(std::string_view a, std::string_view b, std::int64_t bound);

// Answers, for card names, the first reference name within the name's limit.
class NameMatcher {
 public:
  // Keeps a reference to names, which must outlive the matcher unchanged.
  NameMatcher(const std::vector<std::string>& names, float tolerance);

  // Position in names of the first name whose distance to cardName is at most
  // largestAcceptedDistance(cardName.size(), tolerance), or -1 when none is.
  std::int64_t firstPassing(std::string_view cardName) const;

 private:
  const std::vector<std::string>& names;
  float tolerance;
};
