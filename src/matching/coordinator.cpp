#include "coordinator.h"

#include <algorithm>

#include "acceptance.h"
#include "boundedDistance.h"
#include "gramCounts.h"
#include "grams.h"
#include "referenceIndex.h"

Coordinator::Coordinator(const NameList& referenceNames, float maxShare, const MatcherOptions& choices)
    : names(referenceNames),
      tolerance(maxShare),
      options(choices),
      fourAtOnce(choices.wideSteps && LevenshteinPattern::wideStepsSupported()),
      firstNames(referenceNames, costModel::FIRST_NAMES),
      walkPlanner(referenceNames.size(), referenceNames.byteCount(), choices.walkReach,
                  choices.force == Lookup::NONE && !choices.planner.buildAtOnce),
      patterns(referenceNames, costModel::FIRST_NAMES, choices.wideSteps),
      pieceLookup(choices.wideSteps, choices.spanPostingsPerGroup, choices.piecesBatch, choices.growingBatchIndexBytes) {}

std::int64_t Coordinator::firstPassing(std::string_view cardName) {
  return firstPassingEach(std::vector<std::string_view>{cardName})[0];
}

// Each card name goes to the first names and the walk from the top, and
// those they leave open are routed and answered by their lookups in order,
// the piece lookups a batch at a time.
std::vector<std::int64_t> Coordinator::firstPassingEach(const std::vector<std::string_view>& cardNames) {
  patterns.forget();
  if (names.size() >= NO_NAME) return walkPlainly(cardNames);
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  // The names the first names leave open, and where each is in cardNames.
  std::vector<Query> queries;
  std::vector<std::size_t> asked;
  pieceLookup.clearChoices();
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
    std::uint32_t tried = 0;
    if (asksFirstNames()) {
      const bool settled = firstNames.settle(cardNames[i], limit, patterns, answers[i]);
      noteFirstNames(settled);
      if (settled) {
        ++lookupsTaken.firstNames;
        continue;
      }
      tried = static_cast<std::uint32_t>(firstNames.count());
    }
    if (walkFromTop(cardNames[i], limit, answers[i], tried)) {
      ++lookupsTaken.walks;
      continue;
    }
    buildTables();
    queries.push_back(makeQuery(static_cast<std::uint32_t>(queries.size()), cardNames[i], tried));
    asked.push_back(i);
  }
  buildIndexOrScan(queries);
  std::vector<std::int64_t> found(queries.size(), -1);
  for (std::size_t q = 0; q < queries.size(); ++q) {
    Query& query = queries[q];
    switch (query.plan.lookup) {
      case Lookup::NONE:
        break;
      case Lookup::SCAN:
        found[q] = query.limit == 0 ? firstCopy(query) : scanOrCount(query);
        break;
      case Lookup::COUNTS:
        found[q] = answerByCounts(query);
        break;
      case Lookup::PIECES:
        ++lookupsTaken.pieces;
        if (pieceLookup.add(static_cast<std::uint32_t>(q), query)) {
          answerPieceBatch(queries, found);
        }
        break;
    }
  }
  answerPieceBatch(queries, found);
  for (std::size_t q = 0; q < queries.size(); ++q) answers[asked[q]] = found[q];
  return answers;
}

// Whether to ask the first names about the next card name. Until the piece
// index is built and the walk from the top is over they are always asked;
// from then on they are on trial: asked while they answer enough of the
// names asked since, and once a trial's worth did not, no more. The lookups
// then start from the top of the list.
bool Coordinator::asksFirstNames() {
  // A trial of no names ends as it begins, whatever the first names answer.
  if (firstNamesPay && firstNamesOnTrial() && firstNamesAsked >= options.firstNamesTrial &&
      (options.firstNamesTrial == 0 || firstNamesAnswered * costModel::FIRST_NAMES_LEAST_SHARE < firstNamesAsked)) {
    firstNamesPay = false;
  }
  return firstNamesPay;
}

bool Coordinator::firstNamesOnTrial() const { return pieceLookup.built() && !walkPlanner.walking(); }

void Coordinator::noteFirstNames(bool answered) {
  if (!firstNamesOnTrial()) return;
  ++firstNamesAsked;
  firstNamesAnswered += answered;
}

