// The bit-parallel kernels follow Myers, "A fast bit-vector algorithm for
// approximate string matching based on dynamic programming" (J. ACM 46(3),
// 1999), in the edit-distance form of Hyyrö, "A bit-vector algorithm for
// computing Levenshtein and Damerau edit distances" (Nordic J. Computing 10,
// 2003). Bit i of a word stands for row i of the matrix, one pattern byte;
// VP/VN mark rows whose value is one more/less than the row above, HP/HN the
// same between neighbouring columns, Eq the rows whose byte equals the text
// byte of the current column.
#include "boundedDistance.h"

#include <algorithm>

#include "wideDistances.h"

namespace {

const std::int64_t WORD = 64;
const std::uint64_t ALL_ONES = ~std::uint64_t{0};
const std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

std::int64_t magnitudeOf(std::int64_t x) { return x < 0 ? -x : x; }

// Advances one 64-row block by one text column. hin is the horizontal
// difference entering the block's top row (-1, 0 or +1); the result is the one
// leaving the row marked by bottomBit.
inline int advanceBlock(std::uint64_t& VP, std::uint64_t& VN, std::uint64_t Eq, int hin, std::uint64_t bottomBit) {
  const std::uint64_t hinNegative = hin < 0;
  const std::uint64_t hinPositive = hin > 0;
  const std::uint64_t Xv = Eq | VN;
  Eq |= hinNegative;
  const std::uint64_t Xh = (((Eq & VP) + VP) ^ VP) | Eq;
  std::uint64_t HP = VN | ~(Xh | VP);
  std::uint64_t HN = VP & Xh;
  const int hout = static_cast<int>((HP & bottomBit) != 0) - static_cast<int>((HN & bottomBit) != 0);
  HP = (HP << 1) | hinPositive;
  HN = (HN << 1) | hinNegative;
  VP = HN | ~(Xv | HP);
  VN = HP & Xv;
  return hout;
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
  blocks = (length + WORD - 1) / WORD;
  if (length <= static_cast<std::size_t>(WORD)) {
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(pattern[i]);
      if (wordMasks[c] == 0) usedBytes.push_back(c);
      wordMasks[c] |= std::uint64_t{1} << i;
    }
    return;
  }
  longPattern.assign(pattern);
  std::uint16_t slots = 0;
  for (char ch : pattern) {
    const unsigned char c = static_cast<unsigned char>(ch);
    ++byteCounts[c];
    if (slotOf[c] == 0) {
      slotOf[c] = ++slots;
      usedBytes.push_back(c);
    }
  }
  blockMasks.assign((std::size_t{slots} + 1) * blocks, 0);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    blockMasks[slotOf[c] * blocks + i / WORD] |= std::uint64_t{1} << (i % WORD);
  }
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
  if (n <= WORD) return singleWordDistance(text, bound);

  std::array<std::uint64_t, 256> textCounts;
  const std::int64_t lowerBound = countsLowerBound(text, gap, &textCounts);
  if (lowerBound > bound) return bound + 1;

  // A narrow band settles close pairs cheaply; it doubles while it is not
  // enough, and goes straight to the bound when that is near.
  std::int64_t band = expect == Expect::FAR ? bound : std::min(bound, std::max<std::int64_t>({gap, lowerBound, 32}));
  for (;;) {
    const std::int64_t distance = bandedDistance(text, band, textCounts);
    if (distance <= band) return distance;
    if (band == bound) return bound + 1;
    band = band > bound / 3 ? bound : band * 2;
  }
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

namespace {

// One text column of a pattern of up to 64 rows; row 0 grows by one per
// column, so a +1 enters at the top.
inline void advanceWord(std::uint64_t& VP, std::uint64_t& VN, std::int64_t& score, std::uint64_t Eq,
                        std::uint64_t bottomBit) {
  const std::uint64_t Xv = Eq | VN;
  const std::uint64_t Xh = (((Eq & VP) + VP) ^ VP) | Eq;
  std::uint64_t HP = VN | ~(Xh | VP);
  std::uint64_t HN = VP & Xh;
  score += (HP & bottomBit) != 0;
  score -= (HN & bottomBit) != 0;
  HP = (HP << 1) | 1;
  HN <<= 1;
  VP = HN | ~(Xv | HP);
  VN = HP & Xv;
}

}  // namespace

