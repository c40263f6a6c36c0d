// The signature bound: differing bits plus the length gap never exceed twice
// the distance, so a pair it rules out is truly beyond the limit, in the code
// of general text and in those fitted to a few bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "matching/nameSignature.h"
#include "plain/plainMatching.h"
#include "testSupport.h"

namespace {

// The code fitted to names made of the bytes of alphabet.
SignatureCode codeFor(std::string_view alphabet) {
  std::array<bool, 256> present{};
  for (const char c : alphabet) present[static_cast<unsigned char>(c)] = true;
  return SignatureCode(present);
}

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

// Over a few bytes the code fitted to them counts each byte, where that of
// general text sees only that every name has two of each.
TEST(NameSignature, AFittedCodeCountsTheBytesOfAFewLetters) {
  const struct {
    const char* what;
    std::string alphabet, a, b;
    std::int64_t limit;
    bool fartherGeneral, fartherFitted;
  } cases[] = {
      {"counts apart", "acgt", "aaaaaaaa", "cccccccc", 7, false, true},
      {"counts apart, at the distance", "acgt", "aaaaaaaa", "cccccccc", 8, false, false},
      {"one substitution", "acgt", "aaaccggtt", "aacccggtt", 0, false, true},
      {"the same counts in another order", "acgt", "aaaacccc", "ccccaaaa", 1, false, false},
      {"a byte the names do not use", "acgt", "acgt", "acgN", 0, true, true},
      {"counts beyond a class's bits look alike", "acgt", std::string(20, 'a'), std::string(18, 'a') + "cc", 1,
       false, false},
      {"two letters, 32 bits each", "ab", "aaaaaaaaaabb", "aaaabbbbbbbb", 5, false, true},
      {"sixteen bytes, 4 bits each", "abcdefghijklmnop", "aaabb", "aabbb", 0, false, true},
      {"more than sixteen bytes: the general code", "abcdefghijklmnopq", "aaabb", "aabbb", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SignatureCode fitted = codeFor(c.alphabet);
    EXPECT_EQ(c.fartherGeneral,
              provablyFartherThan(nameSignature(c.a), c.a.size(), nameSignature(c.b), c.b.size(), c.limit));
    EXPECT_EQ(c.fartherFitted, provablyFartherThan(fitted.signature(c.a), c.a.size(), fitted.signature(c.b),
                                                   c.b.size(), c.limit));
  }
}

// Random names over alphabets that mix classes of their own with shared ones
// (upper case, digits, other bytes), near and far apart, in the general code
// and in codes fitted to a few of their bytes, so that some bytes share a
// class.
TEST(NameSignature, NeverRulesOutANameWithinTheLimit) {
  std::mt19937 rng(3);
  const std::string alphabets[] = {"ab", "aA ", "abcdeXYZ019", std::string("a\0\xFF\x80 zZ", 7)};
  const SignatureCode codes[] = {SignatureCode(), codeFor("a"), codeFor("ab"), codeFor("abc"),
                                 codeFor("abcdeXYZ"), codeFor("abcdefghijklmnop")};
  for (int round = 0; round < 6000; ++round) {
    const std::string& alphabet = alphabets[rng() % 4];
    const SignatureCode& code = codes[rng() % 6];
    auto randomText = [&](std::size_t length) { return ::randomText(rng, length, alphabet); };
    const std::string a = randomText(rng() % 40);
    std::string b = rng() % 2 ? randomText(rng() % 40) : a;
    for (int edits = static_cast<int>(rng() % 4); edits > 0 && !b.empty(); --edits) {
      b[rng() % b.size()] = alphabet[rng() % alphabet.size()];
    }
    const int distance = computeLevenshteinDistance(a, b);
    SCOPED_TRACE(a + " | " + b);
    ASSERT_FALSE(provablyFartherThan(code.signature(a), a.size(), code.signature(b), b.size(), distance));
  }
}

}  // namespace
