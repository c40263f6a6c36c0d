// The edit distance: the plain definition against a table of known
// distances, and the bounded bit-parallel kernels against the plain
// definition, at every bound, on both sides of every 64-byte word edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "matching/boundedDistance.h"
#include "plain/plainMatching.h"
#include "testSupport.h"

namespace {

// The steps the four-text kernels are checked with: one by one, and where the
// tests may use them, the baseline lanes and the widest the processor has
// (AVX2 on most x86-64), which are both built.
std::vector<LevenshteinPattern::Steps> stepsToCheck() {
  std::vector<LevenshteinPattern::Steps> steps{LevenshteinPattern::Steps::ONE_BY_ONE};
  if (LevenshteinPattern::wideStepsSupported() && wideStepsInTests()) {
    steps.push_back(LevenshteinPattern::Steps::WIDE);
    steps.push_back(LevenshteinPattern::Steps::WIDE_BASELINE);
  }
  return steps;
}

std::int64_t expectedBounded(std::int64_t distance, std::int64_t bound) { return std::min(distance, bound + 1); }

// The four-text kernel on texts against pattern (whose bytes are p), at
// bound and with every one of steps, against their plain distances.
::testing::AssertionResult fourAtOnceAgree(const LevenshteinPattern& pattern, const std::string& p,
                                           const std::array<std::string_view, LevenshteinPattern::LANES>& texts,
                                           const std::array<int, LevenshteinPattern::LANES>& expected,
                                           std::int64_t bound, const std::vector<LevenshteinPattern::Steps>& steps) {
  for (LevenshteinPattern::Steps step : steps) {
    std::array<std::int64_t, LevenshteinPattern::LANES> distances{};
    pattern.boundedDistances(texts, bound, distances, step);
    for (std::size_t l = 0; l < texts.size(); ++l) {
      if (distances[l] != expectedBounded(expected[l], bound)) {
        return ::testing::AssertionFailure() << p << " | " << texts[l] << ", bound " << bound << ", steps "
                                             << static_cast<int>(step) << ": " << distances[l] << ", expected "
                                             << expectedBounded(expected[l], bound);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Distance, TableOfCases) {
  const struct {
    std::string a, b;
    int d;
  } cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"Tiny Robot", "Tiny Robot", 0},
      {"ab", "ba", 2},                      // a swap is two edits
      {"Tiny Robto", "Tiny Robot", 2},
      {"Tny Robot", "Tiny Robot", 1},
      {"Bolt", "bolt", 1},                  // case counts
      {"\xC3\xA9", "e", 2},                 // bytes, not characters
      {std::string("a\0b", 3), "ab", 1},    // a zero byte is a byte like any other
      {"kitten", "sitting", 3},
      {"intention", "execution", 5},
      {"abcdef", "azced", 3},               // the best path mixes all three edits
      {"\xFF\xFE", "\xFE\xFF", 2},
      {std::string(64, 'a'), std::string(65, 'a'), 1},  // one row past a full word
      {"x" + std::string(64, 'a'), std::string(64, 'a'), 1},
      {std::string(200, 'a'), std::string(200, 'b'), 200},
      // Insertions before the first byte: the path runs along row 0 first.
      {std::string(70, 'a'), std::string(5, 'b') + std::string(70, 'a'), 5},
      {std::string(70, 'a') + std::string(5, 'b'), std::string(70, 'a'), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(c.d, computeLevenshteinDistance(c.a, c.b));
    EXPECT_EQ(c.d, computeLevenshteinDistance(c.b, c.a));
    for (int bound = -1; bound <= c.d + 1; ++bound) {
      EXPECT_EQ(expectedBounded(c.d, bound), boundedLevenshteinDistance(c.a, c.b, bound)) << "bound " << bound;
      EXPECT_EQ(expectedBounded(c.d, bound), boundedLevenshteinDistance(c.b, c.a, bound)) << "bound " << bound;
    }
    EXPECT_EQ(c.d, boundedLevenshteinDistance(c.a, c.b, std::numeric_limits<std::int64_t>::max()));
  }
}

// Texts from two to four letters, often a copy of the other with a few
// edits, so distances land just below, at and above every bound; lengths up
// to 200 bytes cross the 64- and 128-byte word edges of both kernels.
TEST(Distance, EveryBoundAgreesWithThePlainDistance) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 400; ++round) {
    const int alphabet = 2 + static_cast<int>(rng() % 3);
    auto randomText = [&](std::size_t length) { return ::randomText(rng, length, firstLetters(alphabet)); };
    std::string a = randomText(rng() % 201);
    std::string b = a;
    if (rng() % 3 == 0) {
      b = randomText(rng() % 201);
    } else {
      for (int edits = static_cast<int>(rng() % 12); edits > 0; --edits) {
        const std::size_t at = b.empty() ? 0 : rng() % b.size();
        const char letter = static_cast<char>('a' + rng() % alphabet);
        switch (rng() % 3) {
          case 0: if (!b.empty()) b[at] = letter; break;
          case 1: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), letter); break;
          default: if (!b.empty()) b.erase(at, 1); break;
        }
      }
      // Edits bunched at either end, some of a letter the other text lacks,
      // make the best path run along the first or last row or column.
      if (rng() % 4 == 0) b.insert(rng() % 2 ? 0 : b.size(), rng() % 2 ? randomText(1 + rng() % 8) : "zzz");
      if (rng() % 4 == 0) b.erase(rng() % 2 ? 0 : b.size() - std::min<std::size_t>(b.size(), 6), 6);
    }
    SCOPED_TRACE(a + " | " + b);
    const int expected = computeLevenshteinDistance(a, b);
    for (std::int64_t bound = 0; bound <= expected + 2; ++bound) {
      ASSERT_EQ(expectedBounded(expected, bound), boundedLevenshteinDistance(a, b, bound)) << "bound " << bound;
      ASSERT_EQ(expectedBounded(expected, bound), boundedLevenshteinDistance(b, a, bound)) << "bound " << bound;
      const std::string& shorter = a.size() <= b.size() ? a : b;
      const std::string& longer = a.size() <= b.size() ? b : a;
      ASSERT_EQ(expectedBounded(expected, bound),
                LevenshteinPattern(shorter).boundedDistance(longer, bound, LevenshteinPattern::Expect::FAR))
          << "bound " << bound << ", the full band at once";
    }
  }
}

