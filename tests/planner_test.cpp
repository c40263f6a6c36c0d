// The planner on counts: which lookup each offer must get, when each index is
// built, how weighing pauses after misses, when signatures are sampled.
// Numbers only, no names; the edges are worked out with the planner's own
// formulas (pricing.h), so a case names the side of an edge it stands on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "matching/acceptance.h"
#include "matching/gramCounts.h"
#include "matching/planner.h"
#include "matching/pricing.h"

namespace {

using costModel::PIECE_POSTING_COST;
using costModel::SMALL_RANGE;
using costModel::WEIGHING_TRIAL;

// A card name of nameLength bytes at the tool's limit, with window names in
// reach.
Planner::Offer offer(std::size_t nameLength, std::size_t window, bool piecesFit, bool countsFit) {
  Planner::Offer o;
  o.nameLength = nameLength;
  o.limit = largestAcceptedDistance(nameLength);
  o.window = window;
  o.piecesFit = piecesFit;
  o.countsFit = countsFit;
  if (countsFit) o.countedGrams = GramCounts::countedGrams(nameLength, o.limit);
  return o;
}

std::uint64_t scanOf(const Planner::Offer& o) {
  return pricing::scanCost(o.window, o.nameLength, static_cast<std::size_t>(o.limit));
}

Planner::BuildCosts builds(std::uint64_t tally, std::uint64_t index, std::uint64_t gramCounts) {
  Planner::BuildCosts b;
  b.tally = tally;
  b.index = index;
  b.gramCounts = gramCounts;
  return b;
}

Planner::GramFigures figures(double meanGrams, std::uint64_t perPossibleGram) {
  Planner::GramFigures f;
  f.meanGrams = meanGrams;
  f.perPossibleGram = perPossibleGram;
  return f;
}

// The most postings of a card name's pieces, limit k, whose lookup costs at
// most cost: the postings it reads priced at PIECE_POSTING_COST each.
std::uint64_t mostPostingsWithin(std::uint64_t cost, std::int64_t k) {
  const std::uint64_t mostRead = cost / PIECE_POSTING_COST;
  std::uint64_t postings = mostRead;
  while (pricing::piecePostingsRead(postings + 1, static_cast<std::size_t>(k)) <= mostRead) ++postings;
  return postings;
}

// The grams per possible gram at which counting a name's grams costs half
// its scan, at one gram position per name: below, counting may pay.
std::uint64_t halfScanPerGram(const Planner::Offer& o) {
  return (scanOf(o) + 2 * o.countedGrams - 1) / (2 * o.countedGrams);
}

// The piece of rank r is read at 2r + 1 positions and 2(k - r) + 1 lengths,
// against 2k^2 + 2k + 1 pairs a piece at every shift within k.
TEST(Pricing, PiecesReadWhatTheirRanksReach) {
  const struct {
    std::size_t k;
    std::uint64_t postings, read;
  } cases[] = {
      {1, 100, 60},       // 3 + 3 pairs of 2 x 5
      {2, 390, 190},      // 5 + 9 + 5 of 3 x 13
      {3, 100, 44},       // 7 + 15 + 15 + 7 of 4 x 25
      {3, 99, 43},        // rounded down
      {4, 2050, 850},     // 9 + 21 + 25 + 21 + 9 of 5 x 41
      {2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("k " + std::to_string(c.k) + ", postings " + std::to_string(c.postings));
    EXPECT_EQ(c.read, pricing::piecePostingsRead(c.postings, c.k));
  }
}

TEST(Planner, ChoosesByCounts) {
  // 12 bytes, limit 3: the pieces at the mean gram's postings are 4 x the
  // grams per possible gram, of which the lookup reads 44 in 100
  // (pricing.h). 100 bytes: the pieces do not fit.
  const Planner::Offer longName = offer(100, 1000, false, true);
  const std::uint64_t edge = halfScanPerGram(longName);
  // The most postings of pieces whose lookup costs what the scan of the
  // window does, counting the postings it reads; a posting read costs less
  // than a scanned name, the more so for longer names.
  const Planner::Offer shortName = offer(12, 1000, true, false);
  const Planner::Offer fortyBytes = offer(40, 1000, true, true);
  const std::uint64_t shortEdge = mostPostingsWithin(scanOf(shortName), shortName.limit);
  const std::uint64_t fortyEdge = mostPostingsWithin(scanOf(fortyBytes), fortyBytes.limit);
  const std::uint64_t perGramEdge = shortEdge / static_cast<std::uint64_t>(shortName.limit + 1);
  ASSERT_GT(shortEdge, shortName.window);
  ASSERT_GT(fortyEdge, 2 * shortName.window);
  const struct {
    const char* what;
    Planner::Offer offer;
    Planner::GramFigures figures;
    std::uint64_t piecePostings;
    Lookup lookup;
    bool wantsCounts;
    bool weighed;
  } cases[] = {
      {"a small window is scanned unweighed", offer(12, SMALL_RANGE, true, true), figures(1, 0), 1, Lookup::SCAN,
       false, false},
      {"pieces costing less than the scan", shortName, figures(1, 0), shortEdge - 1, Lookup::PIECES, false, true},
      {"pieces costing as much as the scan", shortName, figures(1, 0), shortEdge, Lookup::PIECES, false, true},
      {"pieces costing more than the scan", shortName, figures(1, 0), shortEdge + 1, Lookup::SCAN, false, true},
      {"pieces of a long name with twice the window's postings", offer(40, 1000, true, true), figures(1, 0), 2000,
       Lookup::PIECES, false, true},
      {"pieces that lose leave the gram counts to decide", offer(40, 1000, true, true), figures(1, 0), fortyEdge + 1,
       Lookup::SCAN, true, true},
      {"a name the pieces do not fit is not weighed for them", offer(100, 1000, false, true), figures(1, 0), 1,
       Lookup::SCAN, true, false},
      {"nothing fits", offer(100, 1000, false, false), figures(1, 0), 1, Lookup::SCAN, false, false},
      {"pieces costing more than the scan at the mean gram's postings are not weighed", shortName,
       figures(1, perGramEdge + 1), 1, Lookup::SCAN, false, false},
      {"pieces costing the scan at the mean gram's postings are weighed", shortName, figures(1, perGramEdge), 1,
       Lookup::PIECES, false, true},
      {"counting at the mean gram's postings for half the scan is not wanted", longName, figures(1, edge), 1,
       Lookup::SCAN, false, false},
      {"counting at the mean gram's postings for less is wanted", longName, figures(1, edge - 1), 1, Lookup::SCAN,
       true, false},
      {"a gram meets only the postings within the limit of its position", longName,
       figures(2.0 * static_cast<double>(2 * longName.limit + 1), 2 * edge - 2), 1, Lookup::SCAN, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Planner planner(builds(0, 0, 0), c.figures, Planner::Policy());
    bool weighed = false;
    const Plan plan = planner.choose(c.offer, [&] {
      weighed = true;
      return c.piecePostings;
    });
    EXPECT_EQ(c.lookup, plan.lookup);
    EXPECT_EQ(scanOf(c.offer), plan.scanCost);
    EXPECT_EQ(c.wantsCounts, plan.wantsCounts);
    EXPECT_EQ(c.weighed, weighed);
  }
}

// Nothing is weighed until the scans have cost about the tally's build, and
// the index is built once the scans it would spare reach its build cost;
// building at once skips both waits.
TEST(Planner, BuildsOnceTheScansHaveCostAsMuch) {
  const Planner::Offer big = offer(12, 1000, true, false);
  const std::uint64_t scan = scanOf(big);
  const std::uint64_t build = 2 * scan + scan / 2;
  auto onePosting = [] { return std::uint64_t{1}; };
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "by cost");
    Planner::Policy policy;
    policy.buildAtOnce = atOnce;
    Planner planner(builds(build, build, Planner::NEVER), figures(1, 0), policy);
    EXPECT_EQ(atOnce ? Lookup::PIECES : Lookup::SCAN, planner.choose(big, onePosting).lookup);  // 1 scan of 2.5
    EXPECT_EQ(atOnce ? Lookup::PIECES : Lookup::SCAN, planner.choose(big, onePosting).lookup);  // 2
    EXPECT_EQ(Lookup::PIECES, planner.choose(big, onePosting).lookup);                          // 3
    EXPECT_EQ(atOnce, planner.indexPays(build - 1));
    EXPECT_TRUE(planner.indexPays(1));
    EXPECT_TRUE(planner.indexBuilt());
  }
  // Nor do the scans of names whose lookups could not pay at the mean
  // gram's postings count towards the tally: the tally is never built for
  // them. At 200 grams per possible gram the pieces of a 12-byte name meet
  // 800 postings, which cost more than the scan of a window of 300 names.
  Planner planner(builds(build, 0, Planner::NEVER), figures(1, 200), Planner::Policy());
  int weighed = 0;
  auto counted = [&] {
    ++weighed;
    return std::uint64_t{1};
  };
  const Planner::Offer common = offer(12, 300, true, false);
  EXPECT_EQ(Lookup::SCAN, planner.choose(common, counted).lookup);
  EXPECT_EQ(Lookup::SCAN, planner.choose(big, counted).lookup);  // 1 scan of 2.5
  planner.choose(big, counted);                                   // 2
  EXPECT_EQ(0, weighed);
  EXPECT_EQ(Lookup::PIECES, planner.choose(big, counted).lookup);  // 3
  EXPECT_EQ(1, weighed);
  Planner never(builds(0, Planner::NEVER, Planner::NEVER), figures(1, 0), Planner::Policy());
  EXPECT_FALSE(never.indexPays(std::uint64_t{1} << 60));
}

// After WEIGHING_TRIAL misses in a row, as many names skip the weighing; a
// name of another bit length is weighed meanwhile; keepWeighing never skips.
TEST(Planner, WeighingPausesAfterMissesInARow) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep weighing" : "pause");
    Planner::Policy policy;
    policy.keepWeighing = keep;
    Planner planner(builds(0, 0, 0), figures(1, 0), policy);
    std::uint64_t weighings = 0;
    auto losing = [&] {
      ++weighings;
      return std::uint64_t{1} << 40;
    };
    for (std::uint64_t i = 0; i < WEIGHING_TRIAL + 10; ++i) planner.choose(offer(12, 100, true, false), losing);
    EXPECT_EQ(keep ? WEIGHING_TRIAL + 10 : WEIGHING_TRIAL, weighings);
    weighings = 0;
    planner.choose(offer(40, 100, true, false), losing);
    EXPECT_EQ(1u, weighings);
  }
}

