// The lookup every card name has: every name of a length within the limit, in
// file order up to the first that passes, each ruled out by its signature
// where it can be and verified otherwise. Every name the first names leave
// open is planned as a scan until an index pays; the planner says whether
// the signature of every name is tested or only a sample, and learns from
// the counts a scan reports.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "query.h"
#include "referenceTables.h"
#include "verifier.h"

class LengthScan {
 public:
  // The first name at or after query.tried within query.limit, or -1;
  // testEverySignature false tests one name's signature in
  // SIGNATURE_SAMPLE (costModel.h). What it did is then lastCounts().
  std::int64_t firstPassing(const Query& query, const ReferenceTables& tables, Patterns& patterns,
                            bool testEverySignature);
  const ScanCounts& lastCounts() const { return counts; }

 private:
  ScanCounts counts;
  // Per length in reach, the next of its names to walk.
  std::vector<std::size_t> cursors;
};
