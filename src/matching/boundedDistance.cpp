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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HAVE_WIDE_STEPS 1

namespace {

// The bounded distances of four texts at once, the four in one 256-bit
// register per row mask (AVX2), the same steps as advanceWord. A text that
// ends before the longest keeps its score from its last column on; after
// its end each column re-reads its last byte, whose steps no longer count.
__attribute__((target("avx2"))) void wideDistances(const std::uint64_t* wordMasks,
                                                   const std::array<std::string_view, 4>& texts, std::int64_t n,
                                                   std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  std::size_t longest = 0;
  for (std::string_view text : texts) longest = std::max(longest, text.size());
  const std::size_t last0 = texts[0].size() - 1;
  const std::size_t last1 = texts[1].size() - 1;
  const std::size_t last2 = texts[2].size() - 1;
  const std::size_t last3 = texts[3].size() - 1;
  const unsigned char* t0 = reinterpret_cast<const unsigned char*>(texts[0].data());
  const unsigned char* t1 = reinterpret_cast<const unsigned char*>(texts[1].data());
  const unsigned char* t2 = reinterpret_cast<const unsigned char*>(texts[2].data());
  const unsigned char* t3 = reinterpret_cast<const unsigned char*>(texts[3].data());
  const __m256i bottomBit = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{1} << (n - 1)));
  const __m256i ones = _mm256_set1_epi64x(-1);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i lastColumn = _mm256_set_epi64x(static_cast<long long>(last3), static_cast<long long>(last2),
                                               static_cast<long long>(last1), static_cast<long long>(last0));
  __m256i VP = ones;
  __m256i VN = _mm256_setzero_si256();
  __m256i score = _mm256_set1_epi64x(n);
  __m256i result = _mm256_set1_epi64x(bound + 1);
  __m256i column = _mm256_setzero_si256();
  // A text is beyond the bound once its score exceeds the bound plus the
  // columns still to come; reach is that sum, one less per column.
  __m256i reach = _mm256_add_epi64(_mm256_set1_epi64x(bound), lastColumn);
  for (std::size_t j = 0; j < longest; ++j) {
    const __m256i Eq = _mm256_set_epi64x(static_cast<long long>(wordMasks[t3[std::min(j, last3)]]),
                                         static_cast<long long>(wordMasks[t2[std::min(j, last2)]]),
                                         static_cast<long long>(wordMasks[t1[std::min(j, last1)]]),
                                         static_cast<long long>(wordMasks[t0[std::min(j, last0)]]));
    const __m256i Xv = _mm256_or_si256(Eq, VN);
    const __m256i Xh =
        _mm256_or_si256(_mm256_xor_si256(_mm256_add_epi64(_mm256_and_si256(Eq, VP), VP), VP), Eq);
    __m256i HP = _mm256_or_si256(VN, _mm256_xor_si256(_mm256_or_si256(Xh, VP), ones));
    __m256i HN = _mm256_and_si256(VP, Xh);
    // A set bottom bit compares equal, which is -1.
    score = _mm256_sub_epi64(score, _mm256_cmpeq_epi64(_mm256_and_si256(HP, bottomBit), bottomBit));
    score = _mm256_add_epi64(score, _mm256_cmpeq_epi64(_mm256_and_si256(HN, bottomBit), bottomBit));
    HP = _mm256_or_si256(_mm256_slli_epi64(HP, 1), one);
    HN = _mm256_slli_epi64(HN, 1);
    VP = _mm256_or_si256(HN, _mm256_xor_si256(_mm256_or_si256(Xv, HP), ones));
    VN = _mm256_and_si256(HP, Xv);
    result = _mm256_blendv_epi8(result, score, _mm256_cmpeq_epi64(column, lastColumn));
    // A text that ended within the bound holds the loop until its score
    // also passes reach, which falls by one a column; its result is kept.
    if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(score, reach))) == 0xF) break;
    column = _mm256_add_epi64(column, one);
    reach = _mm256_sub_epi64(reach, one);
  }
  std::int64_t stored[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(stored), result);
  for (std::size_t l = 0; l < 4; ++l) distances[l] = std::min(stored[l], bound + 1);
}

