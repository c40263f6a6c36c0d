#include "nameMatcher.h"

#include <algorithm>
#include <cmath>

std::int64_t largestAcceptedDistance(std::size_t nameLength, float tolerance) {
  const float threshold = static_cast<float>(static_cast<float>(nameLength) * tolerance);
  auto accepted = [threshold](std::int64_t distance) {
    return static_cast<float>(distance) < threshold;
  };
  // accepted() is monotone in distance: find its last true value by bisection
  // between a passing lo (-1 stands for "none") and a failing hi.
  std::int64_t lo = -1;
  std::int64_t hi = static_cast<std::int64_t>(std::max(threshold, 0.0f)) + 1;
  while (hi - lo > 1) {
    std::int64_t mid = lo + (hi - lo) / 2;
    (accepted(mid) ? lo : hi) = mid;
  }
  return lo;
}

std::int64_t boundedLevenshteinDistance(std::string_view a, std::string_view b, std::int64_t bound) {
  if (bound < 0) return bound + 1;
  std::int64_t lengthGap = static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size());
  if (std::abs(lengthGap) > bound) return bound + 1;
  if (a.size() < b.size()) std::swap(a, b);
  // Two rows over the shorter text; stop once a whole row exceeds the bound,
  // since row minima never decrease.
  std::vector<std::int64_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<std::int64_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<std::int64_t>(i);
    std::int64_t rowMinimum = current[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::int64_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j - 1] + cost, current[j - 1] + 1, previous[j] + 1});
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    if (rowMinimum > bound) return bound + 1;
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], bound + 1);
}

NameMatcher::NameMatcher(const std::vector<std::string>& names, float tolerance)
    : names(names), tolerance(tolerance) {}

std::int64_t NameMatcher::firstPassing(std::string_view cardName) const {
  std::int64_t limit = largestAcceptedDistance(cardName.size(), tolerance);
  if (limit < 0) return -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (boundedLevenshteinDistance(cardName, names[i], limit) <= limit) return static_cast<std::int64_t>(i);
  }
  return -1;
}
