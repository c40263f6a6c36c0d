// The distances of one pattern to four texts at once (boundedDistance.h): the
// texts grouped for the wide steps of wideDistances.h, a pattern of more than
// 64 bytes by the narrow band or the block band that fits all its lanes.
#include <algorithm>
#include <cstdlib>

#include "boundedDistance.h"
#include "diagonalBand.h"
#include "wideDistances.h"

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
  // Builds without the wide steps take one text at a time.
  if (steps == Steps::ONE_BY_ONE || !wideStepsSupported() || bound < 0 || n == 0) {
    for (std::size_t l = 0; l < LANES; ++l) distances[l] = boundedDistance(texts[l], bound);
    return;
  }
  // A text the four-text kernels do not take (an empty one, a length gap
  // beyond the bound, which boundedDistance settles at once, or a bound
  // beyond both lengths) is computed on its own, and the group's other texts
  // fill its lane: a walk, which meets names of every length, would
  // otherwise compute whole groups one text at a time.
  auto alone = [&](std::string_view text) {
    const std::int64_t m = static_cast<std::int64_t>(text.size());
    return m == 0 || bound > std::max(n, m) || std::abs(n - m) > bound;
  };
  auto together = [&](const std::array<std::string_view, LANES>& four, std::array<std::int64_t, LANES>& found) {
    if (n <= static_cast<std::int64_t>(ONE_WORD)) {
      wideWordDistances(wordMasks.data(), n, four, bound, found,
                        steps == Steps::WIDE_BASELINE ? LaneWidth::BASELINE : LaneWidth::WIDEST);
    } else {
      fourAtOnceLong(four, bound, found, steps);
    }
  };
  std::array<std::string_view, LANES> open;
  std::array<std::size_t, LANES> openLane{};
  std::size_t opened = 0;
  for (std::size_t l = 0; l < LANES; ++l) {
    if (alone(texts[l])) {
      distances[l] = boundedDistance(texts[l], bound);
    } else {
      openLane[opened] = l;
      open[opened++] = texts[l];
    }
  }
  if (opened == LANES) {
    together(texts, distances);
    return;
  }
  if (opened == 0) return;
  if (opened == 1) {
    distances[openLane[0]] = boundedDistance(open[0], bound);
    return;
  }
  for (std::size_t l = opened; l < LANES; ++l) open[l] = open[opened - 1];
  std::array<std::int64_t, LANES> found;
  together(open, found);
  for (std::size_t o = 0; o < opened; ++o) distances[openLane[o]] = found[o];
}

// Patterns of more than 64 bytes. A text that the stripping settles is left
// out, and the group's other texts fill its lane; the rest take the narrow
// band where it fits them all, which costs less than counting their bytes
// would, else the block band, after a text that its byte counts rule out has
// left its lane too.
void LevenshteinPattern::fourAtOnceLong(const std::array<std::string_view, LANES>& texts, std::int64_t bound,
                                        std::array<std::int64_t, LANES>& distances, Steps steps) const {
  const std::int64_t n = static_cast<std::int64_t>(length);
  const LaneWidth width = steps == Steps::WIDE_BASELINE ? LaneWidth::BASELINE : LaneWidth::WIDEST;
  std::array<std::string_view, LANES> open, openRest;
  std::array<std::int64_t, LANES> openPrefix{}, openDelta{};
  std::array<std::size_t, LANES> openLane{};
  std::size_t opened = 0;
  // How far below the narrow band's top row the end diagonal lies, the same
  // in every lane, deep enough for each lane's band.
  std::int64_t endDepth = 0;
  for (std::size_t l = 0; l < LANES; ++l) {
    const std::int64_t m = static_cast<std::int64_t>(texts[l].size());
    const Stripped rest = stripped(texts[l]);
    if (rest.rows == 0 || rest.text.empty()) {
      distances[l] = std::max<std::int64_t>(rest.rows, rest.text.size());
      continue;
    }
    openLane[opened] = l;
    open[opened] = texts[l];
    openRest[opened] = rest.text;
    openPrefix[opened] = rest.prefix;
    openDelta[opened] = n - m;
    endDepth = std::max(endDepth, diagonalBand(n - m, bound).high);
    ++opened;
  }
  bool narrow = opened >= 2;
  for (std::size_t o = 0; o < opened && narrow; ++o) {
    narrow = bandFitsOneWord(diagonalBand(openDelta[o], bound), openDelta[o] - endDepth);
  }
  std::array<std::int64_t, LANES> found;
  if (narrow) {
    for (std::size_t o = opened; o < LANES; ++o) {
      openRest[o] = openRest[opened - 1];
      openPrefix[o] = openPrefix[opened - 1];
      openDelta[o] = openDelta[opened - 1];
    }
    wideNarrowBandDistances(masks(), openRest, openPrefix, openDelta, endDepth, bound, found, width);
    for (std::size_t o = 0; o < opened; ++o) distances[openLane[o]] = found[o];
    return;
  }
  std::size_t counted = 0;
  for (std::size_t o = 0; o < opened; ++o) {
    const std::int64_t m = static_cast<std::int64_t>(open[o].size());
    if (countsLowerBound(open[o], std::abs(n - m)) > bound) {
      distances[openLane[o]] = bound + 1;
    } else {
      openLane[counted] = openLane[o];
      open[counted++] = open[o];
    }
  }
  if (counted < 2) {
    for (std::size_t o = 0; o < counted; ++o) distances[openLane[o]] = boundedDistance(open[o], bound, Expect::FAR);
    return;
  }
  for (std::size_t o = counted; o < LANES; ++o) open[o] = open[counted - 1];
  wideBandedDistances(masks(), n, open, bound, found, width);
  for (std::size_t o = 0; o < counted; ++o) distances[openLane[o]] = found[o];
}
