// The plain definition of matching that the fast path (NameMatcher and the
// bounded distances) is checked against by the tests, the fuzzers and the
// benchmark baseline: every cell of the edit-distance matrix, and a walk over
// every reference name in file order. Kept simple on purpose, with no bound,
// band or skip; the tool itself never calls it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Levenshtein distance of zeile and spalte in bytes: unit-cost insertions,
// deletions and substitutions; case counts and a swap costs 2.
int computeLevenshteinDistance(std::string zeile, std::string spalte);

// Position in referenceNames of the first name whose distance to cardName is
// at most largestAcceptedDistance(cardName.size(), tolerance), or -1 when none
// is: the first that passes, not the closest.
std::int64_t firstPassingPlain(std::string_view cardName, const std::vector<std::string>& referenceNames,
                               float tolerance);
