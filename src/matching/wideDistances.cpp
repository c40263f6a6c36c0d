// The steps of bitParallelStep.h, lane by lane, over the bands of
// diagonalBand.h, as boundedDistance.cpp takes them one text at a time. Each
// kernel's body is written once, as an inlined template on the lane type, and
// compiled into a baseline entry on PairedLanes and, on x86-64, an AVX2 one
// on WideLanes, inlined into a function built for AVX2. Patterns of up to 32
// bytes take NarrowLanes on every target: one 128-bit vector does there what
// one 256-bit vector does, so a processor without AVX2 loses nothing on short
// names. Bits leaving a row mask are read by shifting them down to bit 0
// rather than by comparing, which SSE2 lacks for 64-bit lanes.
#include "wideDistances.h"

#include <algorithm>
#include <vector>

#include "bitParallelStep.h"
#include "diagonalBand.h"
#include "fourLanes.h"

namespace {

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
  Lanes one, zero, boundLanes, VP, VN, score, remaining, HP, HN, D0;
  broadcast(one, 1);
  broadcast(zero, 0);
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
    advanceColumn(VP, VN, Eq, one, zero, HP, HN, D0);
    const Lanes running = one - (remaining >> TOP_BIT<Lanes>);
    score += ((HP >> bottom) & running) - ((HN >> bottom) & running);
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

// The block band lane by lane, over the union of the four texts' bands (see
// blockBandDistance in boundedDistance.cpp), which holds each text's own
// band. Computing more cells than a text's band only adds costs of real
// paths, so each result stays exact within the bound. A leading block is
// dropped once it is provably beyond the bound for every text still running;
// a text's result is taken at its last column, after which it re-reads its
// last byte and counts no more.
template <typename Lanes>
FOUR_LANES_INLINE void bandedDistances(const BlockMasks& masks, std::int64_t n,
                                       const std::array<std::string_view, 4>& texts, std::int64_t bound,
                                       std::array<std::int64_t, 4>& distances) {
  std::int64_t m[4], delta[4];
  std::int64_t longest = 0;
  DiagonalBand all{0, 0};
  for (std::size_t l = 0; l < 4; ++l) {
    m[l] = static_cast<std::int64_t>(texts[l].size());
    delta[l] = n - m[l];
    const DiagonalBand own = diagonalBand(delta[l], bound);
    all = l == 0 ? own : DiagonalBand{std::min(all.low, own.low), std::max(all.high, own.high)};
    longest = std::max(longest, m[l]);
    distances[l] = bound + 1;
  }
  const BlockBand band(n, all);
  const std::int64_t blockCount = masks.blocks;
  const int patternBottom = band.patternBottomBit();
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
  std::int64_t last = band.lastBlockAt(0);
  for (std::int64_t b = 0; b <= last; ++b) std::fill(scoreOf(b), scoreOf(b) + 4, band.lastRowOf(b));
  const unsigned char* text[4];
  for (std::size_t l = 0; l < 4; ++l) text[l] = reinterpret_cast<const unsigned char*>(texts[l].data());

  for (std::int64_t j = 1; j <= longest; ++j) {
    if (band.lastBlockAt(j) > last) {
      ++last;
      for (std::size_t l = 0; l < 4; ++l) {
        scoreOf(last)[l] = scoreOf(last - 1)[l] + band.lastRowOf(last) - band.lastRowOf(last - 1);
      }
    }
    first = band.firstBlockAt(j, first);

    const std::uint64_t* Eq[4];
    for (std::size_t l = 0; l < 4; ++l) Eq[l] = masks.of(text[l][std::min(j, m[l]) - 1]);
    // The horizontal difference entering the block's top row, as 0 or 1 for
    // each sign; the top row grows by one per column.
    Lanes hinPositive = one;
    Lanes hinNegative = zero;
    for (std::int64_t b = first; b <= last; ++b) {
      Lanes VP, VN, score, eq, HP, HN, D0;
      loadLanes(VP, vpOf(b));
      loadLanes(VN, vnOf(b));
      loadLanes(score, scoreOf(b));
      setLanes(eq, Eq[0][b], Eq[1][b], Eq[2][b], Eq[3][b]);
      advanceColumn(VP, VN, eq, hinPositive, hinNegative, HP, HN, D0);
      const int bottom = b == blockCount - 1 ? patternBottom : WORD_BITS - 1;
      hinPositive = (HP >> bottom) & one;
      hinNegative = (HN >> bottom) & one;
      score += hinPositive - hinNegative;
      storeLanes(vpOf(b), VP);
      storeLanes(vnOf(b), VN);
      storeLanes(scoreOf(b), score);
    }

    if (last == blockCount - 1) {
      for (std::size_t l = 0; l < 4; ++l) {
        if (j == m[l]) distances[l] = std::min(static_cast<std::int64_t>(scoreOf(last)[l]), bound + 1);
      }
    }
    // As in blockBandDistance, without the byte counts.
    while (first <= last) {
      bool beyond = true;
      for (std::size_t l = 0; l < 4 && beyond; ++l) {
        if (j >= m[l]) continue;
        const std::int64_t lowest = static_cast<std::int64_t>(scoreOf(first)[l]) - band.lastRowOf(first) +
                                    band.stepsToEnd(first, delta[l], j);
        beyond = lowest > bound;
      }
      if (!beyond) break;
      ++first;
    }
    if (first > last) return;
  }
}

// The narrow band of narrowBandDistance in boundedDistance.cpp, lane by lane:
// each text's word starts at its own row and reads its own window of the
// masks, and the end diagonal lies at the same bit in every lane. A text
// that ends before the longest re-reads its last byte from then on, and its
// end diagonal no longer moves: its lane of running is 0.
template <typename Lanes>
FOUR_LANES_INLINE void narrowBandDistances(const BlockMasks& masks, const std::array<std::string_view, 4>& rests,
                                           const std::array<std::int64_t, 4>& prefixes,
                                           const std::array<std::int64_t, 4>& deltas, std::int64_t endDepth,
                                           std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  std::int64_t longest = 0, low[4], last[4];
  std::uint64_t startVN[4], endDiagonalAt0[4];
  const unsigned char* t[4];
  for (std::size_t l = 0; l < 4; ++l) {
    longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(rests[l].size()));
    last[l] = static_cast<std::int64_t>(rests[l].size()) - 1;
    low[l] = deltas[l] - endDepth;
    // Column 0: rows up to 0 fall by one, rows from 1 on grow by one.
    startVN[l] = (std::uint64_t{1} << (1 - low[l])) - 1;
    endDiagonalAt0[l] = static_cast<std::uint64_t>(deltas[l] < 0 ? -deltas[l] : deltas[l]);
    t[l] = reinterpret_cast<const unsigned char*>(rests[l].data());
  }
  const int endBit = static_cast<int>(endDepth + 1);
  Lanes one, zero, topBit, boundLanes, VP, VN, endDiagonal, remaining, HP, HN, D0;
  broadcast(one, 1);
  broadcast(zero, 0);
  broadcast(topBit, std::uint64_t{1} << (WORD_BITS - 1));
  broadcast(boundLanes, static_cast<std::uint64_t>(bound));
  setLanes(VN, startVN[0], startVN[1], startVN[2], startVN[3]);
  VP = ~VN;
  setLanes(endDiagonal, endDiagonalAt0[0], endDiagonalAt0[1], endDiagonalAt0[2], endDiagonalAt0[3]);
  // The columns of each text after the current one, negative once it ended.
  setLanes(remaining, static_cast<std::uint64_t>(last[0]), static_cast<std::uint64_t>(last[1]),
           static_cast<std::uint64_t>(last[2]), static_cast<std::uint64_t>(last[3]));
  for (std::int64_t j = 0; j < longest; ++j) {
    std::uint64_t eq[4];
    for (std::size_t l = 0; l < 4; ++l) {
      const std::int64_t column = std::min(j, last[l]);
      eq[l] = masks.window(t[l][column], prefixes[l] + column + low[l] - 1);
    }
    Lanes Eq;
    setLanes(Eq, eq[0], eq[1], eq[2], eq[3]);
    advanceColumn(VP, VN, Eq, one, zero, HP, HN, D0);
    const Lanes running = one - (remaining >> TOP_BIT<Lanes>);
    endDiagonal += (one - ((D0 >> endBit) & one)) & running;
    // Done once every text has ended or is beyond the bound.
    if (allTopBitsSet((boundLanes - endDiagonal) | (remaining - one))) break;
    VP = (VP >> 1) | topBit;
    VN = VN >> 1;
    remaining -= one;
  }
  std::uint64_t found[4];
  storeLanes(found, endDiagonal);
  for (std::size_t l = 0; l < 4; ++l) distances[l] = std::min(static_cast<std::int64_t>(found[l]), bound + 1);
}

