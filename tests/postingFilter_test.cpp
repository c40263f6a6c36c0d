// The piece lookup's signature filter: it keeps exactly the postings up to
// the length asked that provablyFartherThan does not rule out, in order,
// with either bit count.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "matching/nameSignature.h"
#include "matching/postingFilter.h"

namespace {

// The builds this processor runs: where it has no bit count of its own,
// PROCESSOR runs the portable build, which is then tested once, and said so.
std::vector<BitCount> bitCounts() {
  if (processorBitCountAvailable()) return {BitCount::PORTABLE, BitCount::PROCESSOR};
  std::cout << "note: this processor has no bit count instruction; only the portable build is tested\n";
  return {BitCount::PORTABLE};
}

// A signature that differs from base in exactly bits bits.
std::uint64_t differingIn(std::uint64_t base, unsigned bits, std::mt19937_64& rng) {
  std::uint64_t mask = 0;
  while (static_cast<unsigned>(__builtin_popcountll(mask)) < bits) mask |= std::uint64_t{1} << (rng() % 64);
  return base ^ mask;
}

struct PostingRun {
  std::vector<std::uint32_t> names;
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint64_t> signatures;
  ReferenceIndex::Postings postings() const {
    return ReferenceIndex::Postings{names.data(), lengths.data(), signatures.data(), names.size()};
  }
};

std::vector<std::uint64_t> kept(const PostingRun& run, const FilteredName& name, std::size_t longest,
                                std::uint64_t tag, BitCount bitCount) {
  std::vector<std::uint64_t> candidates{7};  // what was there stays
  keepPossiblyNear(run.postings(), name, longest, tag, candidates, bitCount);
  return candidates;
}

TEST(PostingFilter, KeepsWhatTheSignatureBoundLeavesAtItsEdge) {
  const std::uint64_t signature = 0x0123456789ABCDEFull;
  const FilteredName name{signature, 10, 2};
  std::mt19937_64 rng(3);
  const struct {
    const char* what;
    std::uint8_t length;
    unsigned bits;
    bool keptByBound;
  } cases[] = {
      {"the same signature and length", 10, 0, true},
      {"bits alone at twice the limit", 10, 4, true},
      {"bits alone one past", 10, 5, false},
      {"a longer name at the edge", 12, 2, true},
      {"a longer name one past", 12, 3, false},
      {"a shorter name at the edge", 7, 1, true},
      {"a shorter name one past", 7, 2, false},
      {"a length gap beyond the limit", 15, 0, false},
      {"every bit differs", 10, 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PostingRun run;
    run.names.push_back(41);
    run.lengths.push_back(c.length);
    run.signatures.push_back(differingIn(signature, c.bits, rng));
    for (const BitCount bitCount : bitCounts()) {
      const std::vector<std::uint64_t> expected =
          c.keptByBound ? std::vector<std::uint64_t>{7, std::uint64_t{5} << 32 | 41} : std::vector<std::uint64_t>{7};
      EXPECT_EQ(expected, kept(run, name, 64, 5, bitCount));
    }
  }
}

// The run is ordered by length: its first posting longer than longest ends
// it, whatever the signatures of the rest.
TEST(PostingFilter, EndsAtTheFirstPostingLongerThanAsked) {
  const FilteredName name{0, 10, 2};
  PostingRun run;
  run.names = {1, 2, 3, 4};
  run.lengths = {8, 10, 12, 13};
  run.signatures = {0, 0, 0, 0};
  for (const BitCount bitCount : bitCounts()) {
    EXPECT_EQ((std::vector<std::uint64_t>{7, 1, 2, 3}), kept(run, name, 12, 0, bitCount));
    EXPECT_EQ((std::vector<std::uint64_t>{7, 1}), kept(run, name, 9, 0, bitCount));
    EXPECT_EQ((std::vector<std::uint64_t>{7}), kept(run, name, 7, 0, bitCount));
  }
}

TEST(PostingFilter, AgreesWithTheSignatureBoundOnRandomRuns) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 300; ++round) {
    const FilteredName name{rng(), 2 + rng() % 63, static_cast<std::int64_t>(rng() % 17)};
    PostingRun run;
    const std::size_t count = rng() % 70;
    const std::size_t longest = rng() % 66;
    std::uint8_t length = static_cast<std::uint8_t>(1 + rng() % 8);
    for (std::size_t i = 0; i < count; ++i, length = static_cast<std::uint8_t>(length + rng() % 2)) {
      run.names.push_back(static_cast<std::uint32_t>(rng()));
      run.lengths.push_back(length);
      // Near the bound's edge mostly, so that both outcomes occur.
      const unsigned bits = static_cast<unsigned>(rng() % (2 * static_cast<std::uint64_t>(name.limit) + 3));
      run.signatures.push_back(differingIn(name.signature, bits, rng));
    }
    const std::uint64_t tag = rng() % 1000;
    std::vector<std::uint64_t> expected{7};
    for (std::size_t i = 0; i < count && run.lengths[i] <= longest; ++i) {
      if (!provablyFartherThan(name.signature, name.length, run.signatures[i], run.lengths[i], name.limit)) {
        expected.push_back(tag << 32 | run.names[i]);
      }
    }
    for (const BitCount bitCount : bitCounts()) {
      SCOPED_TRACE("round " + std::to_string(round) + (bitCount == BitCount::PORTABLE ? ", portable" : ", processor"));
      EXPECT_EQ(expected, kept(run, name, longest, tag, bitCount));
    }
  }
}

}  // namespace
