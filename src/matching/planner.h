// The planner: which lookup serves a card name, and when each index is worth
// building. It is told counts only (a name's length, limit and window, which
// lookups fit it, the postings of its pieces and grams, what a scan tested
// and verified) and prices them itself, with pricing.h and the constants of
// costModel.h; the lookups never compute a cost. It keeps what it learns as
// it goes: what the scans would have spared the indexes, where weighing a
// lookup keeps failing, how often signatures rule names out, what the gram
// counts achieved. Every choice gives the same answers; only the time
// differs.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "costModel.h"
#include "pricing.h"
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

  // What the list's grams are like, for pricing the gram counts: grams per
  // name that has any (GramCounts::meanGrams), and the grams over the 3-byte
  // grams the bytes the names use can make (ReferenceTables::
  // gramsPerPossibleGram), 0 where the names use many bytes.
  struct GramFigures {
    double meanGrams = 1.0;
    std::uint64_t perPossibleGram = 0;
  };

  Planner(BuildCosts buildCosts, GramFigures gramFigures, Policy choices);

  // What the planner is told of a card name: counts only.
  struct Offer {
    std::size_t nameLength = 0;
    std::int64_t limit = 0;
    // Names within reach of its length.
    std::size_t window = 0;
    // Whether the piece index and the gram counts can serve it at all, and
    // how many of its grams counting would count (0 where they cannot).
    bool piecesFit = false;
    bool countsFit = false;
    std::uint64_t countedGrams = 0;
  };

  // SCAN or PIECES for the offer, with the price of its scan.
  // piecePostings() chooses the pieces of the name and returns their
  // postings; it is called only when the pieces are weighed, which is never
  // before the scans have cost about the tally's build. For a SCAN,
  // wantsCounts tells whether the gram counts could serve it (see
  // countsPay).
  template <typename PiecePostings>
  Plan choose(const Offer& offer, PiecePostings&& piecePostings);
  // A SCAN with the price of its scan, weighing nothing: the plan of a route
  // that forces its lookup.
  static Plan scanPlan(const Offer& offer) {
    Plan plan;
    plan.lookup = Lookup::SCAN;
    plan.scanCost = pricing::scanCost(offer.window, offer.nameLength, static_cast<std::size_t>(offer.limit));
    return plan;
  }

  // Whether to build the piece index now, for a batch of names that chose
  // PIECES and whose scans would cost spared: once it is built, or the
  // scans spared so far reach its build cost. Otherwise they are scanned.
  bool indexPays(std::uint64_t spared);
  bool indexBuilt() const { return index; }

  // Whether a name that chose SCAN takes the gram counts instead, decided at
  // its turn as their build waits for the scans before it. talliedPostings()
  // returns the postings counting would meet by the tally, before the counts
  // exist; countedPostings() those by the counts, and is called only once
  // the counts are due, so it may build them. plan.wantsCounts may turn
  // false.
  template <typename TalliedPostings, typename CountedPostings>
  bool countsPay(const Offer& offer, Plan& plan, TalliedPostings&& talliedPostings,
                 CountedPostings&& countedPostings);
  bool countsBuilt() const { return gramCounts; }

  // Whether a scan of a card name of nameLength bytes, limit, tests the
  // signature of every name it meets, or of one in SIGNATURE_SAMPLE;
  // fourAtOnce where the distances are computed four at a time.
  bool testsEverySignature(std::size_t nameLength, std::int64_t limit, bool fourAtOnce) const;
  // What a scan for the offer's name tested and verified; what it examined
  // counts towards the gram counts' build when the plan wanted them.
  void noteScan(const Offer& offer, const Plan& plan, const ScanCounts& counts);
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
  struct SignatureRecord {
    std::uint64_t tests = 0;
    std::uint64_t rejections = 0;
  };
  bool tallyPays(std::uint64_t scanCost);

  BuildCosts builds;
  GramFigures gramFigures;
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
  std::array<SignatureRecord, costModel::BIT_LENGTHS> signatureRecord{};
};

// The planner's part that runs before any table of the whole list: whether
// a card name the first names leave open walks on from the top, and how
// far. The walk covers the names up to its reach; a name it misses also
// walks the next stretch, WALK_GROWTH times as far, and the reach grows to
// it when the name passes there: answers keep coming from there. The walk
// ends for good once it answered fewer than one in WALK_ANSWER_SHARE of a
// trial of WALK_TRIAL names, or once what it walked in vain would have paid
// for the piece index: the walks of the names it missed, and of those it
// answered the part past the first reach. Every choice gives the same
// answers; only the time differs.
class WalkPlanner {
 public:
  // Where a card name the walk was asked about passed.
  enum class Outcome { WITHIN_REACH, NEXT_STRETCH, BEYOND };

  // For a list of nameCount names of listBytes bytes in all; firstReach is
  // the reach at first, and no walk at all unless walking and firstReach
  // goes past the first names.
  WalkPlanner(std::size_t nameCount, std::uint64_t listBytes, std::size_t firstReach, bool walking);