#if defined(__x86_64__) && !defined(RESTORE_CARDS_NO_AVX2)
#define HAVE_AVX2_LANES 1

__attribute__((target("avx2"))) void wordDistancesAvx2(const std::uint64_t* wordMasks, std::int64_t n,
                                                       const std::array<std::string_view, 4>& texts,
                                                       std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  wordDistances<WideLanes>(wordMasks, n, texts, bound, distances);
}

__attribute__((target("avx2"))) void bandedDistancesAvx2(const BlockMasks& masks, std::int64_t n,
                                                         const std::array<std::string_view, 4>& texts,
                                                         std::int64_t bound, std::array<std::int64_t, 4>& distances) {
  bandedDistances<WideLanes>(masks, n, texts, bound, distances);
}

__attribute__((target("avx2"))) void narrowBandDistancesAvx2(const BlockMasks& masks,
                                                             const std::array<std::string_view, 4>& rests,
                                                             const std::array<std::int64_t, 4>& prefixes,
                                                             const std::array<std::int64_t, 4>& deltas,
                                                             std::int64_t endDepth, std::int64_t bound,
                                                             std::array<std::int64_t, 4>& distances) {
  narrowBandDistances<WideLanes>(masks, rests, prefixes, deltas, endDepth, bound, distances);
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

void wideBandedDistances(const BlockMasks& masks, std::int64_t n, const std::array<std::string_view, 4>& texts,
                         std::int64_t bound, std::array<std::int64_t, 4>& distances, LaneWidth width) {
#ifdef HAVE_AVX2_LANES
  if (width == LaneWidth::WIDEST && widerLanesAvailable()) {
    bandedDistancesAvx2(masks, n, texts, bound, distances);
    return;
  }
#endif
  (void)width;
  bandedDistances<PairedLanes>(masks, n, texts, bound, distances);
}

void wideNarrowBandDistances(const BlockMasks& masks, const std::array<std::string_view, 4>& rests,
                             const std::array<std::int64_t, 4>& prefixes, const std::array<std::int64_t, 4>& deltas,
                             std::int64_t endDepth, std::int64_t bound, std::array<std::int64_t, 4>& distances,
                             LaneWidth width) {
#ifdef HAVE_AVX2_LANES
  if (width == LaneWidth::WIDEST && widerLanesAvailable()) {
    narrowBandDistancesAvx2(masks, rests, prefixes, deltas, endDepth, bound, distances);
    return;
  }
#endif
  (void)width;
  narrowBandDistances<PairedLanes>(masks, rests, prefixes, deltas, endDepth, bound, distances);
}
