// The piece lookup's inner loop: of a run of postings (referenceIndex.h), the
// names whose signature and length leave them possibly within the limit of a
// card name (nameSignature.h), appended as candidates. Nearly every posting
// is ruled out, so the loop's cost is the signature test itself, whose bit
// count takes a dozen instructions in baseline x86-64 and one where the
// processor counts bits itself; that build is chosen at run time.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "referenceIndex.h"

enum class BitCount {
  PORTABLE,   // the target's baseline instructions
  PROCESSOR,  // the processor's own bit count, where it has one (else PORTABLE)
};

// Whether BitCount::PROCESSOR runs the processor's own bit count here.
bool processorBitCountAvailable();

// A card name as the filter tests it.
struct FilteredName {
  std::uint64_t signature;
  std::size_t length;  // bytes
  std::int64_t limit;
};

// Appends tag << 32 | run.names[i] to candidates for each posting i of run,
// a run ordered by length, of at most longest bytes that provablyFartherThan
// does not rule out for name, in run order.
void keepPossiblyNear(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest,
                      std::uint64_t tag, std::vector<std::uint64_t>& candidates, BitCount bitCount);
