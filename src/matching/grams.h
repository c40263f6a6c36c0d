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

// Calls visit(at, size, key) for each gram a reference name is indexed and
// tallied by: where the name has at most bigramNameLength bytes, its first and
// its last 2-byte gram (once for a name of 2 bytes), then every 3-byte gram.
// A card name short enough to need 2-byte pieces takes them only at its two
// ends (see PieceChoice::choose), where they meet only these grams of a
// reference name: its first, or its last.
template <typename Visit>
void forEachIndexed(std::string_view name, std::size_t bigramNameLength, Visit&& visit) {
  if (name.size() >= BIGRAM && name.size() <= bigramNameLength) {
    visit(0, BIGRAM, key(name.data(), BIGRAM));
    const std::size_t last = name.size() - BIGRAM;
    if (last > 0) visit(last, BIGRAM, key(name.data() + last, BIGRAM));
  }
  forEach(name, TRIGRAM, visit);
}

// Whether count disjoint pieces fit into a name of length bytes with one or
// both of its end pieces 2-byte grams, the others of 3 (what
// PieceChoice::choose can choose when 3-byte ones alone do not fit).
inline bool fitWithEnds(std::size_t length, std::size_t count) {
  return 3 * count <= length + 2 && 2 * count <= length;
}

// Number of grams forEachIndexed visits.
inline std::uint64_t indexedIn(std::size_t nameLength, std::size_t bigramNameLength) {
  const std::uint64_t ends = nameLength < BIGRAM || nameLength > bigramNameLength ? 0 : nameLength == BIGRAM ? 1 : 2;
  return ends + countIn(nameLength, TRIGRAM);
}

}  // namespace grams