// The gram counts: weighed from the tally before they exist, built once the
// scans of the names that wanted them cost as much, then kept for a bit
// length only while counting and verifying what they leave of the window
// cost less than half the scan.
TEST(Planner, GramCountsPayWhileTheyPrune) {
  const Planner::Offer name = offer(100, 300, false, true);
  const std::size_t k = static_cast<std::size_t>(name.limit);
  // At one gram position per name every posting is met: the postings are
  // the cost.
  const std::uint64_t half = scanOf(name) / 2;
  const std::uint64_t build = pricing::scanWork(0, 10, name.nameLength, k);
  Planner planner(builds(0, 0, build), figures(1, 0), Planner::Policy());
  auto cheap = [&] { return half - 1; };
  int counted = 0;
  auto countedPostings = [&] {
    ++counted;
    return half - 1;
  };
  Plan plan{Lookup::SCAN, scanOf(name), true};
  EXPECT_FALSE(planner.countsPay(name, plan, [&] { return half; }, countedPostings));
  EXPECT_FALSE(plan.wantsCounts);  // counting would cost half the scan: not wanted
  plan.wantsCounts = true;
  EXPECT_FALSE(planner.countsPay(name, plan, cheap, countedPostings));
  EXPECT_TRUE(plan.wantsCounts);  // wanted, but their build waits for the scans
  EXPECT_EQ(0, counted);
  ScanCounts scanned;
  scanned.verified = 9;
  planner.noteScan(name, plan, scanned);
  EXPECT_FALSE(planner.countsPay(name, plan, cheap, countedPostings));
  scanned.verified = 1;
  planner.noteScan(name, plan, scanned);
  EXPECT_TRUE(planner.countsPay(name, plan, cheap, countedPostings));
  EXPECT_TRUE(planner.countsBuilt());
  EXPECT_EQ(1, counted);
  // Leaving half of each window: paid while on trial, then no more.
  for (std::uint64_t i = 0; i < costModel::COUNTS_TRIAL; ++i) {
    plan.wantsCounts = true;
    EXPECT_TRUE(planner.countsPay(name, plan, cheap, countedPostings));
    planner.noteCounted(name.nameLength, name.window, name.window / 2);
  }
  plan.wantsCounts = true;
  EXPECT_FALSE(planner.countsPay(name, plan, cheap, countedPostings));
  // Cheaper counting that leaves a hundredth of each window pays on, and
  // stops paying once counting and verifying that reach half the scan.
  Planner pruning(builds(0, 0, 0), figures(1, 0), Planner::Policy());
  const std::uint64_t quarter = scanOf(name) / 4;
  const std::uint64_t leftOver = pricing::verifyCost(name.window / 100, name.nameLength, k);
  for (std::uint64_t i = 0; i <= costModel::COUNTS_TRIAL; ++i) {
    plan.wantsCounts = true;
    EXPECT_TRUE(pruning.countsPay(name, plan, [&] { return quarter; }, [&] { return quarter; }));
    pruning.noteCounted(name.nameLength, name.window, name.window / 100);
  }
  plan.wantsCounts = true;
  EXPECT_FALSE(pruning.countsPay(name, plan, [&] { return quarter; }, [&] { return (scanOf(name) + 1) / 2 - leftOver; }));
  // Names of another bit length have a record of their own.
  const Planner::Offer longer = offer(300, 300, false, true);
  Plan longerPlan{Lookup::SCAN, scanOf(longer), true};
  EXPECT_TRUE(planner.countsPay(longer, longerPlan, cheap, countedPostings));
}