std::int64_t LevenshteinPattern::singleWordDistance(std::string_view text, std::int64_t bound) const {
  const std::uint64_t bottomBit = std::uint64_t{1} << (length - 1);
  std::uint64_t VP = ALL_ONES;
  std::uint64_t VN = 0;
  std::int64_t score = static_cast<std::int64_t>(length);
  for (std::size_t j = 0; j < text.size(); ++j) {
    advanceWord(VP, VN, score, wordMasks[static_cast<unsigned char>(text[j])], bottomBit);
    // The last row can fall by at most one per column still to come.
    if (score - static_cast<std::int64_t>(text.size() - j - 1) > bound) return bound + 1;
  }
  return std::min(score, bound + 1);
}


bool LevenshteinPattern::wideStepsSupported() {
#ifdef RESTORE_CARDS_ONE_BY_ONE
  return false;
#else
  return true;
#endif
}

void LevenshteinPattern::boundedDistances(const std::array<std::string_view, LANES>& texts, std::int64_t bound,
                                          std::array<std::int64_t, LANES>& distances, Steps steps) const {
  static_assert(LANES == 4, "the wide steps take four texts");
  const std::int64_t n = static_cast<std::int64_t>(length);
  // Texts that the checks of boundedDistance settle, empty ones, and builds
  // without the wide steps take one text at a time.
  bool together = steps != Steps::ONE_BY_ONE && wideStepsSupported() && bound >= 0 && n > 0;
  for (std::string_view text : texts) {
    const std::int64_t m = static_cast<std::int64_t>(text.size());
    together = together && m > 0 && bound <= std::max(n, m) && magnitudeOf(n - m) <= bound;
  }
  if (!together) {
    for (std::size_t l = 0; l < LANES; ++l) distances[l] = boundedDistance(texts[l], bound);
    return;
  }
  const LaneWidth width = steps == Steps::WIDE_BASELINE ? LaneWidth::BASELINE : LaneWidth::WIDEST;
  if (n <= WORD) {
    wideWordDistances(wordMasks.data(), n, texts, bound, distances, width);
    return;
  }
  // Longer patterns: a text that its byte counts settle is left out, and
  // the group's other texts fill its lane.
  std::array<std::string_view, LANES> open;
  std::array<std::size_t, LANES> openLane{};
  std::size_t opened = 0;
  for (std::size_t l = 0; l < LANES; ++l) {
    const std::int64_t m = static_cast<std::int64_t>(texts[l].size());
    if (countsLowerBound(texts[l], magnitudeOf(n - m)) > bound) {
      distances[l] = bound + 1;
    } else {
      openLane[opened] = l;
      open[opened++] = texts[l];
    }
  }
  if (opened >= 2) {
    for (std::size_t l = opened; l < LANES; ++l) open[l] = open[opened - 1];
    std::array<std::int64_t, LANES> found;
    wideBandedDistances(blockMasks.data(), slotOf.data(), static_cast<std::int64_t>(blocks), n, open, bound, found,
                        width);
    for (std::size_t l = 0; l < opened; ++l) distances[openLane[l]] = found[l];
    return;
  }
  for (std::size_t l = 0; l < opened; ++l) distances[openLane[l]] = boundedDistance(open[l], bound, Expect::FAR);
}

