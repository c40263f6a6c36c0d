// The steps follow boundedDistance.cpp (Myers 1999, in Hyyrö's 2003
// edit-distance form), lane by lane. Each kernel's body is written once, as an
// inlined template on the lane type, and compiled into a baseline entry on
// PairedLanes and, on x86-64, an AVX2 one on WideLanes, inlined into a
// function built for AVX2. Patterns of up to 32 bytes take NarrowLanes on
// every target: one 128-bit vector does there what one 256-bit vector does,
// so a processor without AVX2 loses nothing on short names. Bits leaving a
// row mask are read by shifting them down to bit 0 rather than by comparing,
// which SSE2 lacks for 64-bit lanes.
#include "wideDistances.h"

#include <algorithm>
#include <vector>

#include "fourLanes.h"

namespace {

const std::int64_t WORD = 64;

// A text that ends before the longest re-reads its last byte from then on,
// and its steps no longer count: its lane of running is 0.
template <typename Lanes>
FOUR_LANES_INLINE void wordDistances(const std::uint64_t* wordMasks, std::int64_t n,
                                     const std::array<std::string_view, 4>& texts, std::int64_t bound,
                                     std::array<std::int64_t, 4>& distances) {
  std::size_t longest = 0;
  std::size_t last[4];
  const unsigned char* t[4];
  for (std::size_t l = 0; l < 4; ++l) {
    longest = std::max(longest, texts[l].size());
    last[l] = texts[l].size() - 1;
    t[l] = reinterpret_cast<const unsigned char*>(texts[l].data());
  }
  const int bottom = static_cast<int>(n - 1);
  Lanes one, boundLanes, VP, VN, score, remaining;
  broadcast(one, 1);
  broadcast(VN, 0);
  broadcast(boundLanes, static_cast<std::uint64_t>(bound));
  broadcast(VP, ~std::uint64_t{0});
  broadcast(score, static_cast<std::uint64_t>(n));
  // The columns of each text after the current one, negative once it ended.
  setLanes(remaining, last[0], last[1], last[2], last[3]);
  for (std::size_t j = 0; j < longest; ++j) {
    Lanes Eq;
    setLanes(Eq, wordMasks[t[0][std::min(j, last[0])]], wordMasks[t[1][std::min(j, last[1])]],
             wordMasks[t[2][std::min(j, last[2])]], wordMasks[t[3][std::min(j, last[3])]]);
    const Lanes Xv = Eq | VN;
    const Lanes Xh = (((Eq & VP) + VP) ^ VP) | Eq;
    Lanes HP = VN | ~(Xh | VP);
    Lanes HN = VP & Xh;
    const Lanes running = one - (remaining >> TOP_BIT<Lanes>);
    score += ((HP >> bottom) & running) - ((HN >> bottom) & running);
    HP = (HP << 1) | one;
    HN = HN << 1;
    VP = HN | ~(Xv | HP);
    VN = HP & Xv;
    // Done once every text has ended or is beyond the bound: the last row
    // falls by at most one per column still to come, so it is beyond when
    // bound + remaining - score < 0.
    if (allTopBitsSet((boundLanes + remaining - score) | (remaining - one))) break;
    remaining -= one;
  }
  std::uint64_t scores[4];
  storeLanes(scores, score);
  for (std::size_t l = 0; l < 4; ++l) distances[l] = std::min(static_cast<std::int64_t>(scores[l]), bound + 1);
}

// The steps of advanceBlock lane by lane, over the union of the four texts'
// bands (see bandedDistance in boundedDistance.cpp), which holds each text's
// own band. Computing more cells than a text's band only adds costs of real
// paths, so each result stays exact within the bound. A leading block is
// dropped once it is provably beyond the bound for every text still running;
// a text's result is taken at its last column, after which it re-reads its
// last byte and counts no more.
template <typename Lanes>
FOUR_LANES_INLINE void bandedDistances(const std::uint64_t* blockMasks, const std::uint16_t* slotOf,
                                       std::int64_t blockCount, std::int64_t n,
                                       const std::array<std::string_view, 4>& texts, std::int64_t bound,
                                       std::array<std::int64_t, 4>& distances) {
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
  const int patternBottom = static_cast<int>((n - 1) % WORD);
  Lanes one, zero;
  broadcast(one, 1);
  broadcast(zero, 0);
  // VP, VN and the last row's value of each block, block after block, four
  // lanes each.
  std::vector<std::uint64_t> lanes(12 * static_cast<std::size_t>(blockCount), 0);
  std::uint64_t* const state = lanes.data();
  auto vpOf = [state](std::int64_t b) { return state + 12 * b; };
  auto vnOf = [state](std::int64_t b) { return state + 12 * b + 4; };
  auto scoreOf = [state](std::int64_t b) { return state + 12 * b + 8; };
  for (std::int64_t b = 0; b < blockCount; ++b) std::fill(vpOf(b), vpOf(b) + 4, ~std::uint64_t{0});
  std::int64_t first = 0;
  std::int64_t last = blockOfRow(std::min(n, 1 + highDiagonal));
  for (std::int64_t b = 0; b <= last; ++b) std::fill(scoreOf(b), scoreOf(b) + 4, lastRowOf(b));
  const unsigned char* text[4];
  for (std::size_t l = 0; l < 4; ++l) text[l] = reinterpret_cast<const unsigned char*>(texts[l].data());

  for (std::int64_t j = 1; j <= longest; ++j) {
    if (blockOfRow(std::min(n, j + highDiagonal)) > last) {
      ++last;
      for (std::size_t l = 0; l < 4; ++l) scoreOf(last)[l] = scoreOf(last - 1)[l] + lastRowOf(last) - lastRowOf(last - 1);
    }
    const std::int64_t topRow = j + lowDiagonal;
    if (topRow > 1) first = std::max(first, blockOfRow(topRow));

    const std::uint64_t* Eq[4];
    for (std::size_t l = 0; l < 4; ++l) {
      Eq[l] = blockMasks + slotOf[text[l][std::min(j, m[l]) - 1]] * static_cast<std::size_t>(blockCount);
    }
    // The horizontal difference entering the block's top row, as 0 or 1 for
    // each sign; the top row grows by one per column.
    Lanes hinPositive = one;
    Lanes hinNegative = zero;
    for (std::int64_t b = first; b <= last; ++b) {
      Lanes VP, VN, score;
      loadLanes(VP, vpOf(b));
      loadLanes(VN, vnOf(b));
      loadLanes(score, scoreOf(b));
      const int bottom = b == blockCount - 1 ? patternBottom : static_cast<int>(WORD - 1);
      Lanes eq;
      setLanes(eq, Eq[0][b], Eq[1][b], Eq[2][b], Eq[3][b]);
      const Lanes Xv = eq | VN;
      eq |= hinNegative;
      const Lanes Xh = (((eq & VP) + VP) ^ VP) | eq;
      Lanes HP = VN | ~(Xh | VP);
      Lanes HN = VP & Xh;
      const Lanes outPositive = (HP >> bottom) & one;
      const Lanes outNegative = (HN >> bottom) & one;
      score += outPositive - outNegative;
      HP = (HP << 1) | hinPositive;
      HN = (HN << 1) | hinNegative;
      VP = HN | ~(Xv | HP);
      VN = HP & Xv;
      storeLanes(vpOf(b), VP);
      storeLanes(vnOf(b), VN);
      storeLanes(scoreOf(b), score);
      hinPositive = outPositive;
      hinNegative = outNegative;
    }

    if (last == blockCount - 1) {
      for (std::size_t l = 0; l < 4; ++l) {
        if (j == m[l]) distances[l] = std::min(static_cast<std::int64_t>(scoreOf(last)[l]), bound + 1);
      }
    }
    // As in bandedDistance, without the byte counts: from row i of the first
    // block the end is still |(n - i) - (m - j)| steps away.
    while (first <= last) {
      const std::int64_t topOfFirst = first == 0 ? 0 : WORD * first + 1;
      bool beyond = true;
      for (std::size_t l = 0; l < 4 && beyond; ++l) {
        if (j >= m[l]) continue;
        const std::int64_t endDiagonalRow = delta[l] + j;
        const std::int64_t lowest = static_cast<std::int64_t>(scoreOf(first)[l]) - lastRowOf(first) +
                                    std::max(endDiagonalRow, 2 * topOfFirst - endDiagonalRow);
        beyond = lowest > bound;
      }
      if (!beyond) break;
      ++first;
    }
    if (first > last) return;
  }
}

#if defined(__x86_64__) && !defined(RESTORE_CARDS_NO_AVX2)
#define HAVE_AVX2_LANES 1

__attribute__((target("avx2"))) void wordDistancesAvx2(const std::uint64_t* wordMasks, std::int64_t n,
                                                       const std::array<std::string_view, 4>& texts,
                                                       std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  wordDistances<WideLanes>(wordMasks, n, texts, bound, distances);
}

__attribute__((target("avx2"))) void bandedDistancesAvx2(const std::uint64_t* blockMasks,
                                                         const std::uint16_t* slotOf, std::int64_t blockCount,
                                                         std::int64_t n,
                                                         const std::array<std::string_view, 4>& texts,
                                                         std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  bandedDistances<WideLanes>(blockMasks, slotOf, blockCount, n, texts, bound, distances);
}
#endif

}  // namespace

