// The grams every index is built from: the walk over a name's grams must
// give each gram the key that looking it up gives it, or the piece index,
// the tally and the gram counts would miss names they hold; and the piece
// index must hold a name's first and last 2-byte grams, where short card
// names look them up.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "matching/grams.h"

namespace {

using Gram = std::tuple<std::size_t, std::size_t, std::uint64_t>;  // at, size, key

TEST(Grams, EachGramOfTheWalkHasTheKeyOfItsBytes) {
  // Bytes above 0x7F (a char may be signed), zero bytes, and names shorter
  // than a gram.
  const std::string names[] = {"", "a", "ab", "abc", std::string("\xFF\x80|\0z", 5), "Gr\xC3\xA9ve Na"};
  for (const std::string& name : names) {
    for (const std::size_t smallest : {grams::BIGRAM, grams::TRIGRAM}) {
      SCOPED_TRACE("name of " + std::to_string(name.size()) + " bytes, from " + std::to_string(smallest));
      std::vector<Gram> expected;
      for (std::size_t size = smallest; size <= grams::TRIGRAM; ++size) {
        for (std::size_t at = 0; at + size <= name.size(); ++at) {
          expected.emplace_back(at, size, grams::key(name.data() + at, size));
        }
      }
      std::vector<Gram> walked;
      grams::forEach(name, smallest, [&](std::size_t at, std::size_t size, std::uint64_t key) {
        walked.emplace_back(at, size, key);
      });
      EXPECT_EQ(expected, walked);
    }
  }
}

TEST(Grams, AReferenceNameIsIndexedByItsEndsAndEveryGramOfThreeBytes) {
  struct Case {
    std::string name;
    std::size_t bigramNameLength;
    std::vector<std::pair<std::size_t, std::size_t>> grams;  // at, size
  };
  const Case cases[] = {
      {"", 10, {}},
      {"a", 10, {}},
      {"ab", 10, {{0, 2}}},
      {"abc", 10, {{0, 2}, {1, 2}, {0, 3}}},
      {"abcde", 10, {{0, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}}},
      {"abcde", 5, {{0, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}}},
      {"abcde", 4, {{0, 3}, {1, 3}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.name + "', 2-byte grams up to " + std::to_string(c.bigramNameLength) + " bytes");
    std::vector<Gram> expected;
    for (const auto& [at, size] : c.grams) expected.emplace_back(at, size, grams::key(c.name.data() + at, size));
    std::vector<Gram> indexed;
    grams::forEachIndexed(c.name, c.bigramNameLength, [&](std::size_t at, std::size_t size, std::uint64_t key) {
      indexed.emplace_back(at, size, key);
    });
    EXPECT_EQ(expected, indexed);
    EXPECT_EQ(grams::indexedIn(c.name.size(), c.bigramNameLength), expected.size());
  }
}

TEST(Grams, GramsOfTwoAndThreeBytesNeverShareAKey) {
  EXPECT_NE(grams::key("\0ab", 3), grams::key("ab", 2));
  EXPECT_NE(grams::key("ab\0", 3), grams::key("ab", 2));
}

}  // namespace