// One pattern object serves many patterns and texts, as in the matcher: what
// a long pattern leaves behind must not leak into a short one, nor the other
// way round.
TEST(LevenshteinPattern, ReassignedPatternsKeepNoTrace) {
  std::mt19937 rng(5);
  auto randomText = [&](std::size_t length) { return ::randomText(rng, length, "abcXYZ \xFF"); };
  LevenshteinPattern pattern;
  for (int round = 0; round < 300; ++round) {
    const std::string p = randomText(rng() % 2 ? rng() % 64 : 65 + rng() % 150);
    pattern.assign(p);
    ASSERT_EQ(p.size(), pattern.size());
    for (int t = 0; t < 3; ++t) {
      const std::string text = randomText(p.size() + rng() % 9 - std::min<std::size_t>(p.size(), 4));
      const int expected = computeLevenshteinDistance(p, text);
      const std::int64_t bound = static_cast<std::int64_t>(rng() % (expected + 3));
      ASSERT_EQ(expectedBounded(expected, bound), pattern.boundedDistance(text, bound)) << p << " | " << text;
    }
  }
}

// Long texts go through the banded kernel, which starts narrow and widens:
// close pairs are settled early, far ones only at the bound itself.
TEST(Distance, LongTextsWithinAndBeyondTheBound) {
  std::mt19937 rng(11);
  auto randomText = [&](std::size_t length) { return ::randomText(rng, length, "abcd"); };
  for (int round = 0; round < 4; ++round) {
    const std::string a = randomText(1000 + rng() % 1000);
    std::string near = a;
    for (int edits = 0; edits < 20; ++edits) near[rng() % near.size()] = 'z';
    near.insert(rng() % near.size(), "zz");
    const std::string far = randomText(a.size());
    const int nearDistance = computeLevenshteinDistance(a, near);
    const int farDistance = computeLevenshteinDistance(a, far);
    for (std::int64_t bound : {std::int64_t{nearDistance} - 1, std::int64_t{nearDistance}, std::int64_t{300},
                               std::int64_t{farDistance} - 1, std::int64_t{farDistance}}) {
      EXPECT_EQ(expectedBounded(nearDistance, bound), boundedLevenshteinDistance(a, near, bound)) << bound;
      EXPECT_EQ(expectedBounded(nearDistance, bound), boundedLevenshteinDistance(near, a, bound)) << bound;
      EXPECT_EQ(expectedBounded(farDistance, bound), boundedLevenshteinDistance(a, far, bound)) << bound;
    }
  }
}

