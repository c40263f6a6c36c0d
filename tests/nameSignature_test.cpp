// The signature bound: differing bits plus the length gap never exceed twice
// the distance, so a pair it rules out is truly beyond the limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "matching/nameSignature.h"
#include "plain/plainMatching.h"
#include "testSupport.h"

namespace {

TEST(NameSignature, TableOfCases) {
  const struct {
    const char* what;
    std::string a, b;
    std::int64_t limit;
    bool farther;
  } cases[] = {
      {"equal names", "Tiny Robot", "Tiny Robot", 0, false},
      {"a case change is one edit", "Bolt", "bolt", 1, false},
      {"disjoint letters", "abc", "xyz", 2, true},
      {"disjoint letters, at the distance", "abc", "xyz", 3, false},
      {"counts above two look alike", "aaaa", "aaa", 1, false},
      {"a second copy is seen", "aab", "abb", 0, true},
      {"the length gap and new letters", "Tiny Robot", "Tiny Robot and more", 7, true},
      {"the length gap and new letters, too few", "Tiny Robot", "Tiny Robot and more", 8, false},
      {"bytes beyond ASCII", "\xC3\xA9t\xC3\xA9", "ete", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.farther, provablyFartherThan(nameSignature(c.a), c.a.size(), nameSignature(c.b), c.b.size(), c.limit));
    EXPECT_EQ(c.farther, provablyFartherThan(nameSignature(c.b), c.b.size(), nameSignature(c.a), c.a.size(), c.limit));
  }
}

// Random names over alphabets that mix classes of their own with shared ones
// (upper case, digits, other bytes), near and far apart.
TEST(NameSignature, NeverRulesOutANameWithinTheLimit) {
  std::mt19937 rng(3);
  const std::string alphabets[] = {"ab", "aA ", "abcdeXYZ019", std::string("a\0\xFF\x80 zZ", 7)};
  for (int round = 0; round < 3000; ++round) {
    const std::string& alphabet = alphabets[rng() % 4];
    auto randomText = [&](std::size_t length) { return ::randomText(rng, length, alphabet); };
    const std::string a = randomText(rng() % 40);
    std::string b = rng() % 2 ? randomText(rng() % 40) : a;
    for (int edits = static_cast<int>(rng() % 4); edits > 0 && !b.empty(); --edits) {
      b[rng() % b.size()] = alphabet[rng() % alphabet.size()];
    }
    const int distance = computeLevenshteinDistance(a, b);
    SCOPED_TRACE(a + " | " + b);
    ASSERT_FALSE(provablyFartherThan(nameSignature(a), a.size(), nameSignature(b), b.size(), distance));
  }
}

}  // namespace