void Coordinator::answerPieceBatch(const std::vector<Query>& queries, std::vector<std::int64_t>& found) {
  // No tables, no batch: every name so far was settled by the first names.
  if (!tables) return;
  const std::size_t parts = pieceLookup.answerBatch(queries, *tables, patterns, found);
  if (parts > 0) ++lookupsTaken.pieceBatches;
  if (parts > 1) ++lookupsTaken.splitPieceBatches;
}

// Positions are kept in 32 bits; a longer list is walked plainly.
std::vector<std::int64_t> Coordinator::walkPlainly(const std::vector<std::string_view>& cardNames) const {
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
    for (std::size_t id = 0; id < names.size() && answers[i] < 0; ++id) {
      if (boundedLevenshteinDistance(cardNames[i], names[id], limit) <= limit) answers[i] = std::int64_t(id);
    }
  }
  return answers;
}

// Whether the walk from the top settles cardName, the first names having
// left it open: answer is then its answer. Otherwise tried is set to where
// the walk ended, and left as it is once the walk is over.
bool Coordinator::walkFromTop(std::string_view cardName, std::int64_t limit, std::int64_t& answer,
                              std::uint32_t& tried) {
  if (!walkPlanner.walking()) return false;
  const std::size_t reach = walkPlanner.reach();
  std::uint32_t passing = firstNames.walk(cardName, limit, patterns, firstNames.count(), reach);
  ScanCounts walked = firstNames.lastCounts();
  std::size_t end = reach;
  // A name missed by a walk of the whole list was walked in vain too.
  WalkPlanner::Outcome outcome =
      passing == NO_NAME ? WalkPlanner::Outcome::BEYOND : WalkPlanner::Outcome::WITHIN_REACH;
  if (passing == NO_NAME && reach < names.size()) {
    end = walkPlanner.nextReach();
    passing = firstNames.walk(cardName, limit, patterns, reach, end);
    walked.tests += firstNames.lastCounts().tests;
    walked.rejections += firstNames.lastCounts().rejections;
    walked.verified += firstNames.lastCounts().verified;
    outcome = passing != NO_NAME ? WalkPlanner::Outcome::NEXT_STRETCH : WalkPlanner::Outcome::BEYOND;
  }
  walkPlanner.note(outcome, walked, cardName.size(), limit);
  answer = passing == NO_NAME ? -1 : std::int64_t{passing};
  if (passing != NO_NAME || end >= names.size()) return true;
  tried = static_cast<std::uint32_t>(end);
  return false;
}

// The tables of the whole list and the planner that prices lookups on them,
// built for the first card name the first names and the walk leave open.
void Coordinator::buildTables() {
  if (tables) return;
  tables = std::make_unique<ReferenceTables>(names, tolerance);
  Planner::GramFigures gramFigures;
  gramFigures.meanGrams = tables->meanGrams();
  gramFigures.perPossibleGram = tables->gramsPerPossibleGram();
  planner = std::make_unique<Planner>(Planner::buildCosts(tables->totalBytes(), tables->heldBytes(),
                                                          tables->postingCount(), tables->gramCount()),
                                      gramFigures, options.planner);
}

Query Coordinator::makeQuery(std::uint32_t q, std::string_view cardName, std::uint32_t tried) {
  Query query;
  query.name = cardName;
  query.limit = largestAcceptedDistance(cardName.size(), tolerance);
  query.signature = tables->signatureOf(cardName);
  query.tried = tried;
  if (query.limit < 0) return query;
  query.window = tables->inReach(cardName.size(), static_cast<std::size_t>(query.limit)).window;
  const Planner::Offer offer = offerOf(query);
  std::uint64_t piecePostings = 0;
  if (options.force == Lookup::NONE) {
    query.plan = planner->choose(offer, [&] { return piecePostings = choosePieces(query); });
  } else {
    query.plan = Planner::scanPlan(offer);
    if (options.force == Lookup::PIECES && offer.piecesFit) {
      piecePostings = choosePieces(query);
      pieceLookup.build(*tables);
      query.plan.lookup = Lookup::PIECES;
    } else if (options.force == Lookup::COUNTS && offer.countsFit) {
      countsLookup.build(names);
      query.plan.lookup = Lookup::COUNTS;
    }
  }
  if (query.plan.lookup == Lookup::PIECES) pieceLookup.keep(q, tally->pieces(), piecePostings);
  return query;
}