  bool walking() const { return on; }
  // The names [0, reach()) are walked for every card name.
  std::size_t reach() const { return walkReach; }
  // Where the next stretch a miss walks ends; reach() where there is none.
  std::size_t nextReach() const;
  // What the walk of a card name of nameLength bytes, limit, met and where
  // it passed.
  void note(Outcome outcome, const ScanCounts& walked, std::size_t nameLength, std::int64_t limit);

 private:
  std::size_t names;
  // What the walks may spend in vain: about the piece index's build.
  std::uint64_t inVainLimit;
  bool on;
  std::size_t firstWalkReach;
  std::size_t walkReach;
  // Names asked and answered in the trial under way.
  std::uint64_t asked = 0;
  std::uint64_t answered = 0;
  std::uint64_t inVain = 0;
};

// A name is looked up by whatever rules out the names in reach of its length
// most cheaply, as timed on made-up text of 10 to 1,000 bytes:
// - a window of a few names is scanned;
// - every lookup is weighed by the tally of grams, built once the scans it
//   could spare would have cost about as much: a small job is only scanned;
//   a lookup that could not pay were its grams as common as the mean gram
//   is not weighed at all;
// - the pigeonhole pieces (referenceIndex.h), for names of up to 64 bytes,
//   while the postings they read cost at most the scan (pricing.h: each
//   piece is read only as far as its rank lets it move): for short names
//   they leave a handful of candidates, but where most names share the
//   pieces, looking them up and sorting the candidates costs more than the
//   scan they would spare;
// - else the gram counts, if they fit (countsPay decides);
// - else a scan, which ends at the first name that passes.
template <typename PiecePostings>
Plan Planner::choose(const Offer& offer, PiecePostings&& piecePostings) {
  const std::size_t n = offer.nameLength;
  const std::size_t k = static_cast<std::size_t>(offer.limit);
  Plan plan = scanPlan(offer);
  if (offer.window <= costModel::SMALL_RANGE) return plan;
  // Were every gram in as many names as the mean gram: only lists of a few
  // distinct bytes have a mean gram in many names, and over a few letters
  // neither lookup can pay (alphabet-2, acgt). Those names are scanned
  // unweighed, and their scans do not count towards the tally.
  const std::uint64_t perGram = gramFigures.perPossibleGram;
  const bool piecesMayPay =
      offer.piecesFit && pricing::pieceCost(pricing::piecePostingsRead((k + 1) * perGram, k)) <= plan.scanCost;
  const bool countsMayPay =
      offer.countsFit && costModel::COUNTS_SPEEDUP * pricing::countCost(offer.countedGrams * perGram, offer.limit,
                                                                        gramFigures.meanGrams) < plan.scanCost;
  if (!(piecesMayPay || countsMayPay) || !tallyPays(plan.scanCost)) return plan;
  Weighing& weighing = pieceWeighing[costModel::bitLength(n)];
  if (piecesMayPay && weighing.due(policy.keepWeighing)) {
    const bool chosen = pricing::pieceCost(pricing::piecePostingsRead(piecePostings(), k)) <= plan.scanCost;
    weighing.note(chosen);
    if (chosen) {
      plan.lookup = Lookup::PIECES;
      return plan;
    }
  }
  plan.wantsCounts = countsMayPay;
  return plan;
}

// Counting is taken where it and verifying what it leaves cost less than
// half the scan; what it leaves is judged on the names of the bit length so
// far, as a share of the window, once they are COUNTS_TRIAL (bench/README.md
// tells how much it leaves on the sweep's lengths).
template <typename TalliedPostings, typename CountedPostings>
bool Planner::countsPay(const Offer& offer, Plan& plan, TalliedPostings&& talliedPostings,
                        CountedPostings&& countedPostings) {
  using namespace costModel;
  const std::size_t bits = bitLength(offer.nameLength);
  // Before the gram counts exist, only names whose counting promises to pay
  // help towards building them.
  if (plan.wantsCounts && !gramCounts) {
    Weighing& weighing = countWeighing[bits];
    if (weighing.due(policy.keepWeighing)) {
      plan.wantsCounts =
          COUNTS_SPEEDUP * pricing::countCost(talliedPostings(), offer.limit, gramFigures.meanGrams) < plan.scanCost;
      weighing.note(plan.wantsCounts);
    } else {
      plan.wantsCounts = false;
    }
  }
  if (!plan.wantsCounts) return false;
  if (!gramCounts) {
    if (scannedForGramCounts < builds.gramCounts && !(policy.buildAtOnce && builds.gramCounts != NEVER)) return false;
    gramCounts = true;
  }
  const CountsRecord& record = countsRecord[bits];
  const std::uint64_t verifying =
      record.queries < COUNTS_TRIAL || record.window == 0
          ? 0
          : pricing::verifyCost(record.candidates * offer.window / record.window, offer.nameLength,
                                static_cast<std::size_t>(offer.limit));
  return COUNTS_SPEEDUP *
             (pricing::countCost(countedPostings(), offer.limit, gramFigures.meanGrams) + verifying) <
         plan.scanCost;
}
