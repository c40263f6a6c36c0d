// The choice of pigeonhole pieces: count disjoint grams of the name, in byte
// order, whose tallies add up to the fewest postings there are. A choice that
// overlaps, leaves the name or misses its count loses answers; one that is
// not the cheapest reads more postings than it needs. The search keeps its
// scratch tables from name to name, so every name is chosen again after
// longer and shorter ones, and random names in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "matching/costModel.h"
#include "matching/grams.h"
#include "matching/nameList.h"
#include "matching/pieceChoice.h"

namespace {

using Tally = std::map<std::size_t, std::uint64_t>;

// The tally's slot of the gram of size bytes at name[at].
std::size_t slotOf(const std::string& name, std::size_t at, std::size_t size) {
  return grams::slotOf(grams::key(name.data() + at, size), costModel::TALLY_BITS);
}

// Every name's 2- and 3-byte grams, counted by slot as the tally counts them
// when every name is short enough for 2-byte grams.
Tally countGrams(const std::vector<std::string>& names) {
  Tally counts;
  for (const std::string& name : names) {
    grams::forEach(name, grams::BIGRAM,
                   [&](std::size_t at, std::size_t size, std::uint64_t) { ++counts[slotOf(name, at, size)]; });
  }
  return counts;
}

std::uint64_t postingsOf(const Tally& counts, const std::string& name, std::size_t at, std::size_t size) {
  const auto found = counts.find(slotOf(name, at, size));
  return found == counts.end() ? 0 : found->second;
}

// The fewest postings of count disjoint grams within name[from, end), by
// trying every choice.
std::uint64_t fewestPostings(const Tally& counts, const std::string& name, std::size_t from, std::size_t count,
                             bool allowBigrams) {
  if (count == 0) return 0;
  const std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t best = NONE;
  for (std::size_t at = from; at < name.size(); ++at) {
    for (const std::size_t size : {grams::BIGRAM, grams::TRIGRAM}) {
      if ((size == grams::BIGRAM && !allowBigrams) || at + size > name.size()) continue;
      const std::uint64_t rest = fewestPostings(counts, name, at + size, count - 1, allowBigrams);
      if (rest == NONE) continue;
      best = std::min(best, rest + postingsOf(counts, name, at, size));
    }
  }
  return best;
}

struct Choice {
  const char* name;
  std::size_t count;
  bool allowBigrams;
};

// Checks choice.choose(name, count, allowBigrams) against every choice.
void expectFewest(PieceChoice& choice, const Tally& counts, const std::string& name, std::size_t count,
                  bool allowBigrams) {
  SCOPED_TRACE(name + ", " + std::to_string(count) + " pieces" + (allowBigrams ? ", 2-byte grams allowed" : ""));
  const std::uint64_t total = choice.choose(name, count, allowBigrams);
  const std::vector<ReferenceIndex::Piece>& pieces = choice.pieces();
  ASSERT_EQ(pieces.size(), count);
  std::size_t end = 0;
  std::uint64_t postings = 0;
  for (const ReferenceIndex::Piece& piece : pieces) {
    EXPECT_GE(piece.position, end);
    EXPECT_TRUE(piece.size == grams::TRIGRAM || (allowBigrams && piece.size == grams::BIGRAM));
    end = piece.position + piece.size;
    postings += postingsOf(counts, name, piece.position, piece.size);
  }
  EXPECT_LE(end, name.size());
  EXPECT_EQ(postings, total);
  EXPECT_EQ(total, fewestPostings(counts, name, 0, count, allowBigrams));
}

const std::vector<std::string> REFERENCE_NAMES = {"abcabc", "abcd", "bcdx", "xyzab", "cabbage", "abab", "zzzz"};

TEST(PieceChoice, ChoosesDisjointGramsWithTheFewestPostings) {
  const NameList names(REFERENCE_NAMES);
  PieceChoice choice(names, 64);
  const Tally counts = countGrams(REFERENCE_NAMES);
  // Long names and many pieces before short names and few, and back.
  const Choice cases[] = {
      {"abcabcabcabcabcabcxyz", 7, true}, {"abcabcabcabcabcabcxyz", 7, false}, {"abcd", 2, true},
      {"ab", 1, true},                    {"abc", 1, false},                   {"cabbagex", 3, true},
      {"cabbagex", 2, false},             {"zzzzabcab", 4, true},              {"zzzzabcab", 3, false},
      {"xyzabcdbcdx", 5, true},           {"xyzabcdbcdx", 3, false},           {"abcd", 1, false},
      {"qqqqqqqqqqqqqqqqqqqqqqqqqq", 13, true},                                {"abab", 2, true},
      {"abcabcabcabcabcabcxyz", 7, true},
  };
  for (const Choice& c : cases) expectFewest(choice, counts, c.name, c.count, c.allowBigrams);
}

TEST(PieceChoice, ChoosesTheFewestWhateverWasChosenBefore) {
  // Random names over few bytes, so that nearly every gram of the chosen
  // names has postings and the choices differ in cost.
  std::mt19937 random(7);
  std::vector<std::string> referenceNames(300);
  for (std::string& name : referenceNames) {
    for (std::size_t i = 0, length = 3 + random() % 8; i < length; ++i) name += "abcdxyz"[random() % 7];
  }
  const NameList names(referenceNames);
  PieceChoice choice(names, 64);
  const Tally counts = countGrams(referenceNames);
  for (int round = 0; round < 3000; ++round) {
    const bool allowBigrams = random() % 2 == 0;
    const std::size_t smallest = allowBigrams ? grams::BIGRAM : grams::TRIGRAM;
    const std::size_t length = smallest + random() % 15;
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += "abcdxyz"[random() % 7];
    const std::size_t count = 1 + random() % (length / smallest);
    expectFewest(choice, counts, name, count, allowBigrams);
    if (HasFailure()) return;
  }
}

}  // namespace
