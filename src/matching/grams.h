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
// the 2-byte ones first, each size from the front.
template <typename Visit>
void forEach(std::string_view name, std::size_t smallest, Visit&& visit) {
  for (std::size_t size = smallest; size <= TRIGRAM; ++size) {
    for (std::size_t at = 0; at + size <= name.size(); ++at) visit(at, size, key(name.data() + at, size));
  }
}

}  // namespace grams
