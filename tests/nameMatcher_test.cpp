// The matching decision: the accepted distance per name length, and the fast
// matcher against the plain walk over the reference list.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "nameMatcher.h"
#include "restoreCardsPeer.h"

namespace {

const float TOLERANCE = 0.2675f;

TEST(LargestAcceptedDistance, StepsOfTheLengthTable) {
  // {first length, last length, largest accepted distance}
  const struct {
    std::size_t from, to;
    std::int64_t limit;
  } steps[] = {
      {0, 0, -1}, {1, 3, 0},  {4, 7, 1},  {8, 11, 2},  {12, 14, 3},  {15, 18, 4},  {19, 22, 5},
      {23, 26, 6}, {27, 29, 7}, {30, 33, 8}, {34, 37, 9}, {38, 41, 10},
  };
  for (const auto& s : steps) {
    for (std::size_t length = s.from; length <= s.to; ++length) {
      EXPECT_EQ(s.limit, largestAcceptedDistance(length, TOLERANCE)) << "length " << length;
    }
  }
}

TEST(LargestAcceptedDistance, FollowsSinglePrecisionNotDecimals) {
  const struct {
    std::size_t length;
    std::int64_t limit;
  } cases[] = {
      {400, 107},  // 400 x 0.2675 is 107 in decimals, a little above in float
      {800, 214},
      {1000, 267},
      {62721197, 16777918},  // beyond 2^24, float(d) itself rounds
      {std::size_t{1} << 26, 17951621},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.limit, largestAcceptedDistance(c.length, TOLERANCE)) << "length " << c.length;
    // The defining comparison, checked at the edge directly.
    const float threshold = static_cast<float>(static_cast<float>(c.length) * TOLERANCE);
    EXPECT_LT(static_cast<float>(c.limit), threshold);
    EXPECT_FALSE(static_cast<float>(c.limit + 1) < threshold);
  }
}

// The straightforward walk the tool must agree with.
std::int64_t plainFirstPassing(const std::string& name, const std::vector<std::string>& references) {
  for (std::size_t i = 0; i < references.size(); ++i) {
    float threshold = static_cast<float>(static_cast<float>(name.size()) * TOLERANCE);
    if (static_cast<float>(restoreCardsPeer::distance(name, references[i])) < threshold) return std::int64_t(i);
  }
  return -1;
}

TEST(NameMatcher, AgreesWithThePlainWalk) {
  std::mt19937 rng(7);
  auto randomText = [&](std::size_t length, int alphabet) {
    std::string s(length, 'a');
    for (char& ch : s) ch = static_cast<char>('a' + rng() % alphabet);
    return s;
  };
  auto mutate = [&](std::string s, int edits, int alphabet) {
    for (; edits > 0; --edits) {
      std::size_t at = s.empty() ? 0 : rng() % s.size();
      switch (rng() % 3) {
        case 0: if (!s.empty()) s[at] = static_cast<char>('a' + rng() % alphabet); break;
        case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>('a' + rng() % alphabet)); break;
        default: if (!s.empty()) s.erase(at, 1); break;
      }
    }
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    int alphabet = 2 + static_cast<int>(rng() % 4);
    std::size_t maxLength = round % 10 == 0 ? 160 : 20;
    std::vector<std::string> references(rng() % 12);
    for (auto& r : references) r = randomText(rng() % maxLength, alphabet);
    if (!references.empty() && rng() % 3 == 0) references.push_back(references[rng() % references.size()]);
    NameMatcher matcher(references, TOLERANCE);
    for (int probe = 0; probe < 4; ++probe) {
      std::string name = references.empty() || rng() % 4 == 0
                             ? randomText(rng() % maxLength, alphabet)
                             : mutate(references[rng() % references.size()], static_cast<int>(rng() % 8), alphabet);
      SCOPED_TRACE("round " + std::to_string(round) + " name " + name);
      ASSERT_EQ(plainFirstPassing(name, references), matcher.firstPassing(name));
    }
  }
}

}  // namespace
