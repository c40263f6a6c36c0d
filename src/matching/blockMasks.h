// The match masks of a pattern of more than 64 bytes, in blocks of
// WORD_BITS rows, as the kernels read them: the blocks of one byte side by
// side, with a zero word before and after them, so that any window of
// WORD_BITS rows that starts up to a word above the first row and ends before
// the last word's end is two loads and two shifts, with no test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitParallelStep.h"

struct BlockMasks {
  // The blocks of byte c: bit i of word b is set where pattern byte
  // b * WORD_BITS + i is c; word -1 and word blocks are zero.
  const std::uint64_t* of(unsigned char c) const {
    return masks + static_cast<std::size_t>(slotOf[c]) * static_cast<std::size_t>(stride) + 1;
  }

  // Bit i set where pattern byte start + i is c, for -WORD_BITS <= start <
  // blocks * WORD_BITS; bytes before the pattern's first are never c.
  std::uint64_t window(unsigned char c, std::int64_t start) const {
    const std::uint64_t* blocksOfByte = of(c);
    const std::int64_t from = start + WORD_BITS;
    const std::int64_t word = from / WORD_BITS;
    const int shift = static_cast<int>(from % WORD_BITS);
    // Shifting by 64 is undefined, so the upper word's shift is taken in two.
    return (blocksOfByte[word - 1] >> shift) | ((blocksOfByte[word] << 1) << (WORD_BITS - 1 - shift));
  }

  const std::uint64_t* masks;
  const std::uint16_t* slotOf;  // slot 0 is all zero, for bytes the pattern lacks
  std::int64_t blocks;
  std::int64_t stride;          // words per slot: blocks + 2
};
