/*
 * Finds the distance one matrix column per text byte. The constructor marks where each byte occurs
 * in the pattern, and distanceTo passes those masks to advanceColumn, tracking only the bottom
 * row's score.
 */
#include "shortPatternDistance.h"

#include <cstdlib>

#include "matching/bitParallelStep.h"

ShortPattern::ShortPattern(std::string_view pattern) : length(static_cast<int>(pattern.size())) {
  if (pattern.size() > 64) std::abort();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    peq[static_cast<unsigned char>(pattern[i])] |= std::uint64_t{1} << i;
  }
}

int ShortPattern::distanceTo(std::string_view text) const {
  // Without this return, an empty pattern would shift by -1 below.
  if (length == 0) return static_cast<int>(text.size());
  const std::uint64_t last = std::uint64_t{1} << (length - 1);
  // The top row of the matrix grows by one per text byte (global distance).
  const std::uint64_t one = 1, zero = 0;
  std::uint64_t VP = ~std::uint64_t{0}, VN = 0, HP, HN, D0;
  int score = length;
  for (char c : text) {
    advanceColumn(VP, VN, peq[static_cast<unsigned char>(c)], one, zero, HP, HN, D0);
    if (HP & last) ++score;
    if (HN & last) --score;
  }
  return score;
}
