// The kernels compute in the words of bitParallelStep.h (Myers 1999, Hyyrö
// 2003), one text column per step, over the band of diagonalBand.h.
#include "boundedDistance.h"

#include <algorithm>

#include "diagonalBand.h"

namespace {

const std::uint64_t ALL_ONES = ~std::uint64_t{0};
static_assert(LevenshteinPattern::ONE_WORD == static_cast<std::size_t>(WORD_BITS), "a word's pattern is a word's bits");
const std::uint64_t TOP_BIT = std::uint64_t{1} << (WORD_BITS - 1);

std::int64_t magnitudeOf(std::int64_t x) { return x < 0 ? -x : x; }

// The whole column of a pattern of 1 to 64 rows per text byte; eqOf(c) gives
// the rows whose byte is c. Row 0 grows by one per column, so a +1 enters at
// the top.
template <typename EqOf>
std::int64_t fullColumnDistance(std::string_view text, std::int64_t n, std::int64_t bound, EqOf eqOf) {
  const std::uint64_t bottomBit = std::uint64_t{1} << (n - 1);
  const std::uint64_t one = 1, zero = 0;
  std::uint64_t VP = ALL_ONES, VN = 0, HP, HN, D0;
  std::int64_t score = n;
  const std::int64_t m = static_cast<std::int64_t>(text.size());
  for (std::int64_t j = 0; j < m; ++j) {
    advanceColumn(VP, VN, eqOf(static_cast<unsigned char>(text[j])), one, zero, HP, HN, D0);
    score += (HP & bottomBit) != 0;
    score -= (HN & bottomBit) != 0;
    // The last row can fall by at most one per column still to come.
    if (score - (m - j - 1) > bound) return bound + 1;
  }
  return std::min(score, bound + 1);
}

// A block of 64 rows in a column of the block band.
struct Block {
  std::uint64_t VP = ALL_ONES;
  std::uint64_t VN = 0;
  std::int64_t score = 0;  // value of the block's last row
};

// Advances block by one column; hinPositive and hinNegative enter above its
// top row and leave as the difference of the row at bit bottom. The words are
// copied in and out, so that the compiler keeps them in registers.
inline void advanceBlock(Block& block, std::uint64_t Eq, std::uint64_t& hinPositive, std::uint64_t& hinNegative,
                         int bottom) {
  std::uint64_t VP = block.VP, VN = block.VN, HP, HN, D0;
  advanceColumn(VP, VN, Eq, hinPositive, hinNegative, HP, HN, D0);
  hinPositive = (HP >> bottom) & 1;
  hinNegative = (HN >> bottom) & 1;
  block.VP = VP;
  block.VN = VN;
  block.score += static_cast<std::int64_t>(hinPositive) - static_cast<std::int64_t>(hinNegative);
}

}  // namespace

std::int64_t boundedLevenshteinDistance(std::string_view a, std::string_view b, std::int64_t bound) {
  if (a.size() > b.size()) std::swap(a, b);
  return LevenshteinPattern(a).boundedDistance(b, bound);
}

void LevenshteinPattern::assign(std::string_view pattern) {
  for (unsigned char c : usedBytes) {
    wordMasks[c] = 0;
    slotOf[c] = 0;
    byteCounts[c] = 0;
  }
  usedBytes.clear();
  length = pattern.size();
  blocks = (length + WORD_BITS - 1) / WORD_BITS;
  if (length <= static_cast<std::size_t>(WORD_BITS)) {
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(pattern[i]);
      if (wordMasks[c] == 0) usedBytes.push_back(c);
      wordMasks[c] |= std::uint64_t{1} << i;
    }
    return;
  }
  bytes = pattern;
  std::uint16_t slots = 0;
  for (char ch : pattern) {
    const unsigned char c = static_cast<unsigned char>(ch);
    ++byteCounts[c];
    if (slotOf[c] == 0) {
      slotOf[c] = ++slots;
      usedBytes.push_back(c);
    }
  }
  const std::size_t stride = blocks + 2;
  blockMasks.assign((std::size_t{slots} + 1) * stride, 0);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    blockMasks[slotOf[c] * stride + 1 + i / WORD_BITS] |= std::uint64_t{1} << (i % WORD_BITS);
  }
}