// A copy of text with edits edits, all within the bytes [from, from + span):
// the rest is a prefix and a suffix the two share.
std::string editedWithin(std::mt19937& rng, std::string text, std::size_t from, std::size_t span, int edits,
                         const std::string& letters) {
  for (; edits > 0; --edits) {
    const std::size_t at = from + (span == 0 ? 0 : rng() % span);
    const char letter = letters[rng() % letters.size()];
    switch (rng() % 3) {
      case 0: if (at < text.size()) text[at] = letter; break;
      case 1: text.insert(std::min(at, text.size()), 1, letter); break;
      default: if (at < text.size()) text.erase(at, 1); break;
    }
  }
  return text;
}

// Patterns of more than 64 bytes take one of three kernels after the shared
// prefix and suffix are stripped: one word for the whole column where at
// most 64 bytes of the pattern are left, one word along the band where the
// band of the bound fits in a word (a bound up to about 62 edits), else a
// band of blocks. The pairs below reach each: edits bunched in the middle
// (a short rest) or spread, a text that is a prefix or a suffix of the
// pattern (nothing left of it), and bounds on both sides of the band's fit.
TEST(Distance, LongPatternsTakeEveryKernel) {
  std::mt19937 rng(20261226);
  const std::string letters = "abcd";
  LevenshteinPattern pattern;
  for (int round = 0; round < 240; ++round) {
    const std::size_t n = 65 + rng() % 260;
    const std::string p = ::randomText(rng, n, round % 2 ? letters : firstLetters(2));
    std::string text;
    switch (round % 5) {
      case 0: text = editedWithin(rng, p, n / 2 - 10, 20, 1 + static_cast<int>(rng() % 8), letters); break;
      case 1: text = editedWithin(rng, p, 0, static_cast<std::size_t>(n), static_cast<int>(rng() % 70), letters); break;
      case 2: text = rng() % 2 ? p.substr(0, n - rng() % 40) : p.substr(rng() % 40); break;
      case 3: text = editedWithin(rng, p, rng() % 2 ? 0 : n - 8, 8, 1 + static_cast<int>(rng() % 6), letters); break;
      default: text = ::randomText(rng, n - 30 + rng() % 60, letters); break;
    }
    pattern.assign(p);
    const int expected = computeLevenshteinDistance(p, text);
    SCOPED_TRACE(p + " | " + text);
    for (std::int64_t bound = 0; bound <= std::min<std::int64_t>(expected + 2, 130); ++bound) {
      ASSERT_EQ(expectedBounded(expected, bound), pattern.boundedDistance(text, bound)) << "bound " << bound;
      ASSERT_EQ(expectedBounded(expected, bound), pattern.boundedDistance(text, bound, LevenshteinPattern::Expect::FAR))
          << "bound " << bound << ", the full band at once";
      if (text.size() <= 64) continue;
      ASSERT_EQ(expectedBounded(expected, bound), LevenshteinPattern(text).boundedDistance(p, bound))
          << "bound " << bound << ", the other way round";
    }
  }
}