bool widerLanesAvailable() {
#ifdef HAVE_AVX2_LANES
  // __builtin_cpu_init() reads the processor's features first, so the answer
  // holds even when asked from a static initializer that runs before the
  // compiler's runtime has read them.
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
#else
  return false;
#endif
}

void wideWordDistances(const std::uint64_t* wordMasks, std::int64_t n, const std::array<std::string_view, 4>& texts,
                       std::int64_t bound, std::array<std::int64_t, 4>& distances, LaneWidth width) {
  // 32-bit lanes hold a pattern of up to 32 bytes, and the counts of texts
  // of fewer than 2^30 bytes.
  const std::size_t narrowText = std::size_t{1} << 30;
  if (n <= 32 && texts[0].size() < narrowText && texts[1].size() < narrowText && texts[2].size() < narrowText &&
      texts[3].size() < narrowText) {
    wordDistances<NarrowLanes>(wordMasks, n, texts, bound, distances);
    return;
  }
#ifdef HAVE_AVX2_LANES
  if (width == LaneWidth::WIDEST && widerLanesAvailable()) {
    wordDistancesAvx2(wordMasks, n, texts, bound, distances);
    return;
  }
#endif
  (void)width;
  wordDistances<PairedLanes>(wordMasks, n, texts, bound, distances);
}

void wideBandedDistances(const std::uint64_t* blockMasks, const std::uint16_t* slotOf, std::int64_t blockCount,
                         std::int64_t n, const std::array<std::string_view, 4>& texts, std::int64_t bound,
                         std::array<std::int64_t, 4>& distances, LaneWidth width) {
#ifdef HAVE_AVX2_LANES
  if (width == LaneWidth::WIDEST && widerLanesAvailable()) {
    bandedDistancesAvx2(blockMasks, slotOf, blockCount, n, texts, bound, distances);
    return;
  }
#endif
  (void)width;
  bandedDistances<PairedLanes>(blockMasks, slotOf, blockCount, n, texts, bound, distances);
}
