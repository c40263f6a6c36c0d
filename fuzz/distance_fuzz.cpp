// Fuzzes boundedLevenshteinDistance against the plain distance: for
// every bound from -1 to past the true distance d, and for both argument
// orders, the answer is d once the bound reaches d and bound + 1 below it.
// The same for four texts at once, by each kind of steps: one at a time,
// the baseline lanes and the widest the processor has. Long patterns take
// each kernel there is: a short rest after the shared prefix and suffix, the
// band in one word, the band in blocks.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzCheck.h"
#include "matching/boundedDistance.h"
#include "plain/plainMatching.h"
#include "smallAlphabet.h"

namespace {

// Long enough to cross several 64-byte word edges of a bit-parallel kernel,
// short enough that the full matrix for every bound stays quick.
const std::size_t MAX_TEXT = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const unsigned letters = input.ConsumeIntegralInRange(0u, 4u);
  std::string a = input.ConsumeRandomLengthString(MAX_TEXT);
  std::string b = input.ConsumeRemainingBytesAsString();
  if (b.size() > MAX_TEXT) b.resize(MAX_TEXT);
  squeezeAlphabet(a, letters);
  squeezeAlphabet(b, letters);

  const std::int64_t d = computeLevenshteinDistance(a, b);
  auto check = [&](std::int64_t bound) {
    const std::int64_t expected = bound >= d ? d : bound + 1;
    FUZZ_CHECK(boundedLevenshteinDistance(a, b, bound) == expected);
    FUZZ_CHECK(boundedLevenshteinDistance(b, a, bound) == expected);
    const bool aShorter = a.size() <= b.size();
    const LevenshteinPattern pattern(aShorter ? a : b);
    FUZZ_CHECK(pattern.boundedDistance(aShorter ? b : a, bound, LevenshteinPattern::Expect::FAR) == expected);
  };
  for (std::int64_t bound = -1; bound <= d + 2; ++bound) check(bound);
  check(static_cast<std::int64_t>(a.size() + b.size()) + 2);

  // a with b in its middle: a long shared prefix and suffix, whose stripping
  // leaves a rest of b's length, for one text and for the pattern's side.
  const std::string inside = a.substr(0, a.size() / 2) + b.substr(0, MAX_TEXT / 4) + a.substr(a.size() / 2);
  const std::int64_t insideDistance = computeLevenshteinDistance(a, inside);
  const LevenshteinPattern outer(a), inner(inside);
  for (std::int64_t bound = -1; bound <= insideDistance + 1; ++bound) {
    const std::int64_t expected = bound >= insideDistance ? insideDistance : bound + 1;
    FUZZ_CHECK(outer.boundedDistance(inside, bound) == expected);
    FUZZ_CHECK(inner.boundedDistance(a, bound, LevenshteinPattern::Expect::FAR) == expected);
  }

  // Four texts at once, of unequal lengths, by each kind of steps the
  // processor has, against the plain distance of each: patterns of up to a
  // word, and of a few blocks, where the wide steps take a band.
  const std::string pattern = a;
  const std::array<std::string, LevenshteinPattern::LANES> texts{b, b.substr(0, b.size() / 2), a + b.substr(0, 3),
                                                                 b.substr(b.size() / 3)};
  std::array<std::string_view, LevenshteinPattern::LANES> views;
  std::array<std::int64_t, LevenshteinPattern::LANES> distances{};
  for (std::size_t l = 0; l < texts.size(); ++l) {
    views[l] = texts[l];
    distances[l] = computeLevenshteinDistance(pattern, texts[l]);
  }
  const LevenshteinPattern four(pattern);
  // Every bound up to a word and a little beyond; for longer patterns, which
  // cost more per bound, those around each text's distance and the extremes.
  std::vector<std::int64_t> bounds;
  const std::int64_t largest = static_cast<std::int64_t>(pattern.size()) + 2;
  if (pattern.size() <= 70) {
    for (std::int64_t bound = -1; bound <= largest; ++bound) bounds.push_back(bound);
  } else {
    bounds = {-1, 0, largest};
    for (std::int64_t distance : distances) bounds.insert(bounds.end(), {distance - 1, distance, distance + 1});
  }
  for (std::int64_t bound : bounds) {
    for (LevenshteinPattern::Steps steps : {LevenshteinPattern::Steps::ONE_BY_ONE, LevenshteinPattern::Steps::WIDE,
                                            LevenshteinPattern::Steps::WIDE_BASELINE}) {
      std::array<std::int64_t, LevenshteinPattern::LANES> got{};
      four.boundedDistances(views, bound, got, steps);
      for (std::size_t l = 0; l < texts.size(); ++l) {
        FUZZ_CHECK(got[l] == (bound >= distances[l] ? distances[l] : bound + 1));
      }
    }
  }
  return 0;
}
