/*
 * Builds the gram counts once, on demand, then has their survivors verified; build must come
 * before either query call, as both go straight through counts.
 */
#include "countsLookup.h"

void CountsLookup::build(const NameList& names) {
  if (!counts) counts = std::make_unique<GramCounts>(names);
}

std::uint64_t CountsLookup::countedPostings(const Query& query) {
  return counts->countedPostings(query.name, query.limit);
}

std::int64_t CountsLookup::firstPassing(const Query& query, const ReferenceTables& tables, Patterns& patterns) {
  // A reference into counts, which refills the same list on its next candidates call.
  const std::vector<std::uint32_t>& survivors = counts->candidates(query.name, query.limit);
  candidates = survivors.size();
  return firstVerified(query, tables, patterns, survivors.data(), survivors.data() + survivors.size(),
                       Signatures::UNTESTED);
}
