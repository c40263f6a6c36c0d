// The planner: which lookup serves a card name, chosen by cost (costModel.h),
// and when each index is worth building. It decides from numbers only (a
// name's length, its window, what its scan and its lookups would cost) and
// keeps what it learns as it goes: what the scans would have spared the
// indexes, where weighing a lookup keeps failing, what the gram counts
// achieved. The lookups themselves never compute a cost. Every choice gives
// the same answers; only the time differs.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "costModel.h"
#include "query.h"

class Planner {
 public:
  // What tests and fuzzers may set to take every lookup on small lists; the
  // tool uses the defaults.
  struct Policy {
    // Build the tally and both indexes at the first name that could use
    // them, instead of once the scans have cost about as much.
    bool buildAtOnce = false;
    // Weigh the lookups for every name, never pausing after misses.
    bool keepWeighing = false;
  };

  // What building each structure costs; NEVER for one too large to build.
  static constexpr std::uint64_t NEVER = std::numeric_limits<std::uint64_t>::max();
  struct BuildCosts {
    std::uint64_t tally = NEVER;
    std::uint64_t index = NEVER;
    std::uint64_t gramCounts = NEVER;
  };
  // From the list's bytes, what its names take in memory (heldBytes), piece
  // index postings and grams.
  static BuildCosts buildCosts(std::uint64_t bytes, std::uint64_t heldBytes, std::uint64_t postings,
                               std::uint64_t grams);

  Planner(BuildCosts buildCosts, Policy choices);

  // What the planner is told of a card name.
  struct Offer {
    std::size_t nameLength = 0;
    // Names within reach of its length, and what scanning them costs.
    std::size_t window = 0;
    std::uint64_t scanCost = 0;
    // Whether the piece index and the gram counts can serve it at all.
    bool piecesFit = false;
    bool countsFit = false;
    // What the pieces' postings and counting the grams come to where every
    // gram is in as many names as the mean gram (0 where nothing is known):
    // where they exceed what pays, the lookup is not weighed.
    std::uint64_t meanPiecePostings = 0;
    std::uint64_t meanCountCost = 0;
  };

  // SCAN or PIECES for the offer. pieceCost() returns the postings of the
  // pieces chosen for the name; it is called only when the pieces are
  // weighed, which is never before the scans have cost about the tally's
  // build. wantsCounts tells, for a SCAN, whether the gram counts could
  // serve it (see countsPay).
  template <typename PieceCost>
  Lookup choose(const Offer& offer, PieceCost&& pieceCost, bool& wantsCounts);

  // Whether to build the piece index now, for a batch of names that chose
  // PIECES and whose scans would cost spared: once it is built, or the
  // scans spared so far reach its build cost. Otherwise they are scanned.
  bool indexPays(std::uint64_t spared);
  bool indexBuilt() const { return index; }

  // Whether a name that chose SCAN takes the gram counts instead, decided at
  // its turn as their build waits for the scans before it. estimated()
  // prices counting from the tally, before the counts exist; countCost()
  // prices it from the counts, and is called only once the counts are due,
  // so it may build them. wantsCounts may turn false.
  template <typename Estimated, typename CountCost>
  bool countsPay(const Offer& offer, bool& wantsCounts, Estimated&& estimated, CountCost&& countCost);
  bool countsBuilt() const { return gramCounts; }
  // What a scan of a name that wanted the counts examined, counted towards
  // their build.
  void noteScanned(std::uint64_t work);
  // What the gram counts left of a window for a card name.
  void noteCounted(std::size_t nameLength, std::size_t window, std::size_t candidates);

 private:
  // Weighing a lookup for a card name costs a few distances. Where it has
  // chosen nothing for card names of a bit length WEIGHING_TRIAL times in a
  // row, the next ones skip it, as many as there were misses, so a lookup
  // that never pays is weighed for few names and one that starts to pay is
  // found again.
  class Weighing {
   public:
    bool due(bool always);
    void note(bool chosen);

