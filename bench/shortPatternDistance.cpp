#include "shortPatternDistance.h"

#include <cstdlib>

ShortPattern::ShortPattern(std::string_view pattern) : length(static_cast<int>(pattern.size())) {
  if (pattern.size() > 64) std::abort();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    peq[static_cast<unsigned char>(pattern[i])] |= std::uint64_t{1} << i;
  }
}

int ShortPattern::distanceTo(std::string_view text) const {
  if (length == 0) return static_cast<int>(text.size());
  const std::uint64_t last = std::uint64_t{1} << (length - 1);
  std::uint64_t VP = ~std::uint64_t{0}, VN = 0;
  int score = length;
  for (char c : text) {
    const std::uint64_t Eq = peq[static_cast<unsigned char>(c)];
    const std::uint64_t Xv = Eq | VN;
    const std::uint64_t Xh = (((Eq & VP) + VP) ^ VP) | Eq;
    std::uint64_t HP = VN | ~(Xh | VP);
    std::uint64_t HN = VP & Xh;
    if (HP & last) ++score;
    if (HN & last) --score;
    // The top row of the matrix grows by one per text byte (global distance).
    HP = (HP << 1) | 1;
    HN <<= 1;
    VP = HN | ~(Xv | HP);
    VN = HP & Xv;
  }
  return score;
}
