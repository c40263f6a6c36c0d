// The matching decision, kept apart from the restorer so it can be tested on
// its own: which reference name, if any, repairs a card name. A name takes the
// FIRST reference name in file order within its limit, not the closest one.
// Only names that provably cannot pass are skipped (by length, by byte counts,
// by pieces or gram counts looked up in an index); every answer is verified
// by an exact bounded distance. Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acceptance.h"
#include "boundedDistance.h"
#include "distinctNames.h"
#include "gramCounts.h"
#include "nameSignature.h"
#include "pieceChoice.h"
#include "referenceIndex.h"

// Answers, for card names, the first reference name within the name's limit.
// Keeps scratch space and what it learnt between calls, so one matcher serves
// one caller at a time.
class NameMatcher {
 public:
  // Which lookups may serve a card name: by default the matcher chooses by
  // cost; the tests and fuzzers pin each one, wherever it fits, to check it
  // against the plain walk. Every choice gives the same answers.
  enum class Lookup { ANY, SCAN, PIECES, COUNTS };

  // Keeps a reference to names, which must outlive the matcher unchanged.
  NameMatcher(const std::vector<std::string>& names, float tolerance, Lookup lookup = Lookup::ANY);

  // Position in names of the first name whose distance to cardName is at most
  // largestAcceptedDistance(cardName.size(), tolerance), or -1 when none is.
  std::int64_t firstPassing(std::string_view cardName) const;

  // firstPassing of each card name, in order. Much faster per name for many
  // names: the index is walked one list at a time for all the names that
  // need it, instead of name by name all over memory.
  std::vector<std::int64_t> firstPassingEach(const std::vector<std::string_view>& cardNames) const;

