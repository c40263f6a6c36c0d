// A 64-bit summary of a name for rejecting far pairs before any distance is
// computed: for each of 32 byte classes, whether the name has at least one
// and at least two bytes of that class, one bit each. One edit changes these
// bits by at most 2 in total, counting a change of length as 1 more, so the
// number of differing bits plus the length difference, halved, is a lower
// bound on the distance; it costs a handful of word operations.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

std::uint64_t nameSignature(std::string_view name);

// Number of bits in which two signatures differ.
inline unsigned signatureDifference(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a ^ b;
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// True when names of these signatures and lengths (bytes) are provably more
// than limit edits apart.
inline bool provablyFartherThan(std::uint64_t signatureA, std::size_t lengthA, std::uint64_t signatureB,
                                std::size_t lengthB, std::int64_t limit) {
  const std::uint64_t gap = lengthA > lengthB ? lengthA - lengthB : lengthB - lengthA;
  return signatureDifference(signatureA, signatureB) + gap > static_cast<std::uint64_t>(2 * limit);
}
