// The planner on recorded costs: which lookup each must give, when each index
// is built, and how weighing pauses after misses. Numbers only, no names.
#include <gtest/gtest.h>

#include <cstdint>

#include "matching/planner.h"

namespace {

using costModel::SMALL_RANGE;
using costModel::WEIGHING_TRIAL;

Planner::Offer offer(std::size_t nameLength, std::size_t window, std::uint64_t scanCost, bool piecesFit,
                     bool countsFit) {
  Planner::Offer o;
  o.nameLength = nameLength;
  o.window = window;
  o.scanCost = scanCost;
  o.piecesFit = piecesFit;
  o.countsFit = countsFit;
  return o;
}

// The offer with what its lookups would cost were every gram as common as
// the mean gram.
Planner::Offer withMeans(Planner::Offer o, std::uint64_t piecePostings, std::uint64_t countCost) {
  o.meanPiecePostings = piecePostings;
  o.meanCountCost = countCost;
  return o;
}

Planner::BuildCosts builds(std::uint64_t tally, std::uint64_t index, std::uint64_t gramCounts) {
  Planner::BuildCosts b;
  b.tally = tally;
  b.index = index;
  b.gramCounts = gramCounts;
  return b;
}

TEST(Planner, ChoosesByRecordedCosts) {
  const struct {
    const char* what;
    Planner::Offer offer;
    std::uint64_t pieceCost;
    Lookup lookup;
    bool wantsCounts;
    bool weighed;
  } cases[] = {
      {"a small window is scanned unweighed", offer(12, SMALL_RANGE, 1000, true, true), 1, Lookup::SCAN, false, false},
      {"pieces with fewer postings than the window", offer(12, 1000, 9000, true, false), 999, Lookup::PIECES, false,
       true},
      {"pieces with as many postings as the window", offer(12, 1000, 9000, true, false), 1000, Lookup::PIECES, false,
       true},
      {"pieces with more postings than the window", offer(12, 1000, 9000, true, false), 1001, Lookup::SCAN, false,
       true},
      {"pieces that lose leave the gram counts to decide", offer(40, 1000, 9000, true, true), 5000, Lookup::SCAN,
       true, true},
      {"a name the pieces do not fit is not weighed for them", offer(100, 1000, 90000, false, true), 1, Lookup::SCAN,
       true, false},
      {"nothing fits", offer(100, 1000, 90000, false, false), 1, Lookup::SCAN, false, false},
      {"pieces with the mean gram's postings over the window are not weighed",
       withMeans(offer(12, 1000, 9000, true, true), 1001, 4499), 1, Lookup::SCAN, true, false},
      {"pieces with the mean gram's postings within the window are weighed",
       withMeans(offer(12, 1000, 9000, true, false), 1000, 0), 1, Lookup::PIECES, false, true},
      {"counting at the mean gram's postings for half the scan is not wanted",
       withMeans(offer(40, 1000, 9000, true, true), 999, 4500), 5000, Lookup::SCAN, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Planner planner(builds(0, 0, 0), Planner::Policy());
    bool weighed = false;
    bool wantsCounts = true;
    const Lookup lookup = planner.choose(c.offer, [&] { weighed = true; return c.pieceCost; }, wantsCounts);
    EXPECT_EQ(c.lookup, lookup);
    EXPECT_EQ(c.wantsCounts, wantsCounts);
    EXPECT_EQ(c.weighed, weighed);
  }
}

// Nothing is weighed until the scans have cost about the tally's build, and
// the index is built once the scans it would spare reach its build cost;
// building at once skips both waits.
TEST(Planner, BuildsOnceTheScansHaveCostAsMuch) {
  const Planner::Offer big = offer(12, 1000, 400, true, false);
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "by cost");
    Planner::Policy policy;
    policy.buildAtOnce = atOnce;
    Planner planner(builds(1000, 1000, Planner::NEVER), policy);
    bool wants = false;
    auto pieceCost = [] { return std::uint64_t{1}; };
    EXPECT_EQ(atOnce ? Lookup::PIECES : Lookup::SCAN, planner.choose(big, pieceCost, wants));  // 400 of 1000
    EXPECT_EQ(atOnce ? Lookup::PIECES : Lookup::SCAN, planner.choose(big, pieceCost, wants));  // 800
    EXPECT_EQ(Lookup::PIECES, planner.choose(big, pieceCost, wants));                          // 1200
    EXPECT_EQ(atOnce, planner.indexPays(999));
    EXPECT_TRUE(planner.indexPays(1));
    EXPECT_TRUE(planner.indexBuilt());
  }
  // Nor do the scans of names whose lookups could not pay at the mean
  // gram's postings count towards the tally: the tally is never built for
  // them.
  Planner planner(builds(1000, 0, Planner::NEVER), Planner::Policy());
  bool wants = false;
  int weighed = 0;
  auto pieceCost = [&] { ++weighed; return std::uint64_t{1}; };
  const Planner::Offer common = withMeans(offer(12, 1000, 5000, true, true), 1001, 2500);
  EXPECT_EQ(Lookup::SCAN, planner.choose(common, pieceCost, wants));
  EXPECT_EQ(Lookup::SCAN, planner.choose(big, pieceCost, wants));  // 400 of 1000
  planner.choose(big, pieceCost, wants);                           // 800
  EXPECT_EQ(0, weighed);
  EXPECT_EQ(Lookup::PIECES, planner.choose(big, pieceCost, wants));  // 1200
  EXPECT_EQ(1, weighed);
  Planner never(builds(0, Planner::NEVER, Planner::NEVER), Planner::Policy());
  EXPECT_FALSE(never.indexPays(std::uint64_t{1} << 60));
}