  // Calls answer(i, firstPassing(nameOf(i))) for i = 0, 1, ... count - 1, in
  // that order. Each distinct name is matched once, and names are matched a
  // chunk at a time, the answers of a chunk given before the next chunk is
  // matched, so a caller that reports them shows progress. The views nameOf
  // returns must stay valid until the call returns.
  template <typename NameOf, typename Answer>
  void answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer) const;

 private:
  enum class Route { NONE, SCAN, PIECES, COUNTS };
  struct Query {
    std::string_view name;
    std::int64_t limit;
    std::uint64_t signature;
    // The names before this position were tried already, by
    // settledByTheFirstNames().
    std::uint32_t tried;
    Route route;
    // Names of a length within reach, and about what a scan of them costs.
    std::size_t window;
    std::uint64_t scanCost;
    // Postings of the chosen pigeonhole pieces (PIECES only), which are
    // the limit + 1 from queryPieces[firstPiece] on.
    std::uint64_t pieceCost;
    std::size_t firstPiece;
    // Whether the gram counts would serve it (their build waits for such
    // names to have cost enough in scans).
    bool wantsCounts;
  };

  // A piece of a name of a batch to look up: in which bucket, at which byte.
  struct Task {
    std::uint32_t query;  // within the batch
    std::uint32_t bucket;
    std::size_t at;
  };

  bool settledByTheFirstNames(std::string_view cardName, std::int64_t limit, std::int64_t& answer) const;
  void prepare() const;
  Query makeQuery(std::string_view cardName, std::uint32_t tried) const;
  void chooseRoute(Query& query) const;
  void pinRoute(Query& query) const;
  bool piecesFit(const Query& query) const;
  bool countsFit(const Query& query) const;
  void keepPieces(Query& query) const;
  void buildIndex() const;
  void buildIndexOrScan(std::vector<Query>& queries) const;
  bool useGramCounts() const;
  bool countsPay(Query& query) const;
  std::uint64_t estimatedCountCost(const Query& query) const;
  std::int64_t scanLengths(const Query& query) const;
  std::int64_t answerByCounts(const Query& query) const;
  void answerByPieces(const std::vector<Query>& queries, const std::vector<std::uint32_t>& batch,
                      std::vector<std::int64_t>& found) const;
  void collectCandidates(const Query& query, std::size_t bucket, std::size_t at, std::uint64_t tag) const;
  std::int64_t firstVerified(const Query& query, const std::uint32_t* first, const std::uint32_t* last) const;
  void assignPattern(std::string_view cardName) const;

  // Verifies names for one card name in groups that the pattern computes
  // together; the caller adds names in the order it walks them.
  class Verifier {
   public:
    Verifier(const NameMatcher& matcher, std::string_view cardName, std::int64_t limit);
    // Adds a name; once the group is full, returns the least position of
    // those in it that pass, or NO_NAME.
    std::uint32_t add(std::uint32_t id, std::string_view text);
    // The same for the names added since the last full group.
    std::uint32_t flush();

   private:
    const NameMatcher& matcher;
    std::string_view cardName;
    std::int64_t limit;
    std::size_t fullGroup;
    // The first name of a walk is verified alone: where it answers most
    // card names (lists of near duplicates), no group is paid for.
    std::size_t groupSize = 1;
    bool atWalkStart = true;
    std::size_t count = 0;
    std::array<std::uint32_t, LevenshteinPattern::LANES> ids{};
    std::array<std::string_view, LevenshteinPattern::LANES> texts{};
  };
  std::string_view nameOf(std::uint32_t id) const;

  const std::vector<std::string>& names;
  float tolerance;
  Lookup lookup;
  std::vector<std::uint64_t> firstSignatures;
  // The first names as patterns, those of up to 64 bytes.
  std::vector<LevenshteinPattern> firstPatterns;

  // The tables of the whole list, built on first need.
  mutable bool tablesBuilt = false;
  mutable std::vector<std::uint64_t> signatures;
  // The length of each name, in file order, for walks in that order.
  mutable std::vector<std::uint32_t> lengthOf;
  // The names of up to 255 bytes, one after the other: names[i] is
  // packedNames[packedStart[i] .. packedStart[i + 1]).
  mutable std::string packedNames;
  mutable std::vector<std::size_t> packedStart;
  // Positions of the names ordered by length, then by position; the names of
  // length distinctLengths[i] are byLength[lengthStart[i] .. lengthStart[i + 1]).
  mutable std::vector<std::uint32_t> byLength;
  mutable std::vector<std::size_t> distinctLengths;
  mutable std::vector<std::size_t> lengthStart;

  // Each index is built on first need, once the scans it would have spared
  // have cost about as much as building it.
  mutable std::size_t bigramNameLength = 0;
  mutable double meanLength = 1.0;
  mutable std::uint64_t indexCost = 0;
  mutable std::uint64_t gramCountsCost = 0;
  mutable std::uint64_t tallyCost = 0;
  mutable std::uint64_t scannedForTally = 0;
  mutable std::uint64_t scannedForIndex = 0;
  mutable std::uint64_t scannedForGramCounts = 0;
  mutable std::unique_ptr<PieceChoice> pieceChoice;
  mutable std::unique_ptr<ReferenceIndex> index;
  mutable std::unique_ptr<GramCounts> gramCounts;
  // What the gram counts achieved so far for card names of each bit length:
  // once they leave too much of the window to verify, such names are scanned.
  struct CountsRecord {
    std::uint64_t queries = 0;
    std::uint64_t window = 0;
    std::uint64_t survivors = 0;
  };
  mutable CountsRecord countsRecord[64];
  // Weighing a lookup for a card name costs a few distances. Where it has
  // chosen nothing for card names of a bit length WEIGHING_TRIAL times in a
  // row, the next ones skip it, as many as there were misses, so a lookup
  // that never pays is weighed for few names and one that starts to pay is
  // found again.
  class Weighing {
   public:
    bool due();
    void note(bool chosen);

   private:
    std::uint64_t misses = 0;
    std::uint64_t skips = 0;
  };
  mutable Weighing pieceWeighing[64];
  mutable Weighing countWeighing[64];
  // How often the signature ruled out a name in scans of card names of each
  // bit length: where it rarely does, a scan tests only a sample of names.
  struct SignatureRecord {
    std::uint64_t tests = 0;
    std::uint64_t rejections = 0;
  };
  mutable SignatureRecord signatureRecord[64];
  // What scanLengths has examined, in the units of Query::scanCost.
  mutable std::uint64_t scanWork = 0;

  mutable LevenshteinPattern pattern;
  // The card name pattern holds, while patternHeld.
  mutable std::string_view patternName;
  mutable bool patternHeld = false;
  mutable std::vector<ReferenceIndex::Piece> pieces;
  mutable std::vector<Task> tasks;
  mutable std::vector<std::size_t> cursors;
  mutable std::vector<std::uint64_t> tallies;
  mutable std::vector<ReferenceIndex::Piece> queryPieces;
  mutable std::vector<std::uint64_t> candidates;
};

template <typename NameOf, typename Answer>
void NameMatcher::answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer) const {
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
