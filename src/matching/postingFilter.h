// The piece lookup's inner loop: of a run of postings (referenceIndex.h), the
// names whose signature and length leave them possibly within the limit of a
// card name (nameSignature.h), appended as candidates or as their offsets in
// the run. Nearly every posting is ruled out, so the loop's cost is the
// signature test itself, whose bit count takes a dozen instructions in
// baseline x86-64 and one where the processor counts bits itself; where it
// has AVX2, long runs are tested four postings a step, and eight where it has
// 512-bit registers that count bits. The steps are chosen at run time.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "referenceIndex.h"

enum class FilterSteps {
  PORTABLE,      // the target's baseline instructions, one posting a step
  BIT_COUNT,     // the processor's own bit count, one posting a step
  FOUR_AT_ONCE,   // runs of FOUR_AT_ONCE_RUN postings or more four a step, the rest as BIT_COUNT
  EIGHT_AT_ONCE,  // the same runs eight a step (512-bit registers with their own bit count)
};

// Runs shorter than this gain nothing from four or eight postings a step.
inline constexpr std::size_t FOUR_AT_ONCE_RUN = 16;

// Whether this processor runs steps (PORTABLE everywhere); asked for steps it
// does not run, the filter takes the fastest below them that it does.
bool filterStepsAvailable(FilterSteps steps);
// The fastest steps this processor runs.
FilterSteps fastestFilterSteps();

// A card name as the filter tests it.
struct FilteredName {
  std::uint64_t signature;
  std::size_t length;  // bytes
  std::int64_t limit;
};

// The filter in the steps asked for, chosen once.
class PostingFilter {
 public:
  explicit PostingFilter(FilterSteps steps);

  // Appends tag | run.names[i] to candidates for each posting i of run, a
  // run ordered by length, of at most longest bytes that
  // provablyFartherThan does not rule out for name, in run order.
  void keep(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest, std::uint64_t tag,
            std::vector<std::uint64_t>& candidates) const {
    toCandidates(run, name, longest, tag, candidates);
  }
  // Appends to offsets each i for which posting i of run, of any length,
  // is not ruled out so, in run order.
  void keepOffsets(const ReferenceIndex::Postings& run, const FilteredName& name,
                   std::vector<std::uint32_t>& offsets) const {
    toOffsets(run, name, offsets);
  }
  // Longer than any name: a run tested to its end.
  static constexpr std::size_t NO_LONGEST = 255;

 private:
  void (*toCandidates)(const ReferenceIndex::Postings&, const FilteredName&, std::size_t, std::uint64_t,
                       std::vector<std::uint64_t>&);
  void (*toOffsets)(const ReferenceIndex::Postings&, const FilteredName&, std::vector<std::uint32_t>&);
};
