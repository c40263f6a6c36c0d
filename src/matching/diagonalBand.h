// The band of diagonals a bounded distance has to compute, shared by the
// one-text and four-text kernels: the diagonals a path within the bound can
// touch, the blocks of rows the block walks compute in each column, and
// whether the band fits in one word.
//
// Rows are pattern bytes 1..n, columns text bytes 1..m, and delta = n - m. A
// path of cost at most bound to cell (n, m) through cell (i, j) costs at
// least |i - j| to get there and |delta - (i - j)| from there, so only the
// diagonals i - j in [low, high] can hold it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitParallelStep.h"

struct DiagonalBand {
  std::int64_t low;
  std::int64_t high;
};

// The band of a pair whose lengths differ by delta = n - m, for |delta| <= bound.
inline DiagonalBand diagonalBand(std::int64_t delta, std::int64_t bound) {
  return {(delta - bound) / 2,   // rounds up: delta - bound <= 0
          (delta + bound) / 2};  // rounds down: delta + bound >= 0
}

// Whether the narrow-band kernels hold the band in one word: a window of
// WORD_BITS rows whose top row lies lowest diagonals below the column, with
// the bottom bit left to the row entering next and the diagonal of the end,
// delta - lowest, one bit above it at most.
inline bool bandFitsOneWord(DiagonalBand band, std::int64_t lowest) {
  return band.low >= lowest && band.high <= lowest + WORD_BITS - 2;
}

// A band walked in blocks of WORD_BITS rows of a pattern of n rows: which
// blocks it meets in each column, and how far a block's top row still is
// from the end.
class BlockBand {
 public:
  BlockBand(std::int64_t n, DiagonalBand diagonals) : rows(n), band(diagonals) {}

  std::int64_t blockOfRow(std::int64_t row) const { return (row - 1) / WORD_BITS; }
  std::int64_t lastRowOf(std::int64_t block) const { return std::min(WORD_BITS * (block + 1), rows); }
  // The first block answers for row 0 too: a path may still run along it.
  std::int64_t topRowOf(std::int64_t block) const { return block == 0 ? 0 : WORD_BITS * block + 1; }
  // The bit of the last row of the pattern's last block.
  int patternBottomBit() const { return static_cast<int>((rows - 1) % WORD_BITS); }

  // The last block the band meets in column j, from column 1 on (column 0
  // starts with that of column 1). Its lower edge moves down one row per
  // column, so at most one block joins a column.
  std::int64_t lastBlockAt(std::int64_t j) const {
    return blockOfRow(std::min(rows, std::max<std::int64_t>(j, 1) + band.high));
  }
  // The first block the band meets in column j, never above first.
  std::int64_t firstBlockAt(std::int64_t j, std::int64_t first) const {
    const std::int64_t topRow = j + band.low;
    return topRow > 1 ? std::max(first, blockOfRow(topRow)) : first;
  }
  // The fewest steps from the top row of block to the end (n, m), in column
  // j of a text with length difference delta: |(n - i) - (m - j)| from row i,
  // and within a block a row is at most one above the row below it.
  std::int64_t stepsToEnd(std::int64_t block, std::int64_t delta, std::int64_t j) const {
    const std::int64_t endDiagonalRow = delta + j;
    return std::max(endDiagonalRow, 2 * topRowOf(block) - endDiagonalRow);
  }

 private:
  std::int64_t rows;
  DiagonalBand band;
};
