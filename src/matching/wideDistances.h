// The bounded distances of one pattern to four texts at once, one lane per
// text (fourLanes.h): the same bit-parallel steps as LevenshteinPattern's one
// text at a time, written once for any target. On x86-64 the same steps are
// also built for AVX2 and chosen at run time where the processor has it.
// Callers settle empty texts and texts beyond the bound by length first: every
// text here is non-empty, 0 <= bound <= max(n, its length) and their length
// gap is at most bound. Pure: no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "blockMasks.h"

// Which lanes compute: the widest the processor has, or the baseline of the
// target even where wider ones exist (for tests and measurements).
enum class LaneWidth { WIDEST, BASELINE };

// Whether WIDEST means wider lanes than BASELINE on this processor.
bool widerLanesAvailable();

// Patterns of 1 to 64 bytes: bit i of wordMasks[c] is set where pattern byte
// i is c. distances[l] is the distance of the pattern to texts[l] when it is
// at most bound, else bound + 1.
void wideWordDistances(const std::uint64_t* wordMasks, std::int64_t n, const std::array<std::string_view, 4>& texts,
                       std::int64_t bound, std::array<std::int64_t, 4>& distances, LaneWidth width);

// Patterns of more than 64 bytes, n of them, in blocks of 64 rows. The same
// contract, over the band of diagonals the bound allows.
void wideBandedDistances(const BlockMasks& masks, std::int64_t n, const std::array<std::string_view, 4>& texts,
                         std::int64_t bound, std::array<std::int64_t, 4>& distances, LaneWidth width);

// Patterns of more than 64 bytes, four texts stripped of the prefix and
// suffix each shares with the pattern: rests[l] is what is left of text l,
// after prefixes[l] bytes, deltas[l] the pattern's length less text l's. Each
// band is computed in one word whose top row lies deltas[l] - endDepth
// diagonals below the column, which bandFitsOneWord allows for every text.
// The same contract.
void wideNarrowBandDistances(const BlockMasks& masks, const std::array<std::string_view, 4>& rests,
                             const std::array<std::int64_t, 4>& prefixes, const std::array<std::int64_t, 4>& deltas,
                             std::int64_t endDepth, std::int64_t bound, std::array<std::int64_t, 4>& distances,
                             LaneWidth width);