// What the planner is told of a query: counts only.
Planner::Offer Coordinator::offerOf(const Query& query) const {
  Planner::Offer offer;
  offer.nameLength = query.name.size();
  offer.limit = query.limit;
  offer.window = query.window;
  offer.piecesFit = piecesFit(query);
  offer.countsFit = countsFit(query);
  if (offer.countsFit) offer.countedGrams = GramCounts::countedGrams(query.name.size(), query.limit);
  return offer;
}

// The piece index holds names of up to 64 bytes, and a card name needs k + 1
// disjoint grams of 3 bytes, or, where names are short enough for them, one
// or two of them of 2 bytes at the name's ends.
bool Coordinator::piecesFit(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const std::size_t pieceCount = k + 1;
  return k >= 1 && n + k <= ReferenceIndex::MAX_NAME_LENGTH &&
         (3 * pieceCount <= n || (grams::fitWithEnds(n, pieceCount) && n + k <= tables->bigramNameLength())) &&
         tables->postingCount() < NO_NAME;
}

bool Coordinator::countsFit(const Query& query) const {
  return GramCounts::leastShared(query.name.size(), query.limit) >= 1 &&
         query.name.size() + static_cast<std::size_t>(query.limit) <= GramCounts::MAX_NAME_LENGTH &&
         tables->gramCount() < NO_NAME;
}

// Built for the first name the planner weighs a lookup for.
PieceChoice& Coordinator::gramTally() {
  if (!tally) tally = std::make_unique<PieceChoice>(names, tables->bigramNameLength());
  return *tally;
}

// Chooses the pieces of the query's name with the fewest postings; returns
// their postings.
std::uint64_t Coordinator::choosePieces(const Query& query) {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  return gramTally().choose(query.name, k + 1, n + k <= tables->bigramNameLength());
}

// The names that chose the pieces are scanned until the planner finds the
// index worth building.
void Coordinator::buildIndexOrScan(std::vector<Query>& queries) {
  if (pieceLookup.built()) return;
  std::uint64_t spared = 0;
  for (const Query& query : queries) {
    if (query.plan.lookup == Lookup::PIECES) spared += query.plan.scanCost;
  }
  if (spared == 0) return;
  if (planner->indexPays(spared)) {
    pieceLookup.build(*tables);
    return;
  }
  for (Query& query : queries) {
    if (query.plan.lookup == Lookup::PIECES) query.plan.lookup = Lookup::SCAN;
  }
}

// A scan, unless the gram counts are the cheaper way by now.
std::int64_t Coordinator::scanOrCount(Query& query) {
  const Planner::Offer offer = offerOf(query);
  const bool counting = planner->countsPay(
      offer, query.plan, [&] { return gramTally().countedPostings(query.name, offer.countedGrams); },
      [&] {
        countsLookup.build(names);
        return countsLookup.countedPostings(query);
      });
  if (counting) return answerByCounts(query);
  ++lookupsTaken.scans;
  const std::int64_t found =
      scan.firstPassing(query, *tables, patterns, planner->testsEverySignature(offer.nameLength, offer.limit, fourAtOnce));
  planner->noteScan(offer, query.plan, scan.lastCounts());
  return found;
}

// A card name whose limit is 0 is answered by its first copy in the list,
// which lies at or after query.tried: the first names and the walk, which
// stopped there, would have found it.
std::int64_t Coordinator::firstCopy(const Query& query) {
  if (!copies) {
    // The lengths whose limit is 0, up to the longest name of the list.
    const std::vector<std::size_t>& lengths = tables->distinctLengths();
    const std::size_t longestName = lengths.empty() ? 0 : lengths.back();
    std::size_t longest = 0;
    while (longest < longestName && largestAcceptedDistance(longest + 1, tolerance) == 0) ++longest;
    copies = std::make_unique<ExactCopies>(names, longest);
  }
  ++lookupsTaken.copies;
  return copies->firstCopy(query.name);
}

std::int64_t Coordinator::answerByCounts(const Query& query) {
  ++lookupsTaken.counts;
  const std::int64_t found = countsLookup.firstPassing(query, *tables, patterns);
  planner->noteCounted(query.name.size(), query.window, countsLookup.lastCandidates());
  return found;
}