   private:
    std::uint64_t misses = 0;
    std::uint64_t skips = 0;
  };
  struct CountsRecord {
    std::uint64_t queries = 0;
    std::uint64_t window = 0;
    std::uint64_t candidates = 0;
  };
  bool tallyPays(std::uint64_t scanCost);

  BuildCosts builds;
  Policy policy;
  bool tally = false;
  bool index = false;
  bool gramCounts = false;
  // What the scans so far would have spared, towards each build.
  std::uint64_t scannedForTally = 0;
  std::uint64_t scannedForIndex = 0;
  std::uint64_t scannedForGramCounts = 0;
  std::array<Weighing, costModel::BIT_LENGTHS> pieceWeighing{};
  std::array<Weighing, costModel::BIT_LENGTHS> countWeighing{};
  std::array<CountsRecord, costModel::BIT_LENGTHS> countsRecord{};
};

// A name is looked up by whatever rules out the names in reach of its length
// most cheaply, measured on made-up text of 10 to 1,000 bytes:
// - a window of a few names is scanned;
// - every lookup is weighed by the tally of grams, built once the scans it
//   could spare would have cost about as much: a small job is only scanned;
//   a lookup that could not pay were its grams as common as the mean gram
//   is not weighed at all;
// - the pigeonhole pieces (referenceIndex.h), for names of up to 64 bytes,
//   while their postings are at most the names in reach: for short names
//   they leave a handful of candidates, but where most names share the
//   pieces, looking them up and sorting the candidates costs more than the
//   scan they would spare;
// - else the gram counts, if they fit (countsPay decides);
// - else a scan, which ends at the first name that passes.
template <typename PieceCost>
Lookup Planner::choose(const Offer& offer, PieceCost&& pieceCost, bool& wantsCounts) {
  wantsCounts = false;
  // Over a few letters every gram is in a good share of the names, and
  // neither lookup can pay (alphabet-2, acgt): those names are scanned
  // unweighed, and their scans do not count towards the tally.
  const bool piecesMayPay = offer.piecesFit && offer.meanPiecePostings <= offer.window;
  const bool countsMayPay = offer.countsFit && costModel::COUNTS_SPEEDUP * offer.meanCountCost < offer.scanCost;
  if (offer.window <= costModel::SMALL_RANGE || !(piecesMayPay || countsMayPay) || !tallyPays(offer.scanCost)) {
    return Lookup::SCAN;
  }
  Weighing& weighing = pieceWeighing[costModel::bitLength(offer.nameLength)];
  if (piecesMayPay && weighing.due(policy.keepWeighing)) {
    const bool chosen = pieceCost() <= offer.window;
    weighing.note(chosen);
    if (chosen) return Lookup::PIECES;
  }
  wantsCounts = countsMayPay;
  return Lookup::SCAN;
}

// Counting is taken where it costs less than half the scan and, judged on
// the names of the bit length so far, leaves at most a third of the window
// (at 100 to 300 bytes it leaves under 1%; at 1,000 bytes nearly all, and
// such names go back to scans).
template <typename Estimated, typename CountCost>
bool Planner::countsPay(const Offer& offer, bool& wantsCounts, Estimated&& estimated, CountCost&& countCost) {
  using namespace costModel;
  const std::size_t bits = bitLength(offer.nameLength);
  // Before the gram counts exist, only names whose counting promises to pay
  // help towards building them.
  if (wantsCounts && !gramCounts) {
    Weighing& weighing = countWeighing[bits];
    if (weighing.due(policy.keepWeighing)) {
      wantsCounts = COUNTS_SPEEDUP * estimated() < offer.scanCost;
      weighing.note(wantsCounts);
    } else {
      wantsCounts = false;
    }
  }
  if (!wantsCounts) return false;
  if (!gramCounts) {
    if (scannedForGramCounts < builds.gramCounts && !(policy.buildAtOnce && builds.gramCounts != NEVER)) return false;
    gramCounts = true;
  }
  const CountsRecord& record = countsRecord[bits];
  const bool pruning = record.queries < COUNTS_TRIAL || record.candidates * COUNTS_SHARE <= record.window;
  return pruning && COUNTS_SPEEDUP * countCost() < offer.scanCost;
}
