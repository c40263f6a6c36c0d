// The piece lookup's signature filter: it keeps exactly the postings up to
// the length asked that provablyFartherThan does not rule out, in order,
// in every build of its steps that the processor runs, and of a run in no
// order of length, every such posting.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matching/nameSignature.h"
#include "matching/postingFilter.h"

namespace {

// The steps this processor runs, each with its name; each it lacks is said
// so, once.
std::vector<std::pair<FilterSteps, const char*>> filterSteps() {
  static bool told = false;
  std::vector<std::pair<FilterSteps, const char*>> all;
  for (const auto& [steps, name] : {std::pair{FilterSteps::PORTABLE, "portable"},
                                    std::pair{FilterSteps::BIT_COUNT, "the processor's bit count"},
                                    std::pair{FilterSteps::FOUR_AT_ONCE, "four postings at once"},
                                    std::pair{FilterSteps::EIGHT_AT_ONCE, "eight postings at once"}}) {
    if (filterStepsAvailable(steps)) {
      all.emplace_back(steps, name);
    } else if (!told) {
      std::cout << "note: this processor lacks the steps of " << name << ", which are not tested\n";
    }
  }
  told = true;
  return all;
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
                                std::uint64_t tag, FilterSteps steps) {
  std::vector<std::uint64_t> candidates{7};  // what was there stays
  PostingFilter(steps).keep(run.postings(), name, longest, tag << 32, candidates);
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
    // Alone, and as each of a run long enough to be tested four at a step.
    for (const std::size_t count : {std::size_t{1}, FOUR_AT_ONCE_RUN}) {
      PostingRun run;
      std::vector<std::uint64_t> expected{7};
      for (std::uint32_t i = 0; i < count; ++i) {
        run.names.push_back(41 + i);
        run.lengths.push_back(c.length);
        run.signatures.push_back(differingIn(signature, c.bits, rng));
        if (c.keptByBound) expected.push_back(std::uint64_t{5} << 32 | (41 + i));
      }
      for (const auto& [steps, stepsName] : filterSteps()) {
        SCOPED_TRACE(std::string(stepsName) + ", " + std::to_string(count) + " postings");
        EXPECT_EQ(expected, kept(run, name, 64, 5, steps));
      }
    }
  }
}

// The run is ordered by length: its first posting longer than longest ends
// it, whatever the signatures of the rest, also within a step of four or
// eight postings (the runs of 20, at least FOUR_AT_ONCE_RUN).
TEST(PostingFilter, EndsAtTheFirstPostingLongerThanAsked) {
  const FilteredName name{0, 10, 2};
  const struct {
    std::vector<std::uint8_t> lengths;
    std::size_t longest;
    std::size_t keptCount;  // the first postings, every one of which the bound keeps
  } cases[] = {
      {{8, 10, 12, 13}, 12, 3},
      {{8, 10, 12, 13}, 9, 1},
      {{8, 10, 12, 13}, 7, 0},
      {{8, 8, 9, 10, 10, 11, 12, 12, 13, 14}, 14, 10},
      {{8, 8, 9, 10, 10, 11, 12, 12, 13, 14}, 12, 8},
      {{8, 8, 9, 10, 10, 11, 12, 12, 13, 14}, 10, 5},
      {{8, 8, 9, 10, 10, 11, 12, 12, 13, 14}, 9, 3},
      {{8, 8, 9, 10, 10, 11, 12, 12, 13, 14}, 7, 0},
      // 20 postings: four a step where the processor has them, ending
      // within a step, at its edge and at the run's end.
      {{8, 8, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14}, 14, 20},
      {{8, 8, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14}, 12, 16},
      {{8, 8, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14}, 11, 13},
      {{8, 8, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14}, 10, 10},
      {{8, 8, 8, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14}, 7, 0},
      // The first longer posting the last of a step of four and of eight.
      {{8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10}, 8, 7},
      {{8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10}, 9, 15},
  };
  for (const auto& c : cases) {
    PostingRun run;
    run.lengths = c.lengths;
    for (std::uint32_t i = 0; i < c.lengths.size(); ++i) {
      run.names.push_back(i + 1);
      run.signatures.push_back(0);
    }
    std::vector<std::uint64_t> expected{7};
    for (std::uint32_t i = 0; i < c.keptCount; ++i) expected.push_back(i + 1);
    for (const auto& [steps, stepsName] : filterSteps()) {
      SCOPED_TRACE(std::string(stepsName) + ", " + std::to_string(c.lengths.size()) + " postings, longest " +
                   std::to_string(c.longest));
      EXPECT_EQ(expected, kept(run, name, c.longest, 0, steps));
    }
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
    for (const auto& [steps, stepsName] : filterSteps()) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + stepsName);
      EXPECT_EQ(expected, kept(run, name, longest, tag, steps));
    }
  }
}

// A span of several positions' groups is in no order of length: every
// posting is tested, whatever its length and wherever it lies in a step of
// four or eight.
TEST(PostingFilter, TestsEveryPostingOfARunInNoOrder) {
  std::mt19937_64 rng(29);
  for (int round = 0; round < 300; ++round) {
    const FilteredName name{rng(), 2 + rng() % 63, static_cast<std::int64_t>(rng() % 17)};
    PostingRun run;
    const std::size_t count = rng() % 70;
    for (std::size_t i = 0; i < count; ++i) {
      run.names.push_back(static_cast<std::uint32_t>(rng()));
      run.lengths.push_back(static_cast<std::uint8_t>(1 + rng() % 64));
      const unsigned bits = static_cast<unsigned>(rng() % (2 * static_cast<std::uint64_t>(name.limit) + 3));
      run.signatures.push_back(differingIn(name.signature, bits, rng));
    }
    std::vector<std::uint32_t> expected{7};
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!provablyFartherThan(name.signature, name.length, run.signatures[i], run.lengths[i], name.limit)) {
        expected.push_back(i);
      }
    }
    for (const auto& [steps, stepsName] : filterSteps()) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + stepsName);
      std::vector<std::uint32_t> offsets{7};  // what was there stays
      PostingFilter(steps).keepOffsets(run.postings(), name, offsets);
      EXPECT_EQ(expected, offsets);
    }
  }
}

}  // namespace
