// The lookup of last resort: every name of a length within the limit, in file
// order up to the first that passes, each ruled out by its signature where it
// can be and verified otherwise. It learns, per bit length of the card name,
// how often the signature rules a name out, and tests only a sample of names
// where it rarely does.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "costModel.h"
#include "query.h"
#include "referenceTables.h"
#include "verifier.h"

class LengthScan {
 public:
  // The first name at or after query.tried within query.limit, or -1.
  std::int64_t firstPassing(const Query& query, const ReferenceTables& tables, Patterns& patterns);

  // What the scans have examined so far, in the units of Query::scanCost.
  std::uint64_t work() const { return scanWork; }

 private:
  struct SignatureRecord {
    std::uint64_t tests = 0;
    std::uint64_t rejections = 0;
  };
  std::array<SignatureRecord, costModel::BIT_LENGTHS> signatureRecord{};
  std::uint64_t scanWork = 0;
  // Per length in reach, the next of its names to walk.
  std::vector<std::size_t> cursors;
};
