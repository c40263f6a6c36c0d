// The lookup by gram counts: the names that share enough 3-grams with a card
// name near their own position (gramCounts.h) are the candidates, verified in
// file order. Serves long names and high limits, where every short piece of
// a name is common and the piece index would find most of the list.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gramCounts.h"
#include "nameList.h"
#include "query.h"
#include "referenceTables.h"
#include "verifier.h"

class CountsLookup {
 public:
  bool built() const { return counts != nullptr; }
  void build(const NameList& names);

  // The postings of the grams counting would count for the query
  // (GramCounts::countedPostings).
  std::uint64_t countedPostings(const Query& query);

  // The first name at or after query.tried within query.limit, or -1; the
  // number of candidates counting left is then lastCandidates().
  std::int64_t firstPassing(const Query& query, const ReferenceTables& tables, Patterns& patterns);
  std::size_t lastCandidates() const { return candidates; }

 private:
  std::unique_ptr<GramCounts> counts;
  std::size_t candidates = 0;
};
