#include "planner.h"

#include <algorithm>

Planner::BuildCosts Planner::buildCosts(std::uint64_t bytes, std::uint64_t heldBytes, std::uint64_t postings,
                                        std::uint64_t grams) {
  using namespace costModel;
  BuildCosts costs;
  // A pass over the bytes, a hash and a count each.
  costs.tally = bytes * TALLY_BUILD_COST;
  // Postings and grams are counted in 32 bits; beyond, names are only ever
  // scanned.
  if (postings < NO_NAME) costs.index = postings * INDEX_BUILD_COST;
  const std::uint64_t perGram = heldBytes <= CACHED_NAME_BYTES ? GRAM_COUNTS_BUILD_COST : GRAM_COUNTS_UNCACHED_BUILD_COST;
  if (grams < NO_NAME) costs.gramCounts = grams * perGram;
  return costs;
}

Planner::Planner(BuildCosts buildCosts, GramFigures figures, Policy choices)
    : builds(buildCosts), gramFigures(figures), policy(choices) {}

bool Planner::Weighing::due(bool always) {
  if (always || skips == 0) return true;
  --skips;
  return false;
}

void Planner::Weighing::note(bool chosen) {
  misses = chosen ? 0 : misses + 1;
  if (misses >= costModel::WEIGHING_TRIAL) skips = misses;
}

bool Planner::tallyPays(std::uint64_t scanCost) {
  if (tally) return true;
  scannedForTally += scanCost;
  if (scannedForTally < builds.tally && !policy.buildAtOnce) return false;
  tally = true;
  return true;
}

// The index is built once the scans it would spare, those of the names asked
// so far and of this batch, cost about as much as building it.
bool Planner::indexPays(std::uint64_t spared) {
  if (index) return true;
  if (spared == 0) return false;
  scannedForIndex += spared;
  if (scannedForIndex < builds.index && !policy.buildAtOnce) return false;
  index = true;
  return true;
}

bool Planner::testsEverySignature(std::size_t nameLength, std::int64_t limit, bool fourAtOnce) const {
  const SignatureRecord& record = signatureRecord[costModel::bitLength(nameLength)];
  const std::uint64_t saving = pricing::signatureSaving(nameLength, static_cast<std::size_t>(limit), fourAtOnce);
  return record.tests < costModel::SIGNATURE_TRIAL || record.rejections * saving >= record.tests * costModel::SIGNATURE_COST;
}

// A scan often ends early, at a name that passes, so only what it actually
// examined counts towards the gram counts' build.
void Planner::noteScan(const Offer& offer, const Plan& plan, const ScanCounts& counts) {
  SignatureRecord& record = signatureRecord[costModel::bitLength(offer.nameLength)];
  record.tests += counts.tests;
  record.rejections += counts.rejections;
  if (plan.wantsCounts && !gramCounts) {
    scannedForGramCounts +=
        pricing::scanWork(counts.tests, counts.verified, offer.nameLength, static_cast<std::size_t>(offer.limit));
  }
}

void Planner::noteCounted(std::size_t nameLength, std::size_t window, std::size_t candidates) {
  CountsRecord& record = countsRecord[costModel::bitLength(nameLength)];
  ++record.queries;
  record.window += window;
  record.candidates += candidates;
}

WalkPlanner::WalkPlanner(std::size_t nameCount, std::uint64_t listBytes, std::size_t firstReach, bool walking)
    : names(nameCount),
      inVainLimit(pricing::indexBuildEstimate(listBytes)),
      on(walking && firstReach > costModel::FIRST_NAMES && nameCount > costModel::FIRST_NAMES),
      firstWalkReach(firstReach),
      walkReach(firstReach) {}

std::size_t WalkPlanner::nextReach() const {
  if (walkReach >= names || walkReach >= costModel::WALK_MOST_NAMES) return walkReach;
  return std::min({walkReach * costModel::WALK_GROWTH, costModel::WALK_MOST_NAMES, names});
}

void WalkPlanner::note(Outcome outcome, const ScanCounts& walked, std::size_t nameLength, std::int64_t limit) {
  ++asked;
  if (outcome == Outcome::NEXT_STRETCH) walkReach = nextReach();
  const std::uint64_t work =
      pricing::scanWork(walked.tests, walked.verified, nameLength, static_cast<std::size_t>(limit));
  if (outcome == Outcome::BEYOND) {
    inVain += work;
  } else {
    ++answered;
    // An answer spares a lookup, taken to cost about the walk of the first
    // reach; what a walk spent past that to find its answer is spent in
    // vain too, or a short list whose answers lie all over it would be
    // walked whole for every card name.
    if (walked.tests > firstWalkReach) inVain += work - work * firstWalkReach / walked.tests;
  }
  if (inVain >= inVainLimit) on = false;
  // A trial ends the walk as soon as the names left in it could no longer
  // bring its answers up to the share: the end of the trial would.
  const std::uint64_t answerable = answered + (costModel::WALK_TRIAL - asked);
  if (answerable * costModel::WALK_ANSWER_SHARE < costModel::WALK_TRIAL) on = false;
  if (asked == costModel::WALK_TRIAL) asked = answered = 0;
}