// Rows are pattern bytes 1..n, columns text bytes 1..m, and delta = n - m. A
// path of cost at most bound to cell (n, m) through cell (i, j) costs at least
// |i - j| to get there and |delta - (i - j)| from there, so only the
// diagonals i - j in [lowDiagonal, highDiagonal] can hold it. Only the blocks
// meeting that band are computed; leading blocks are also dropped once every
// cell in them provably ends above the bound.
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
std::int64_t LevenshteinPattern::bandedDistance(std::string_view text, std::int64_t bound,
                                               const std::array<std::uint64_t, 256>& textCounts) const {
  const std::int64_t n = static_cast<std::int64_t>(length);
  const std::int64_t m = static_cast<std::int64_t>(text.size());
  const std::int64_t blockCount = static_cast<std::int64_t>(blocks);
  const std::int64_t delta = n - m;
  const std::int64_t lowDiagonal = (delta - bound) / 2;   // rounds up: delta - bound <= 0
  const std::int64_t highDiagonal = (delta + bound) / 2;  // rounds down: delta + bound >= 0
  auto blockOfRow = [](std::int64_t row) { return (row - 1) / WORD; };
  auto lastRowOf = [n](std::int64_t block) { return std::min(WORD * (block + 1), n); };
  const std::uint64_t patternBottomBit = std::uint64_t{1} << ((n - 1) % WORD);

  struct Block {
    std::uint64_t VP = ALL_ONES;
    std::uint64_t VN = 0;
    std::int64_t score = 0;  // value of the block's last row
  };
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
  std::int64_t last = blockOfRow(std::min(n, 1 + highDiagonal));
  for (std::int64_t b = 0; b <= last; ++b) state[b].score = lastRowOf(b);

  for (std::int64_t j = 1; j <= m; ++j) {
    // The band's lower edge moves down one row per column, so at most one
    // block joins, starting from the column before.
    if (blockOfRow(std::min(n, j + highDiagonal)) > last) {
      ++last;
      state[last].score = state[last - 1].score + lastRowOf(last) - lastRowOf(last - 1);
    }
    const std::int64_t topRow = j + lowDiagonal;
    if (topRow > 1) first = std::max(first, blockOfRow(topRow));

    const std::uint64_t* Eq = &blockMasks[slotOf[static_cast<unsigned char>(text[j - 1])] * blocks];
    int h = 1;
    for (std::int64_t b = first; b < last; ++b) {
      h = advanceBlock(state[b].VP, state[b].VN, Eq[b], h, TOP_BIT);
      state[b].score += h;
    }
    state[last].score += advanceBlock(state[last].VP, state[last].VN, Eq[last], h,
                                      last == blockCount - 1 ? patternBottomBit : TOP_BIT);

    const unsigned char column = static_cast<unsigned char>(text[j - 1]);
    take(textLeft[column], patternLeft[column]);

    // Within a block a row is at most one above the row below it, and from
    // row i the end is still |(n - i) - (m - j)| steps away, or half the
    // count difference left from there, which shrinks by at most half a step
    // per row. The first block answers for row 0 too: a path may still run
    // along it.
    const std::int64_t endDiagonalRow = delta + j;
    while (first <= last) {
      const std::int64_t topOfFirst = first == 0 ? 0 : WORD * first + 1;
      for (; patternLeftFrom < topOfFirst; ++patternLeftFrom) {
        const unsigned char row = static_cast<unsigned char>(longPattern[static_cast<std::size_t>(patternLeftFrom)]);
        take(patternLeft[row], textLeft[row]);
      }
      const std::int64_t fromLastRow = state[first].score - lastRowOf(first);
      const std::int64_t lowest = fromLastRow + std::max(endDiagonalRow, 2 * topOfFirst - endDiagonalRow);
      const std::int64_t twiceLowestByCounts = 2 * fromLastRow + countGap + topOfFirst +
                                               std::max(endDiagonalRow, 2 * topOfFirst - endDiagonalRow);
      if (lowest <= bound && twiceLowestByCounts <= 2 * bound) break;
      ++first;
    }
    if (first > last) return bound + 1;
  }
  return std::min(state[blockCount - 1].score, bound + 1);
}
