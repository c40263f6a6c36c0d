#include "nameMatcher.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "boundedDistance.h"
#include "referenceIndex.h"

NameMatcher::NameMatcher(const std::vector<std::string>& referenceNames, float maxShare, Options choices)
    : NameMatcher(std::make_unique<const NameList>(referenceNames), maxShare, choices) {}

NameMatcher::NameMatcher(std::unique_ptr<const NameList> referenceNames, float maxShare, Options choices)
    : NameMatcher(*referenceNames, maxShare, choices) {
  // The list stays where it is: only its owner changes.
  ownNames = std::move(referenceNames);
}

NameMatcher::NameMatcher(const NameList& referenceNames, float maxShare, Options choices)
    : names(referenceNames),
      tolerance(maxShare),
      options(choices),
      firstNames(referenceNames, costModel::FIRST_NAMES),
      patterns(referenceNames, costModel::FIRST_NAMES, choices.wideSteps) {}

std::int64_t NameMatcher::firstPassing(std::string_view cardName) {
  return firstPassingEach(std::vector<std::string_view>{cardName})[0];
}

// Each card name goes to the first names, and those they leave open are
// routed and answered by their lookups in order, the piece lookups a batch at
// a time.
std::vector<std::int64_t> NameMatcher::firstPassingEach(const std::vector<std::string_view>& cardNames) {
  patterns.forget();
  if (names.size() >= NO_NAME) return walkPlainly(cardNames);
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  // The names the first names leave open, and where each is in cardNames.
  std::vector<Query> queries;
  std::vector<std::size_t> asked;
  pieceLookup.clearChoices();
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
    if (firstNames.settle(cardNames[i], limit, patterns, answers[i])) {
      ++lookupsTaken.firstNames;
      continue;
    }
    buildTables();
    queries.push_back(makeQuery(cardNames[i]));
    asked.push_back(i);
  }
  buildIndexOrScan(queries);
  std::vector<std::int64_t> found(queries.size(), -1);
  for (std::size_t q = 0; q < queries.size(); ++q) {
    Query& query = queries[q];
    switch (query.lookup) {
      case Lookup::NONE:
        break;
      case Lookup::SCAN:
        found[q] = scanOrCount(query);
        break;
      case Lookup::COUNTS:
        found[q] = answerByCounts(query);
        break;
      case Lookup::PIECES:
        ++lookupsTaken.pieces;
        if (pieceLookup.add(static_cast<std::uint32_t>(q), query) >= options.piecesBatch) {
          answerPieceBatch(queries, found);
        }
        break;
    }
  }
  answerPieceBatch(queries, found);
  for (std::size_t q = 0; q < queries.size(); ++q) answers[asked[q]] = found[q];
  return answers;
}

void NameMatcher::answerPieceBatch(const std::vector<Query>& queries, std::vector<std::int64_t>& found) {
  // No tables, no batch: every name so far was settled by the first names.
  if (!tables) return;
  if (pieceLookup.answerBatch(queries, *tables, patterns, found)) ++lookupsTaken.pieceBatches;
}

// Positions are kept in 32 bits; a longer list is walked plainly.
std::vector<std::int64_t> NameMatcher::walkPlainly(const std::vector<std::string_view>& cardNames) const {
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
    for (std::size_t id = 0; id < names.size() && answers[i] < 0; ++id) {
      if (boundedLevenshteinDistance(cardNames[i], names[id], limit) <= limit) answers[i] = std::int64_t(id);
    }
  }
  return answers;
}

// The tables of the whole list and the planner that prices lookups on them,
// built for the first card name the first names leave open.
void NameMatcher::buildTables() {
  if (tables) return;
  tables = std::make_unique<ReferenceTables>(names, tolerance);
  planner = std::make_unique<Planner>(
      Planner::buildCosts(tables->totalBytes(), tables->heldBytes(), tables->postingCount(),
                          tables->gramCount()), options.planner);
}

Query NameMatcher::makeQuery(std::string_view cardName) {
  Query query;
  query.name = cardName;
  query.limit = largestAcceptedDistance(cardName.size(), tolerance);
  query.signature = tables->signatureOf(cardName);
  query.tried = static_cast<std::uint32_t>(costModel::FIRST_NAMES);
  if (query.limit < 0) return query;
  const std::size_t n = cardName.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  query.window = tables->inReach(n, k).window;
  query.scanCost = query.window * costModel::scannedPairCost(n, k);
  query.lookup = Lookup::SCAN;
  if (options.force == Lookup::PIECES && piecesFit(query)) {
    query.pieceCost = choosePieces(query);
    pieceLookup.build(*tables);
    query.lookup = Lookup::PIECES;
  } else if (options.force == Lookup::COUNTS && countsFit(query)) {
    countsLookup.build(names);
    query.lookup = Lookup::COUNTS;
  } else if (options.force == Lookup::NONE) {
    query.lookup = planner->choose(
        offerToChoose(query), [&] { return query.pieceCost = choosePieces(query); }, query.wantsCounts);
  }
  if (query.lookup == Lookup::PIECES) pieceLookup.keepChoice(query);
  return query;
}

Planner::Offer NameMatcher::offerOf(const Query& query) const {
  Planner::Offer offer;
  offer.nameLength = query.name.size();
  offer.window = query.window;
  offer.scanCost = query.scanCost;
  offer.piecesFit = piecesFit(query);
  offer.countsFit = countsFit(query);
  return offer;
}