// After WEIGHING_TRIAL misses in a row, as many names skip the weighing; a
// name of another bit length is weighed meanwhile; keepWeighing never skips.
TEST(Planner, WeighingPausesAfterMissesInARow) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep weighing" : "pause");
    Planner::Policy policy;
    policy.keepWeighing = keep;
    Planner planner(builds(0, 0, 0), policy);
    bool wants = false;
    std::uint64_t weighings = 0;
    auto losing = [&] { ++weighings; return std::uint64_t{1} << 40; };
    for (std::uint64_t i = 0; i < WEIGHING_TRIAL + 10; ++i) {
      planner.choose(offer(12, 100, 900, true, false), losing, wants);
    }
    EXPECT_EQ(keep ? WEIGHING_TRIAL + 10 : WEIGHING_TRIAL, weighings);
    weighings = 0;
    planner.choose(offer(40, 100, 900, true, false), losing, wants);
    EXPECT_EQ(1u, weighings);
  }
}

// The gram counts: weighed from the tally before they exist, built once the
// scans of the names that wanted them cost as much, then kept for a bit
// length only while they leave at most a third of the window.
TEST(Planner, GramCountsPayWhileTheyPrune) {
  const Planner::Offer name = offer(100, 300, 10000, false, true);
  Planner planner(builds(0, 0, 5000), Planner::Policy());
  bool wants = true;
  int counted = 0;
  auto cheap = [] { return std::uint64_t{4999}; };
  auto countCost = [&] { ++counted; return std::uint64_t{4999}; };
  EXPECT_FALSE(planner.countsPay(name, wants, [] { return std::uint64_t{5000}; }, countCost));
  EXPECT_FALSE(wants);  // counting would cost half the scan: not wanted
  wants = true;
  EXPECT_FALSE(planner.countsPay(name, wants, cheap, countCost));
  EXPECT_TRUE(wants);  // wanted, but their build waits for the scans
  EXPECT_EQ(0, counted);
  planner.noteScanned(5000);
  EXPECT_TRUE(planner.countsPay(name, wants, cheap, countCost));
  EXPECT_TRUE(planner.countsBuilt());
  EXPECT_EQ(1, counted);
  // Leaving half of each window: paid while on trial, then no more.
  for (std::uint64_t i = 0; i < costModel::COUNTS_TRIAL; ++i) {
    wants = true;
    EXPECT_TRUE(planner.countsPay(name, wants, cheap, countCost));
    planner.noteCounted(name.nameLength, name.window, name.window / 2);
  }
  wants = true;
  EXPECT_FALSE(planner.countsPay(name, wants, cheap, countCost));
  // Names of another bit length have a record of their own.
  const Planner::Offer longer = offer(300, 300, 10000, false, true);
  wants = true;
  EXPECT_TRUE(planner.countsPay(longer, wants, cheap, countCost));
}

}  // namespace
