// The acceptance rule of a repair, in one place for the restorer, the
// matcher and the plain definition the matcher is checked against: a card
// name of n bytes accepts a reference name at most largestAcceptedDistance(n)
// edits away. The comparison is in single precision and strict, so the
// rounding of large lengths counts (400 bytes accept 107 edits, not 106).
// Header only, so that the plain definition needs no code of the matcher.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Edits accepted per byte of the card name (bit pattern 0x3E88F5C3).
inline constexpr float ACCEPTED_EDITS_PER_BYTE = 0.2675f;

// Largest edit distance d accepted for a name of nameLength bytes, that is the
// largest d with float(d) < float(float(nameLength) * tolerance); -1 when not
// even 0 passes (an empty name). Derived from that very comparison, so the
// single-precision rounding of large lengths is honoured.
inline std::int64_t largestAcceptedDistance(std::size_t nameLength, float tolerance = ACCEPTED_EDITS_PER_BYTE) {
  const float threshold = static_cast<float>(static_cast<float>(nameLength) * tolerance);
  auto accepted = [threshold](std::int64_t distance) { return static_cast<float>(distance) < threshold; };
  // accepted() is monotone in distance: find its last true value by bisection
  // between a passing lo (-1 stands for "none") and a failing hi.
  std::int64_t lo = -1;
  std::int64_t hi = static_cast<std::int64_t>(std::max(threshold, 0.0f)) + 1;
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (accepted(mid) ? lo : hi) = mid;
  }
  return lo;
}
