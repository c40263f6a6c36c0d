// The choice of pigeonhole pieces: count disjoint grams of the name, in byte
// order, 2-byte ones only at its start or end, whose tallies add up to the
// fewest postings there are. A choice that overlaps, leaves the name, misses
// its count or puts a 2-byte gram where the index holds none loses answers;
// one that is not the cheapest reads more postings than it needs. The search keeps its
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

const std::size_t BIGRAM_NAME_LENGTH = 64;

// The tally's slot of the gram of size bytes at name[at].
std::size_t slotOf(const std::string& name, std::size_t at, std::size_t size) {
  return grams::slotOf(grams::key(name.data() + at, size), costModel::TALLY_BITS);
}

// The grams the index holds of every name, counted by slot as the tally
// counts them when every name is short enough for 2-byte grams.
Tally countGrams(const std::vector<std::string>& names) {
  Tally counts;
  for (const std::string& name : names) {
    grams::forEachIndexed(name, BIGRAM_NAME_LENGTH,
                          [&](std::size_t at, std::size_t size, std::uint64_t) { ++counts[slotOf(name, at, size)]; });
  }
  return counts;
}

std::uint64_t postingsOf(const Tally& counts, const std::string& name, std::size_t at, std::size_t size) {
  const auto found = counts.find(slotOf(name, at, size));
  return found == counts.end() ? 0 : found->second;
}

// The fewest postings of the pieces after the first chosen ones, within
// name[from, end), by trying every choice.
std::uint64_t fewestPostings(const Tally& counts, const std::string& name, std::size_t from, std::size_t chosen,
                             std::size_t count, bool allowBigrams) {
  if (chosen == count) return 0;
  const std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t best = NONE;
  for (std::size_t at = from; at < name.size(); ++at) {
    for (const std::size_t size : {grams::BIGRAM, grams::TRIGRAM}) {
      if (at + size > name.size()) continue;
      const bool atAnEnd = (chosen == 0 && at == 0) || (chosen + 1 == count && at + size == name.size());
      if (size == grams::BIGRAM && !(allowBigrams && atAnEnd)) continue;
      const std::uint64_t rest = fewestPostings(counts, name, at + size, chosen + 1, count, allowBigrams);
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
    const bool atAnEnd = (&piece == &pieces.front() && piece.position == 0) ||
                         (&piece == &pieces.back() && piece.position + piece.size == name.size());
    EXPECT_TRUE(piece.size == grams::TRIGRAM || (allowBigrams && atAnEnd && piece.size == grams::BIGRAM));
    end = piece.position + piece.size;
    postings += postingsOf(counts, name, piece.position, piece.size);
  }
  EXPECT_LE(end, name.size());
  EXPECT_EQ(postings, total);
  EXPECT_EQ(total, fewestPostings(counts, name, 0, 0, count, allowBigrams));
}

const std::vector<std::string> REFERENCE_NAMES = {"abcabc", "abcd", "bcdx", "xyzab", "cabbage", "abab", "zzzz"};

TEST(PieceChoice, ChoosesDisjointGramsWithTheFewestPostings) {
  const NameList names(REFERENCE_NAMES);
  PieceChoice choice(names, BIGRAM_NAME_LENGTH);
  const Tally counts = countGrams(REFERENCE_NAMES);
  // Long names and many pieces before short names and few, and back; names
  // one or two bytes short of their pieces in 3-byte grams.
  const Choice cases[] = {
      {"abcabcabcabcabcabcxyz", 7, true}, {"abcabcabcabcabcabcxyz", 7, false}, {"abcd", 2, true},
      {"ab", 1, true},                    {"abc", 1, false},                   {"cabbagex", 3, true},
      {"cabbagex", 2, false},             {"zzzzabcab", 3, true},              {"zzzzabcab", 3, false},
      {"xyzabcdbcdx", 4, true},           {"xyzabcdbcdx", 3, false},           {"abcd", 1, false},
      {"xyzabab", 3, true},               {"qqqqqqqqqqqqqqqqqqqqqqqqqq", 9, true},
      {"abab", 2, true},                  {"abcabcabcabcabcabcxyz", 7, true},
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
  PieceChoice choice(names, BIGRAM_NAME_LENGTH);
  const Tally counts = countGrams(referenceNames);
  for (int round = 0; round < 3000; ++round) {
    const bool allowBigrams = random() % 2 == 0;
    const std::size_t length = (allowBigrams ? grams::BIGRAM : grams::TRIGRAM) + random() % 15;
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += "abcdxyz"[random() % 7];
    // As many pieces as fit: with 2-byte grams at both ends, two bytes fewer.
    const std::size_t most = allowBigrams ? std::min((length + 2) / 3, length / 2) : length / 3;
    const std::size_t count = 1 + random() % most;
    expectFewest(choice, counts, name, count, allowBigrams);
    if (HasFailure()) return;
  }
}

}  // namespace
