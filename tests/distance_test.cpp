// The edit distance: the restorer's own definition and the bounded fast kernel
// must agree with each other and with a full matrix written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "nameMatcher.h"
#include "restoreCardsPeer.h"

namespace {

// The textbook full (n+1) x (m+1) matrix, kept deliberately naive.
int fullMatrixDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int>> m(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = 0; i <= a.size(); ++i) m[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) m[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      m[i][j] = std::min({m[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1), m[i][j - 1] + 1, m[i - 1][j] + 1});
  return m[a.size()][b.size()];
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
      {"\xFF\xFE", "\xFE\xFF", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(c.d, restoreCardsPeer::distance(c.a, c.b));
    EXPECT_EQ(c.d, restoreCardsPeer::distance(c.b, c.a));
    EXPECT_EQ(c.d, fullMatrixDistance(c.a, c.b));
    for (int bound = 0; bound <= c.d + 1; ++bound) {
      EXPECT_EQ(std::min(c.d, bound + 1), boundedLevenshteinDistance(c.a, c.b, bound)) << "bound " << bound;
      EXPECT_EQ(std::min(c.d, bound + 1), boundedLevenshteinDistance(c.b, c.a, bound)) << "bound " << bound;
    }
  }
}

// Long texts from a small alphabet cross the 64- and 128-byte word edges and
// land on both sides of any bound.
TEST(Distance, LongRandomTextsAgreeWithFullMatrix) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 200; ++round) {
    auto randomText = [&](std::size_t length) {
      std::string s(length, 'a');
      for (char& ch : s) ch = static_cast<char>('a' + rng() % 3);
      return s;
    };
    std::string a = randomText(rng() % 300);
    std::string b = rng() % 2 ? randomText(rng() % 300) : a;
    for (int edits = rng() % 8; edits > 0 && !b.empty(); --edits) b[rng() % b.size()] = 'x';
    SCOPED_TRACE(std::to_string(a.size()) + " x " + std::to_string(b.size()));
    int expected = fullMatrixDistance(a, b);
    ASSERT_EQ(expected, restoreCardsPeer::distance(a, b));
    for (std::int64_t bound : {std::int64_t{0}, std::int64_t{expected} - 1, std::int64_t{expected},
                               std::int64_t{expected} + 1, std::int64_t{1000}}) {
      ASSERT_EQ(std::min<std::int64_t>(expected, bound + 1), boundedLevenshteinDistance(a, b, bound)) << bound;
    }
  }
}

}  // namespace
