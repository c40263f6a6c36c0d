// The coordinator of the matching parts, behind the matcher's face
// (nameMatcher.h): it sends each card name to the first names (firstNames.h)
// and on down the walk from the top as far as the walk's planner says,
// builds the tables of the whole list (referenceTables.h) for the first name
// they leave open, tells the planner (planner.h) what it counted of each name
// and runs the lookup the planner chose (lengthScan.h, pieceLookup.h,
// countsLookup.h), whose candidates the verifier settles (verifier.h). It
// prices nothing itself. Tests use it directly, with the record of the
// lookups taken; tests and fuzzers hand the matcher the options that take
// every part of the route on small lists. ARCHITECTURE.md maps the parts.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "costModel.h"
#include "countsLookup.h"
#include "exactCopies.h"
#include "firstNames.h"
#include "lengthScan.h"
#include "nameList.h"
#include "pieceChoice.h"
#include "pieceLookup.h"
#include "planner.h"
#include "query.h"
#include "referenceTables.h"
#include "verifier.h"

// How the coordinator goes about it; the tool uses the defaults. Every
// setting gives the same answers.
struct MatcherOptions {
  Planner::Policy planner;
  // false verifies one name at a time even where the processor has the
  // wide steps, and has the piece lookup count signature bits with the
  // target's baseline instructions (postingFilter.h).
  bool wideSteps = true;
  // Postings at which a batch of piece lookups ends, and candidates past
  // which it is answered in parts; where the piece index takes more than
  // growingBatchIndexBytes, batches grow as the filter keeps few postings
  // (batchSize.h).
  std::uint64_t piecesBatch = costModel::PIECES_BATCH;
  std::uint64_t growingBatchIndexBytes = costModel::UNCACHED_INDEX_BYTES;
  // NONE: the planner chooses each lookup. SCAN, PIECES or COUNTS: that
  // lookup serves every name it fits, after the first names, as the
  // planner's choice would; its index is built at once.
  Lookup force = Lookup::NONE;
  // Names the walk from the top covers at first (WalkPlanner, planner.h);
  // FIRST_NAMES or fewer walks no further than the first names. The walk
  // is taken only where the planner chooses each lookup and waits for the
  // builds to pay (force NONE, planner.buildAtOnce false). A small reach
  // takes the walk's growth and its end on small lists.
  std::size_t walkReach = costModel::WALK_FIRST_REACH;
  // Where a chunk of NameMatcher::answerInOrder ends: after this many
  // cards, or once its new names hold this many bytes (each at least 1).
  std::size_t chunkCards = costModel::CHUNK_CARDS;
  std::size_t chunkNameBytes = costModel::CHUNK_NAME_BYTES;
  // Where a piece is looked up at several positions, their postings are
  // tested all at once while those of lengths out of reach number at most
  // this many per group, group by group otherwise and always with 0
  // (pieceLookup.h).
  std::size_t spanPostingsPerGroup = costModel::SPAN_POSTINGS_PER_GROUP;
  // Names asked of the first names, once the piece index is built and the
  // walk is over, after which they are asked no more if they answered
  // fewer than one in FIRST_NAMES_LEAST_SHARE (costModel.h); 0 asks them no
  // more from then on.
  std::uint64_t firstNamesTrial = costModel::FIRST_NAMES_TRIAL;
};

// How many card names each lookup has answered so far, and in how many
// batches the piece lookups went: what tests check to know that a route was
// taken.
struct LookupsTaken {
  std::uint64_t firstNames = 0;
  std::uint64_t walks = 0;
  std::uint64_t scans = 0;
  std::uint64_t copies = 0;
  std::uint64_t pieces = 0;
  std::uint64_t counts = 0;
  std::uint64_t pieceBatches = 0;
  std::uint64_t splitPieceBatches = 0;
};

// Answers, for card names, the first reference name within the name's limit.
// Learns as it answers (what the lookups cost, which indexes pay) and keeps
// scratch space between calls, so one coordinator serves one caller at a
// time.
class Coordinator {
 public:
  // Keeps a reference to referenceNames, which must outlive it unchanged;
  // tolerance is that of largestAcceptedDistance.
  Coordinator(const NameList& referenceNames, float tolerance, const MatcherOptions& options);

  // Position in the names of the first name whose distance to cardName is at
  // most largestAcceptedDistance(cardName.size(), tolerance), or -1 when
  // none is.
  std::int64_t firstPassing(std::string_view cardName);

  // firstPassing of each card name, in order. Much faster per name for many
  // names: the index is walked one list at a time for all the names that
  // need it, instead of name by name all over memory.
  std::vector<std::int64_t> firstPassingEach(const std::vector<std::string_view>& cardNames);

  const LookupsTaken& taken() const { return lookupsTaken; }
  // Where the walk from the top stands: whether it goes on and how far.
  const WalkPlanner& walk() const { return walkPlanner; }

 private:
  bool asksFirstNames();
  bool firstNamesOnTrial() const;
  void noteFirstNames(bool answered);
  void answerPieceBatch(const std::vector<Query>& queries, std::vector<std::int64_t>& found);
  bool walkFromTop(std::string_view cardName, std::int64_t limit, std::int64_t& answer, std::uint32_t& tried);
  void buildTables();
  Query makeQuery(std::uint32_t q, std::string_view cardName, std::uint32_t tried);
  Planner::Offer offerOf(const Query& query) const;
  bool piecesFit(const Query& query) const;
  bool countsFit(const Query& query) const;
  PieceChoice& gramTally();
  std::uint64_t choosePieces(const Query& query);
  void buildIndexOrScan(std::vector<Query>& queries);
  std::int64_t scanOrCount(Query& query);
  std::int64_t firstCopy(const Query& query);
  std::int64_t answerByCounts(const Query& query);
  std::vector<std::int64_t> walkPlainly(const std::vector<std::string_view>& cardNames) const;

  const NameList& names;
  float tolerance;
  MatcherOptions options;
  // Whether the verifier computes four distances at once.
  bool fourAtOnce;
  FirstNames firstNames;
  // The first names' trial (asksFirstNames): names asked and answered since
  // it began, and whether they are still asked.
  std::uint64_t firstNamesAsked = 0;
  std::uint64_t firstNamesAnswered = 0;
  bool firstNamesPay = true;
  WalkPlanner walkPlanner;
  Patterns patterns;
  // Built for the first card name the first names and the walk leave open.
  std::unique_ptr<ReferenceTables> tables;
  std::unique_ptr<Planner> planner;
  // The tally of grams that the pieces are chosen by, built when the
  // planner first weighs a lookup.
  std::unique_ptr<PieceChoice> tally;
  LengthScan scan;
  // Built for the first card name whose limit is 0.
  std::unique_ptr<ExactCopies> copies;
  PieceLookup pieceLookup;
  CountsLookup countsLookup;
  LookupsTaken lookupsTaken;
};