// The offer the lookups are chosen on, with what they would cost were every
// gram as common as the mean gram.
Planner::Offer NameMatcher::offerToChoose(const Query& query) const {
  Planner::Offer offer = offerOf(query);
  // Only lists of a few distinct bytes have a mean gram in many names.
  const std::uint64_t perGram = tables->gramsPerPossibleGram();
  if (perGram == 0 || offer.window <= costModel::SMALL_RANGE) return offer;
  if (offer.piecesFit) offer.meanPiecePostings = (static_cast<std::uint64_t>(query.limit) + 1) * perGram;
  if (offer.countsFit) offer.meanCountCost = countCost(query, countedGrams(query) * perGram);
  return offer;
}

// The piece index holds names of up to 64 bytes, and a card name needs k + 1
// disjoint grams of 3 bytes, or of 2 where names are short enough for them.
bool NameMatcher::piecesFit(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const std::size_t pieceCount = k + 1;
  return k >= 1 && n + k <= ReferenceIndex::MAX_NAME_LENGTH && 2 * pieceCount <= n &&
         (3 * pieceCount <= n || n + k <= tables->bigramNameLength()) && tables->postingCount() < NO_NAME;
}

bool NameMatcher::countsFit(const Query& query) const {
  return GramCounts::leastShared(query.name.size(), query.limit) >= 1 &&
         query.name.size() + static_cast<std::size_t>(query.limit) <= GramCounts::MAX_NAME_LENGTH &&
         tables->gramCount() < NO_NAME;
}

// Built for the first name the planner weighs a lookup for.
PieceChoice& NameMatcher::gramTally() {
  if (!tally) tally = std::make_unique<PieceChoice>(names, tables->bigramNameLength());
  return *tally;
}

// The pieces of the query's name with the fewest postings, into the piece
// lookup's choice; returns their postings.
std::uint64_t NameMatcher::choosePieces(const Query& query) {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  return gramTally().choose(query.name, k + 1, n + k <= tables->bigramNameLength(), pieceLookup.choice());
}

// What counting the grams of the query's name would cost, from the tally of
// the grams before any count index exists: the grams of the longest posting
// lists are left out as in gramCounts.h, and a gram meets only the postings
// within limit of its own position.
std::uint64_t NameMatcher::estimatedCountCost(const Query& query) {
  gramTallies.clear();
  for (std::size_t p = 0; p + 3 <= query.name.size(); ++p) gramTallies.push_back(gramTally().gramTally(&query.name[p]));
  const auto counted = gramTallies.begin() + static_cast<std::ptrdiff_t>(countedGrams(query));
  std::nth_element(gramTallies.begin(), counted, gramTallies.end());
  return countCost(query, std::accumulate(gramTallies.begin(), counted, std::uint64_t{0}));
}

// The grams of the query's name that counting meets the postings of (the
// query must fit the gram counts).
std::uint64_t NameMatcher::countedGrams(const Query& query) const {
  const std::size_t grams = query.name.size() - 2;
  return grams - static_cast<std::size_t>(GramCounts::leastShared(query.name.size(), query.limit) - 1) / 2;
}

// What counting grams with these postings costs.
std::uint64_t NameMatcher::countCost(const Query& query, std::uint64_t postings) const {
  const double reach = std::min(1.0, static_cast<double>(2 * query.limit + 1) / tables->meanLength());
  return static_cast<std::uint64_t>(static_cast<double>(postings) * reach);
}

bool NameMatcher::countsPay(Query& query) {
  return planner->countsPay(
      offerOf(query), query.wantsCounts, [&] { return estimatedCountCost(query); },
      [&] {
        countsLookup.build(names);
        return countsLookup.countCost(query);
      });
}

// The names that chose the pieces are scanned until the planner finds the
// index worth building.
void NameMatcher::buildIndexOrScan(std::vector<Query>& queries) {
  if (pieceLookup.built()) return;
  std::uint64_t spared = 0;
  for (const Query& query : queries) {
    if (query.lookup == Lookup::PIECES) spared += query.scanCost;
  }
  if (spared == 0) return;
  if (planner->indexPays(spared)) {
    pieceLookup.build(*tables);
    return;
  }
  for (Query& query : queries) {
    if (query.lookup == Lookup::PIECES) query.lookup = Lookup::SCAN;
  }
}

// A scan, unless the gram counts are the cheaper way by now. A scan here
// often ends early, at a name that passes, so only what it actually examined
// counts towards the gram counts' build.
std::int64_t NameMatcher::scanOrCount(Query& query) {
  if (countsPay(query)) return answerByCounts(query);
  const std::uint64_t before = scan.work();
  ++lookupsTaken.scans;
  const std::int64_t found = scan.firstPassing(query, *tables, patterns);
  if (query.wantsCounts) planner->noteScanned(scan.work() - before);
  return found;
}

std::int64_t NameMatcher::answerByCounts(const Query& query) {
  ++lookupsTaken.counts;
  const std::int64_t found = countsLookup.firstPassing(query, *tables, patterns);
  planner->noteCounted(query.name.size(), query.window, countsLookup.lastCandidates());
  return found;
}
