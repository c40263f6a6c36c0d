// The matching decision, kept apart from the restorer so it can be tested on
// its own: which reference name, if any, repairs a card name. A name takes the
// FIRST reference name in file order within its limit, not the closest one.
// Only names that provably cannot pass are skipped (by length, by byte counts,
// by pieces or gram counts looked up in an index); every answer is verified
// by an exact bounded distance. Pure: no I/O, no printing.
//
// The coordinator of the matching parts: the first names (firstNames.h), the
// tables of the whole list (referenceTables.h), the planner (planner.h), the
// lookups (lengthScan.h, pieceLookup.h, countsLookup.h) and the verifier
// (verifier.h). ARCHITECTURE.md maps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acceptance.h"
#include "costModel.h"
#include "countsLookup.h"
#include "distinctNames.h"
#include "firstNames.h"
#include "lengthScan.h"
#include "nameList.h"
#include "pieceChoice.h"
#include "pieceLookup.h"
#include "planner.h"
#include "query.h"
#include "referenceTables.h"
#include "verifier.h"

// How the matcher goes about it; the tool uses the defaults, tests and
// fuzzers set them to take every part of the route on small lists. Every
// setting gives the same answers.
struct MatcherOptions {
  Planner::Policy planner;
  // false verifies one name at a time even where the processor has the
  // wide steps.
  bool wideSteps = true;
  // Postings at which a batch of piece lookups ends (costModel.h).
  std::uint64_t piecesBatch = costModel::PIECES_BATCH;
  // NONE: the planner chooses each lookup. SCAN, PIECES or COUNTS: that
  // lookup serves every name it fits, after the first names, as the
  // planner's choice would; its index is built at once.
  Lookup force = Lookup::NONE;
};

// How many card names each lookup has answered so far, and in how many
// batches the piece lookups went: what tests check to know that a route was
// taken.
struct LookupsTaken {
  std::uint64_t firstNames = 0;
  std::uint64_t scans = 0;
  std::uint64_t pieces = 0;
  std::uint64_t counts = 0;
  std::uint64_t pieceBatches = 0;
};

// Answers, for card names, the first reference name within the name's limit.
// Learns as it answers (what the lookups cost, which indexes pay) and keeps
// scratch space between calls, so one matcher serves one caller at a time.
class NameMatcher {
 public:
  using Options = MatcherOptions;

  // Keeps a reference to referenceNames, which must outlive the matcher
  // unchanged; maxShare is the tolerance of largestAcceptedDistance.
  NameMatcher(const NameList& referenceNames, float maxShare, Options choices = Options());
  // The same over a copy of referenceNames that the matcher holds.
  NameMatcher(const std::vector<std::string>& referenceNames, float maxShare, Options choices = Options());

  // Position in names of the first name whose distance to cardName is at most
  // largestAcceptedDistance(cardName.size(), tolerance), or -1 when none is.
  std::int64_t firstPassing(std::string_view cardName);

  // firstPassing of each card name, in order. Much faster per name for many
  // names: the index is walked one list at a time for all the names that
  // need it, instead of name by name all over memory.
  std::vector<std::int64_t> firstPassingEach(const std::vector<std::string_view>& cardNames);

  // Calls answer(i, firstPassing(nameOf(i))) for i = 0, 1, ... count - 1, in
  // that order. Each distinct name is matched once, and names are matched a
  // chunk at a time, the answers of a chunk given before the next chunk is
  // matched, so a caller that reports them shows progress. The views nameOf
  // returns must stay valid until the call returns.
  template <typename NameOf, typename Answer>
  void answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer);

  const LookupsTaken& taken() const { return lookupsTaken; }

 private:
  void answerPieceBatch(const std::vector<Query>& queries, std::vector<std::int64_t>& found);
  void buildTables();
  Query makeQuery(std::string_view cardName);
  Planner::Offer offerOf(const Query& query) const;
  Planner::Offer offerToChoose(const Query& query) const;
  bool piecesFit(const Query& query) const;
  bool countsFit(const Query& query) const;
  PieceChoice& gramTally();
  std::uint64_t choosePieces(const Query& query);
  std::uint64_t estimatedCountCost(const Query& query);
  std::uint64_t countedGrams(const Query& query) const;
  std::uint64_t countCost(const Query& query, std::uint64_t postings) const;
  bool countsPay(Query& query);
  void buildIndexOrScan(std::vector<Query>& queries);
  std::int64_t scanOrCount(Query& query);
  std::int64_t answerByCounts(const Query& query);
  std::vector<std::int64_t> walkPlainly(const std::vector<std::string_view>& cardNames) const;

  NameMatcher(std::unique_ptr<const NameList> referenceNames, float maxShare, Options choices);

  std::unique_ptr<const NameList> ownNames;  // only when made from a copy
  const NameList& names;
  float tolerance;
  Options options;
  FirstNames firstNames;
  Patterns patterns;
  // Built for the first card name the first names leave open.
  std::unique_ptr<ReferenceTables> tables;
  std::unique_ptr<Planner> planner;
  // The tally of grams that the pieces are chosen by, built when the
  // planner first weighs a lookup.
  std::unique_ptr<PieceChoice> tally;
  LengthScan scan;
  PieceLookup pieceLookup;
  CountsLookup countsLookup;
  std::vector<std::uint64_t> gramTallies;
  LookupsTaken lookupsTaken;
};

template <typename NameOf, typename Answer>
void NameMatcher::answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer) {
  // A chunk also ends after about 1 MB of new names, so that long names,
  // which take longest, still show progress.
  const std::size_t CHUNK_CARDS = 16384;
  const std::size_t CHUNK_NAME_BYTES = 1 << 20;
  DistinctNames distinct;
  std::vector<std::int64_t> decision;  // by number of the distinct name
  std::vector<std::string_view> fresh;
  std::vector<std::size_t> nameNumber;
  for (std::size_t last = 0; last < count;) {
    const std::size_t first = last;
    fresh.clear();
    nameNumber.clear();
    std::size_t freshBytes = 0;
    while (last < count && last - first < CHUNK_CARDS && freshBytes < CHUNK_NAME_BYTES) {
      const std::string_view name = nameOf(last);
      const auto [number, isNew] = distinct.insert(name);
      if (isNew) {
        fresh.push_back(name);
        freshBytes += name.size();
      }
      nameNumber.push_back(number);
      ++last;
    }
    const std::vector<std::int64_t> answers = firstPassingEach(fresh);
    decision.insert(decision.end(), answers.begin(), answers.end());
    for (std::size_t i = first; i < last; ++i) answer(i, decision[nameNumber[i - first]]);
  }
}