LevenshteinPattern::Stripped LevenshteinPattern::stripped(std::string_view text) const {
  const std::size_t shorter = std::min(length, text.size());
  std::size_t prefix = 0;
  while (prefix < shorter && bytes[prefix] == text[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && bytes[length - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
  return {text.substr(prefix, text.size() - prefix - suffix), static_cast<std::int64_t>(prefix),
          static_cast<std::int64_t>(length - prefix - suffix)};
}

std::int64_t LevenshteinPattern::boundedDistance(std::string_view text, std::int64_t bound, Expect expect) const {
  if (bound < 0) return bound + 1;
  const std::int64_t n = static_cast<std::int64_t>(length);
  const std::int64_t m = static_cast<std::int64_t>(text.size());
  // No distance exceeds the longer length; clamping keeps the band arithmetic
  // far from overflow without changing any result.
  bound = std::min(bound, std::max(n, m));
  const std::int64_t gap = n > m ? n - m : m - n;
  if (gap > bound) return bound + 1;

  if (n == 0) return m;
  // Up to 64 bytes a column costs one step whatever is left of the pattern,
  // so stripping would only add its own cost to the far pairs of a walk.
  if (n <= WORD_BITS) return fullColumnDistance(text, n, bound, [this](unsigned char c) { return wordMasks[c]; });

  // A shared prefix or suffix never changes the distance, and is all the
  // pair has in common where the name is a copy with a few edits in one place.
  // Where the band fits in a word, the narrow band costs less than counting
  // the bytes would, so the byte counts serve the block band only.
  const Stripped rest = stripped(text);
  const std::int64_t rows = rest.rows;
  const std::int64_t prefix = rest.prefix;
  // What is left of one side is empty: the distance is the other's length.
  if (rows == 0 || rest.text.empty()) return std::max<std::int64_t>(rows, rest.text.size());
  const BlockMasks blockMasksOfPattern = masks();
  if (rows <= WORD_BITS) {
    return fullColumnDistance(rest.text, rows, bound,
                              [&blockMasksOfPattern, prefix](unsigned char c) { return blockMasksOfPattern.window(c, prefix); });
  }
  const DiagonalBand band = diagonalBand(n - m, bound);
  if (bandFitsOneWord(band, band.low)) return narrowBandDistance(rest, bound);

  std::array<std::uint64_t, 256> textCounts;
  const std::int64_t lowerBound = countsLowerBound(text, gap, &textCounts);
  if (lowerBound > bound) return bound + 1;

  // A narrow band settles close pairs cheaply; it doubles while it is not
  // enough, and goes straight to the bound when that is near. A band that
  // fits in a word takes the word.
  std::int64_t tried = expect == Expect::FAR ? bound : std::min(bound, std::max<std::int64_t>({gap, lowerBound, 32}));
  for (;;) {
    const DiagonalBand triedBand = diagonalBand(n - m, tried);
    const std::int64_t distance = bandFitsOneWord(triedBand, triedBand.low) ? narrowBandDistance(rest, tried)
                                                                            : blockBandDistance(text, tried, textCounts);
    if (distance <= tried) return distance;
    if (tried == bound) return bound + 1;
    tried = tried > bound / 3 ? bound : tried * 2;
  }
}

// The banded form of Hyyrö 2003 (its section on a band of diagonals): the
// word holds the WORD_BITS rows from the band's top diagonal down in each
// column, so a column costs one step whatever the pattern's length. After
// the step the word moves down a row: the top row leaves, and a row enters
// at the bottom, taken to be one above the row over it (a real path, so the
// values stay costs of real paths; an optimal path within the bound runs
// inside the band, where they are exact). Rows above row 0 stand for a
// pattern that matches nothing, one further from the start per row
// (D[i][j] = j - i for i < 0), which keeps row 0 at j; a diagonal step
// there costs the same matched or not, so the bytes of the stripped prefix
// may stand in those rows. The value followed is
// that of the diagonal that ends at (n, m): every other row of the column is
// at least its distance in rows above it, and a path to the end passes the
// column within the band, so once it exceeds the bound the end does too.
std::int64_t LevenshteinPattern::narrowBandDistance(const Stripped& rest, std::int64_t bound) const {
  const BlockMasks blockMasksOfPattern = masks();
  const std::int64_t m = static_cast<std::int64_t>(rest.text.size());
  const std::int64_t delta = rest.rows - m;
  const std::int64_t low = diagonalBand(delta, bound).low;
  const int endBit = static_cast<int>(delta - low + 1);
  const std::uint64_t one = 1, zero = 0;
  // Column 0: rows up to 0 fall by one, rows from 1 on grow by one.
  std::uint64_t VN = (std::uint64_t{1} << (1 - low)) - 1;
  std::uint64_t VP = ~VN, HP, HN, D0;
  std::int64_t endDiagonal = magnitudeOf(delta);
  const unsigned char* text = reinterpret_cast<const unsigned char*>(rest.text.data());
  for (std::int64_t j = 0; j < m; ++j) {
    // The pattern byte of the word's top row is j + low - 1 bytes after the
    // stripped prefix.
    const std::uint64_t Eq = blockMasksOfPattern.window(text[j], rest.prefix + j + low - 1);
    advanceColumn(VP, VN, Eq, one, zero, HP, HN, D0);
    endDiagonal += 1 - ((D0 >> endBit) & 1);
    if (endDiagonal > bound) return bound + 1;
    VP = (VP >> 1) | TOP_BIT;
    VN >>= 1;
  }
  return endDiagonal;
}

// One edit changes the byte counts by at most 2 in total, counting a change
// of length as 1 more.
std::int64_t LevenshteinPattern::countsLowerBound(std::string_view text, std::int64_t gap,
                                                  std::array<std::uint64_t, 256>* countsOut) const {
  std::array<std::uint64_t, 256> textCounts{};
  for (char ch : text) ++textCounts[static_cast<unsigned char>(ch)];
  std::uint64_t countDifference = 0;
  for (std::size_t c = 0; c < 256; ++c) {
    countDifference += byteCounts[c] > textCounts[c] ? byteCounts[c] - textCounts[c] : textCounts[c] - byteCounts[c];
  }
  if (countsOut != nullptr) *countsOut = textCounts;
  const std::uint64_t twiceLowerBound = countDifference + static_cast<std::uint64_t>(gap);
  return static_cast<std::int64_t>((twiceLowerBound + 1) / 2);
}

// Only the blocks meeting the band are computed; leading blocks are also
// dropped once every cell in them provably ends above the bound.
//
// The end is at least as far as half the difference of the byte counts of
// what is left of the pattern and the text, plus half the length difference,
// which drops blocks early when the two differ in their make-up.
//
// Cells next to the computed region are taken to grow by one per step
// (horizontally above the first block, vertically into a newly added last
// block). Those are costs of real paths, so every computed value is the cost of
// some path and never below the true distance, and an optimal path of cost at
// most bound runs entirely inside the region, where the values along it are
// exact. Hence the result is exact whenever it is at most bound.
std::int64_t LevenshteinPattern::blockBandDistance(std::string_view text, std::int64_t bound,
                                                   const std::array<std::uint64_t, 256>& textCounts) const {
  const std::int64_t n = static_cast<std::int64_t>(length);
  const std::int64_t m = static_cast<std::int64_t>(text.size());
  const std::int64_t blockCount = static_cast<std::int64_t>(blocks);
  const std::int64_t delta = n - m;
  const BlockBand band(n, diagonalBand(delta, bound));
  const BlockMasks blockMasksOfPattern = masks();
  const int patternBottom = band.patternBottomBit();

  std::vector<Block> state(blocks);

  // Byte counts of the pattern from row patternLeftFrom on and of the text
  // from the current column on, and the sum of their differences.
  std::array<std::int64_t, 256> patternLeft, textLeft;
  std::int64_t countGap = 0;
  for (std::size_t c = 0; c < 256; ++c) {
    patternLeft[c] = static_cast<std::int64_t>(byteCounts[c]);
    textLeft[c] = static_cast<std::int64_t>(textCounts[c]);
    countGap += magnitudeOf(patternLeft[c] - textLeft[c]);
  }
  std::int64_t patternLeftFrom = 0;
  auto take = [&countGap](std::int64_t& count, std::int64_t other) {
    const std::int64_t before = magnitudeOf(count - other);
    --count;
    countGap += magnitudeOf(count - other) - before;
  };

  std::int64_t first = 0;
  std::int64_t last = band.lastBlockAt(0);
  for (std::int64_t b = 0; b <= last; ++b) state[b].score = band.lastRowOf(b);

  for (std::int64_t j = 1; j <= m; ++j) {
    if (band.lastBlockAt(j) > last) {
      ++last;
      state[last].score = state[last - 1].score + band.lastRowOf(last) - band.lastRowOf(last - 1);
    }
    first = band.firstBlockAt(j, first);

    const unsigned char column = static_cast<unsigned char>(text[j - 1]);
    const std::uint64_t* Eq = blockMasksOfPattern.of(column);
    // The horizontal difference entering the block's top row, as 0 or 1 for
    // each sign; the top row grows by one per column.
    std::uint64_t hinPositive = 1, hinNegative = 0;
    for (std::int64_t b = first; b < last; ++b) {
      advanceBlock(state[b], Eq[b], hinPositive, hinNegative, WORD_BITS - 1);
    }
    advanceBlock(state[last], Eq[last], hinPositive, hinNegative,
                 last == blockCount - 1 ? patternBottom : static_cast<int>(WORD_BITS - 1));

    take(textLeft[column], patternLeft[column]);

    // From row i the end is still |(n - i) - (m - j)| steps away, or half
    // the count difference left from there, which shrinks by at most half a
    // step per row.
    while (first <= last) {
      const std::int64_t topOfFirst = band.topRowOf(first);
      for (; patternLeftFrom < topOfFirst; ++patternLeftFrom) {
        const unsigned char row = static_cast<unsigned char>(bytes[static_cast<std::size_t>(patternLeftFrom)]);
        take(patternLeft[row], textLeft[row]);
      }
      const std::int64_t fromLastRow = state[first].score - band.lastRowOf(first);
      const std::int64_t steps = band.stepsToEnd(first, delta, j);
      const std::int64_t lowest = fromLastRow + steps;
      const std::int64_t twiceLowestByCounts = 2 * fromLastRow + countGap + topOfFirst + steps;
      if (lowest <= bound && twiceLowestByCounts <= 2 * bound) break;
      ++first;
    }
    if (first > last) return bound + 1;
  }
  return std::min(state[blockCount - 1].score, bound + 1);
}