__attribute__((target("avx2"))) inline __m256i loadLanes(const std::uint64_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline void storeLanes(std::uint64_t* at, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// The banded distances of a pattern of more than 64 bytes to four texts at
// once, the four in one 256-bit register per block's row mask: the steps of
// advanceBlock lane by lane, over the union of the four bands (see
// bandedDistance), which holds each text's own band. Computing more cells than
// a text's band only adds costs of real paths, so each result stays exact
// within the bound. A leading block is dropped once it is provably beyond the
// bound for every text still running; a text's result is taken at its last
// column, after which it re-reads its last byte and counts no more.
__attribute__((target("avx2"))) void wideBandedDistances(const std::uint64_t* blockMasks,
                                                         const std::uint16_t* slotOf, std::int64_t blockCount,
                                                         std::int64_t n, const std::array<std::string_view, 4>& texts,
                                                         std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  std::int64_t m[4], delta[4];
  std::int64_t longest = 0, lowDiagonal = 0, highDiagonal = 0;
  for (std::size_t l = 0; l < 4; ++l) {
    m[l] = static_cast<std::int64_t>(texts[l].size());
    delta[l] = n - m[l];
    const std::int64_t low = (delta[l] - bound) / 2;
    const std::int64_t high = (delta[l] + bound) / 2;
    lowDiagonal = l == 0 ? low : std::min(lowDiagonal, low);
    highDiagonal = l == 0 ? high : std::max(highDiagonal, high);
    longest = std::max(longest, m[l]);
    distances[l] = bound + 1;
  }
  auto blockOfRow = [](std::int64_t row) { return (row - 1) / WORD; };
  auto lastRowOf = [n](std::int64_t block) { return std::min(WORD * (block + 1), n); };
  const __m256i ones = _mm256_set1_epi64x(-1);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i topBit = _mm256_set1_epi64x(static_cast<long long>(TOP_BIT));
  const __m256i patternBottomBit = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{1} << ((n - 1) % WORD)));
  // VP, VN and the last row's value of each block, block after block, four
  // lanes each.
  std::vector<std::uint64_t> lanes(12 * static_cast<std::size_t>(blockCount), 0);
  std::uint64_t* const state = lanes.data();
  auto vpOf = [state](std::int64_t b) { return state + 12 * b; };
  auto vnOf = [state](std::int64_t b) { return state + 12 * b + 4; };
  auto scoreOf = [state](std::int64_t b) { return state + 12 * b + 8; };
  for (std::int64_t b = 0; b < blockCount; ++b) storeLanes(vpOf(b), ones);
  std::int64_t first = 0;
  std::int64_t last = blockOfRow(std::min(n, 1 + highDiagonal));
  for (std::int64_t b = 0; b <= last; ++b) storeLanes(scoreOf(b), _mm256_set1_epi64x(lastRowOf(b)));
  const unsigned char* text[4];
  for (std::size_t l = 0; l < 4; ++l) text[l] = reinterpret_cast<const unsigned char*>(texts[l].data());

  for (std::int64_t j = 1; j <= longest; ++j) {
    if (blockOfRow(std::min(n, j + highDiagonal)) > last) {
      ++last;
      storeLanes(scoreOf(last),
                 _mm256_add_epi64(loadLanes(scoreOf(last - 1)), _mm256_set1_epi64x(lastRowOf(last) - lastRowOf(last - 1))));
    }
    const std::int64_t topRow = j + lowDiagonal;
    if (topRow > 1) first = std::max(first, blockOfRow(topRow));

    const std::uint64_t* Eq[4];
    for (std::size_t l = 0; l < 4; ++l) {
      Eq[l] = blockMasks + slotOf[text[l][std::min(j, m[l]) - 1]] * static_cast<std::size_t>(blockCount);
    }
    // The horizontal difference entering the block's top row, as 0 or 1 for
    // each sign; the top row grows by one per column.
    __m256i hinPositive = one;
    __m256i hinNegative = _mm256_setzero_si256();
    for (std::int64_t b = first; b <= last; ++b) {
      const __m256i VP = loadLanes(vpOf(b));
      const __m256i VN = loadLanes(vnOf(b));
      const __m256i bottomBit = b == blockCount - 1 ? patternBottomBit : topBit;
      __m256i eq = _mm256_set_epi64x(static_cast<long long>(Eq[3][b]), static_cast<long long>(Eq[2][b]),
                                     static_cast<long long>(Eq[1][b]), static_cast<long long>(Eq[0][b]));
      const __m256i Xv = _mm256_or_si256(eq, VN);
      eq = _mm256_or_si256(eq, hinNegative);
      const __m256i Xh =
          _mm256_or_si256(_mm256_xor_si256(_mm256_add_epi64(_mm256_and_si256(eq, VP), VP), VP), eq);
      __m256i HP = _mm256_or_si256(VN, _mm256_xor_si256(_mm256_or_si256(Xh, VP), ones));
      __m256i HN = _mm256_and_si256(VP, Xh);
      // A set bit compares equal, which is -1.
      const __m256i outPositive = _mm256_cmpeq_epi64(_mm256_and_si256(HP, bottomBit), bottomBit);
      const __m256i outNegative = _mm256_cmpeq_epi64(_mm256_and_si256(HN, bottomBit), bottomBit);
      storeLanes(scoreOf(b), _mm256_add_epi64(_mm256_sub_epi64(loadLanes(scoreOf(b)), outPositive), outNegative));
      HP = _mm256_or_si256(_mm256_slli_epi64(HP, 1), hinPositive);
      HN = _mm256_or_si256(_mm256_slli_epi64(HN, 1), hinNegative);
      storeLanes(vpOf(b), _mm256_or_si256(HN, _mm256_xor_si256(_mm256_or_si256(Xv, HP), ones)));
      storeLanes(vnOf(b), _mm256_and_si256(HP, Xv));
      hinPositive = _mm256_and_si256(outPositive, one);
      hinNegative = _mm256_and_si256(outNegative, one);
    }

    std::int64_t bottom[4];
    if (last == blockCount - 1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(bottom), loadLanes(scoreOf(last)));
      for (std::size_t l = 0; l < 4; ++l) {
        if (j == m[l]) distances[l] = std::min(bottom[l], bound + 1);
      }
    }
    // As in bandedDistance, without the byte counts: from row i of the first
    // block the end is still |(n - i) - (m - j)| steps away.
    while (first <= last) {
      const std::int64_t topOfFirst = first == 0 ? 0 : WORD * first + 1;
      std::int64_t scores[4];
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(scores), loadLanes(scoreOf(first)));
      bool beyond = true;
      for (std::size_t l = 0; l < 4 && beyond; ++l) {
        if (j >= m[l]) continue;
        const std::int64_t endDiagonalRow = delta[l] + j;
        const std::int64_t lowest = scores[l] - lastRowOf(first) + std::max(endDiagonalRow, 2 * topOfFirst - endDiagonalRow);
        beyond = lowest > bound;
      }
      if (!beyond) break;
      ++first;
    }
    if (first > last) return;
  }
}

}  // namespace
#endif