// Signatures are tested on every name while on trial, then while the
// rejections spare at least what the tests cost, which four distances at
// once halve; each bit length keeps its own record.
TEST(Planner, SamplesSignaturesThatRarelyRuleOut) {
  const Planner::Offer name = offer(12, 1000, false, false);
  const std::size_t k = static_cast<std::size_t>(name.limit);
  const Plan plan{Lookup::SCAN, scanOf(name), false};
  for (const bool fourAtOnce : {false, true}) {
    SCOPED_TRACE(fourAtOnce ? "four at once" : "one by one");
    const std::uint64_t saving = pricing::signatureSaving(name.nameLength, k, fourAtOnce);
    const std::uint64_t tests = costModel::SIGNATURE_TRIAL;
    const std::uint64_t paying = (tests * costModel::SIGNATURE_COST + saving - 1) / saving;
    for (const std::uint64_t rejections : {paying, paying - 1}) {
      Planner planner(builds(0, 0, 0), figures(1, 0), Planner::Policy());
      ScanCounts scanned;
      scanned.tests = tests - 1;
      scanned.rejections = 0;
      planner.noteScan(name, plan, scanned);
      EXPECT_TRUE(planner.testsEverySignature(name.nameLength, name.limit, fourAtOnce));  // on trial
      scanned.tests = 1;
      scanned.rejections = rejections;
      planner.noteScan(name, plan, scanned);
      EXPECT_EQ(rejections == paying, planner.testsEverySignature(name.nameLength, name.limit, fourAtOnce));
      EXPECT_TRUE(planner.testsEverySignature(40, largestAcceptedDistance(40), fourAtOnce));
    }
  }
}

}  // namespace

