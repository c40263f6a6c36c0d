// The short pieces of names that the indexes are built from: grams of 3
// bytes, and of 2 where a card name is too short for enough 3-byte ones. One
// key and one loop serve the piece index (referenceIndex.h), the gram tally
// (pieceChoice.h) and the gram counts (gramCounts.h), so that a gram is the
// same gram in all three.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace grams {

inline constexpr std::size_t BIGRAM = 2;
inline constexpr std::size_t TRIGRAM = 3;

// The gram of size bytes at gram as one number, its size in the top byte, so
// that a 2-byte gram and a 3-byte one never share a key.
inline std::uint64_t key(const char* gram, std::size_t size) {
  std::uint64_t k = size;
  for (std::size_t i = 0; i < size; ++i) k = k << 8 | static_cast<unsigned char>(gram[i]);
  return k;
}

// The slot of a key in a table of 2^bits slots, by Fibonacci hashing: the
// top bits of the key times 2^64 over the golden ratio.
inline std::size_t slotOf(std::uint64_t key, int bits) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Number of grams of size bytes in a name of nameLength bytes.
inline std::uint64_t countIn(std::size_t nameLength, std::size_t size) {
  return nameLength >= size ? nameLength - size + 1 : 0;
}

// The smallest gram a reference name of nameLength bytes is indexed by:
// 2-byte grams serve only card names whose reach is within
// bigramNameLength bytes.
inline std::size_t smallestFor(std::size_t nameLength, std::size_t bigramNameLength) {
  return nameLength <= bigramNameLength ? BIGRAM : TRIGRAM;
}

// Calls visit(at, size, key) for every gram of name of smallest to 3 bytes,
// the 2-byte ones first, each size from the front. Each key is the one
// before with a byte shifted in and one out, which is what key() gives.
template <typename Visit>
void forEach(std::string_view name, std::size_t smallest, Visit&& visit) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t size = smallest; size <= TRIGRAM && size <= name.size(); ++size) {
    const std::uint64_t sizeTag = std::uint64_t{size} << (8 * size);
    const std::uint64_t gramBytes = (std::uint64_t{1} << (8 * size)) - 1;
    std::uint64_t window = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) window = window << 8 | bytes[i];
    for (std::size_t at = 0; at + size <= name.size(); ++at) {
      window = (window << 8 | bytes[at + size - 1]) & gramBytes;
      visit(at, size, sizeTag | window);
    }
  }
}

}  // namespace grams