bool LevenshteinPattern::wideStepsSupported() {
#ifdef HAVE_WIDE_STEPS
  // __builtin_cpu_init() reads the processor's features first, so the answer
  // holds even when asked from a static initializer that runs before the
  // compiler's runtime has read them.
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported;
#else
  return false;
#endif
}

void LevenshteinPattern::boundedDistances(const std::array<std::string_view, LANES>& texts, std::int64_t bound,
                                          std::array<std::int64_t, LANES>& distances, Steps steps) const {
  const std::int64_t n = static_cast<std::int64_t>(length);
  // Texts that the checks of boundedDistance settle, empty ones, and
  // machines without the wide steps take one text at a time.
  bool together = steps == Steps::WIDE && wideStepsSupported() && bound >= 0 && n > 0;
  for (std::string_view text : texts) {
    const std::int64_t m = static_cast<std::int64_t>(text.size());
    together = together && m > 0 && bound <= std::max(n, m) && magnitudeOf(n - m) <= bound;
  }
#ifdef HAVE_WIDE_STEPS
  static_assert(LANES == 4, "the wide steps take four texts");
  if (together && n <= WORD) {
    wideDistances(wordMasks.data(), texts, n, bound, distances);
    return;
  }
  // Longer patterns: a text that its byte counts settle is left out, and
  // the group's other texts fill its lane.
  std::array<std::string_view, LANES> open;
  std::array<std::size_t, LANES> openLane{};
  std::size_t opened = 0;
  for (std::size_t l = 0; together && l < LANES; ++l) {
    const std::int64_t m = static_cast<std::int64_t>(texts[l].size());
    if (countsLowerBound(texts[l], magnitudeOf(n - m)) > bound) {
      distances[l] = bound + 1;
    } else {
      openLane[opened] = l;
      open[opened++] = texts[l];
    }
  }
  if (together && opened >= 2) {
    for (std::size_t l = opened; l < LANES; ++l) open[l] = open[opened - 1];
    std::array<std::int64_t, LANES> found;
    wideBandedDistances(blockMasks.data(), slotOf.data(), static_cast<std::int64_t>(blocks), n, open, bound, found);
    for (std::size_t l = 0; l < opened; ++l) distances[openLane[l]] = found[l];
    return;
  }
  if (together) {
    for (std::size_t l = 0; l < opened; ++l) distances[openLane[l]] = boundedDistance(open[l], bound, Expect::FAR);
    return;
  }
#endif
  for (std::size_t l = 0; l < LANES; ++l) distances[l] = boundedDistance(texts[l], bound);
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