// Four texts at once, as the matcher's walks ask, whichever steps the
// processor has: texts of unequal lengths, so that some end before the
// others, some beyond the bound by their length alone, empty ones, and
// patterns on both sides of the 32-bit lanes' limit (32 bytes) and of the
// one-word limit (64 bytes sets the top bit).
TEST(LevenshteinPattern, FourTextsAtOnceAgreeWithOneAtATime) {
  std::mt19937 rng(20261221);
  auto randomText = [&](std::size_t length, int alphabet) {
    return ::randomText(rng, length, firstLetters(alphabet));
  };
  const std::vector<LevenshteinPattern::Steps> steps = stepsToCheck();
  LevenshteinPattern pattern;
  for (int round = 0; round < 600; ++round) {
    const int alphabet = 2 + static_cast<int>(rng() % 3);
    // Up to 64 bytes one word per text byte, beyond a band of blocks.
    const std::size_t length = round % 50 == 0    ? 64
                               : round % 50 == 25 ? 32 + round % 2
                               : round % 3 == 0   ? 65 + rng() % 200
                                                  : rng() % 70;
    const std::string p = randomText(length, alphabet);
    pattern.assign(p);
    std::array<std::string, LevenshteinPattern::LANES> texts;
    for (std::string& text : texts) {
      text = rng() % 4 == 0 ? randomText(rng() % (length + 12), alphabet) : p;
      for (int edits = static_cast<int>(rng() % 8); edits > 0; --edits) {
        const std::size_t at = text.empty() ? 0 : rng() % text.size();
        if (rng() % 2) text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), 'a');
        else if (!text.empty()) text.erase(at, 1);
      }
    }
    std::array<std::string_view, LevenshteinPattern::LANES> views;
    std::array<int, LevenshteinPattern::LANES> expected{};
    for (std::size_t l = 0; l < texts.size(); ++l) {
      views[l] = texts[l];
      expected[l] = computeLevenshteinDistance(p, texts[l]);
    }
    for (std::int64_t bound = -1; bound <= static_cast<std::int64_t>(length) + 2; ++bound) {
      ASSERT_TRUE(fourAtOnceAgree(pattern, p, views, expected, bound, steps));
    }
  }
}

// Four texts against a long pattern, each sharing a prefix and a suffix of
// its own with it and differing from it in length by its own amount, so that
// the lanes' bands start at different rows: groups whose bands all fit in a
// word take the narrow band, the others the block band, and texts that the
// stripping empties or the byte counts rule out leave their lanes to the rest.
TEST(LevenshteinPattern, FourLongTextsAtOnceAgreeWithThePlainDistance) {
  std::mt19937 rng(20261227);
  const std::string letters = "abc";
  const std::vector<LevenshteinPattern::Steps> steps = stepsToCheck();
  LevenshteinPattern pattern;
  for (int round = 0; round < 120; ++round) {
    const std::size_t n = 65 + rng() % 200;
    const std::string p = ::randomText(rng, n, letters);
    pattern.assign(p);
    std::array<std::string, LevenshteinPattern::LANES> texts;
    std::array<std::string_view, LevenshteinPattern::LANES> views;
    std::array<int, LevenshteinPattern::LANES> expected{};
    for (std::size_t l = 0; l < texts.size(); ++l) {
      const std::size_t from = rng() % n;
      switch (rng() % 4) {
        case 0: texts[l] = p.substr(0, n - rng() % 30); break;
        case 1: texts[l] = ::randomText(rng, n - 20 + rng() % 40, letters); break;
        default: texts[l] = editedWithin(rng, p, from, std::min<std::size_t>(n - from, 1 + rng() % 120),
                                         static_cast<int>(rng() % 40), letters);
      }
      views[l] = texts[l];
      expected[l] = computeLevenshteinDistance(p, texts[l]);
    }
    for (std::int64_t bound = 0; bound <= 100; bound += 1 + static_cast<std::int64_t>(rng() % 3)) {
      ASSERT_TRUE(fourAtOnceAgree(pattern, p, views, expected, bound, steps));
    }
  }
}

}  // namespace