namespace {

using costModel::WALK_GROWTH;
using costModel::WALK_MOST_NAMES;
using costModel::WALK_TRIAL;
using Outcome = WalkPlanner::Outcome;

// What a walk met: tests names tested, all of them verified.
ScanCounts walked(std::uint64_t tests) { return ScanCounts{tests, 0, tests}; }

// Where the walk stands after a run of outcomes, each of a 12-byte card
// name whose walk tested ten names.
TEST(WalkPlanner, GrowsWhileAnswersComeFromTheNextStretchAndEndsOnMisses) {
  const std::size_t start = 16;
  const std::size_t half = WALK_TRIAL / 2;
  const std::uint64_t oneAndAHalfWalks = 3 * pricing::scanWork(10, 10, 12, 3) / (2 * costModel::INDEX_BUILD_COST);
  const std::size_t many = 1 << 20;
  const std::uint64_t big = 1 << 24;
  const struct {
    const char* what;
    std::size_t names;
    std::uint64_t listBytes;
    std::size_t firstReach;
    std::vector<std::pair<Outcome, std::size_t>> runs;  // outcome, how many times
    bool walking;
    std::size_t reach;
  } cases[] = {
      {"answers within reach keep it as it is", many, big, start, {{Outcome::WITHIN_REACH, 10000}}, true, start},
      {"an answer from the next stretch grows it", many, big, start, {{Outcome::NEXT_STRETCH, 1}}, true,
       start * WALK_GROWTH},
      {"growth stops at the most names it walks", many, big, start, {{Outcome::NEXT_STRETCH, 10}}, true,
       WALK_MOST_NAMES},
      {"growth stops at the end of the list", 300, big, start, {{Outcome::NEXT_STRETCH, 10}}, true, 300},
      {"a trial goes on while it can still be half answered", many, big, start, {{Outcome::BEYOND, half}}, true,
       start},
      {"a trial ends once it can no longer be half answered", many, big, start, {{Outcome::BEYOND, half + 1}},
       false, start},
      {"a trial half answered goes on", many, big, start, {{Outcome::BEYOND, half}, {Outcome::WITHIN_REACH, half}},
       true, start},
      {"answers from the next stretch count", many, big, start,
       {{Outcome::BEYOND, half}, {Outcome::NEXT_STRETCH, half}}, true, WALK_MOST_NAMES},
      {"a trial one answer short of half ends it", many, big, start,
       {{Outcome::BEYOND, half + 1}, {Outcome::WITHIN_REACH, half - 1}}, false, start},
      {"answers of an earlier trial do not carry over", many, big, start,
       {{Outcome::WITHIN_REACH, WALK_TRIAL}, {Outcome::BEYOND, WALK_TRIAL}}, false, start},
      // A walk in vain costs two thirds of this list's index: the second
      // such walk, however far after the first, ends it.
      {"walks in vain that would have paid for the index end it", many, oneAndAHalfWalks, start,
       {{Outcome::BEYOND, 1}, {Outcome::WITHIN_REACH, 1}, {Outcome::BEYOND, 1}}, false, start},
      {"a reach within the first names walks nothing", many, big, costModel::FIRST_NAMES, {}, false,
       costModel::FIRST_NAMES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WalkPlanner walk(c.names, c.listBytes, c.firstReach, true);
    for (const auto& [outcome, times] : c.runs) {
      for (std::size_t i = 0; i < times; ++i) walk.note(outcome, walked(10), 12, 3);
    }
    EXPECT_EQ(c.walking, walk.walking());
    EXPECT_EQ(c.reach, walk.reach());
  }
  EXPECT_FALSE(WalkPlanner(many, big, start, false).walking());
}

// An answer spares a lookup, which costs about the walk of the first reach:
// what a walk spent past it counts towards the index as a miss's walk does.
TEST(WalkPlanner, AnswersFoundPastTheFirstReachSpendThePartPastIt) {
  const std::size_t start = 16;
  const std::uint64_t work = pricing::scanWork(4 * start, 4 * start, 12, 3);
  const std::uint64_t pastReach = work - work / 4;
  // This list's index costs what two and a half such walks spend past the
  // first reach.
  const std::uint64_t listBytes = 5 * pastReach / (2 * costModel::INDEX_BUILD_COST);
  WalkPlanner far(1 << 20, listBytes, start, true);
  for (int i = 0; i < 2; ++i) far.note(Outcome::WITHIN_REACH, walked(4 * start), 12, 3);
  EXPECT_TRUE(far.walking());
  far.note(Outcome::WITHIN_REACH, walked(4 * start), 12, 3);
  EXPECT_FALSE(far.walking());
  WalkPlanner near(1 << 20, listBytes, start, true);
  for (int i = 0; i < 10000; ++i) near.note(Outcome::WITHIN_REACH, walked(start), 12, 3);
  EXPECT_TRUE(near.walking());
}

}  // namespace
