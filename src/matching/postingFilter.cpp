/*
 * Narrows a run of postings to candidates by signature bits and length alone, without computing a
 * distance. keepPossiblyNear picks between two builds of one loop that differ only in how they
 * count bits, and falls back to the portable one.
 */
#include "postingFilter.h"

#include "nameSignature.h"

namespace {

// The loop, written once; each build below inlines it with its own bit count.
template <typename CountBits>
inline void keepLoop(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest,
                     std::uint64_t tag, std::vector<std::uint64_t>& candidates, CountBits countBits) {
  // Each edit allows two units of differing bits plus length gap: with limit 2, names of 10 and 12
  // bytes that differ in 3 bits make 5 > 4 and are skipped. The limit must not be negative, as the
  // unsigned cast would turn it into a huge bound.
  const std::uint64_t edits = static_cast<std::uint64_t>(2 * name.limit);
  for (std::size_t i = 0; i < run.count && run.lengths[i] <= longest; ++i) {
    const std::size_t length = run.lengths[i];
    const std::uint64_t gap = length > name.length ? length - name.length : name.length - length;
    if (countBits(name.signature ^ run.signatures[i]) + gap > edits) continue;
    // The shift binds before the or: tag 3 and name 5 give 0x300000005.
    candidates.push_back(tag << 32 | run.names[i]);
  }
}

void keepPortable(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest,
                  std::uint64_t tag, std::vector<std::uint64_t>& candidates) {
  keepLoop(run, name, longest, tag, candidates,
           [](std::uint64_t x) { return std::uint64_t{signatureDifference(x, 0)}; });
}

#if defined(__x86_64__)
#define HAVE_PROCESSOR_BIT_COUNT 1
// Call only after the processor check, since popcnt is an illegal instruction where the processor
// lacks it.
__attribute__((target("popcnt"))) void keepProcessor(const ReferenceIndex::Postings& run, const FilteredName& name,
                                                     std::size_t longest, std::uint64_t tag,
                                                     std::vector<std::uint64_t>& candidates) {
  keepLoop(run, name, longest, tag, candidates,
           [](std::uint64_t x) { return static_cast<std::uint64_t>(__builtin_popcountll(x)); });
}
#endif

}  // namespace

bool processorBitCountAvailable() {
#ifdef HAVE_PROCESSOR_BIT_COUNT
  static const bool available = [] {
    // Needed in case the first call comes before constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  return available;
#else
  return false;
#endif
}

void keepPossiblyNear(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest,
                      std::uint64_t tag, std::vector<std::uint64_t>& candidates, BitCount bitCount) {
#ifdef HAVE_PROCESSOR_BIT_COUNT
  if (bitCount == BitCount::PROCESSOR && processorBitCountAvailable()) {
    keepProcessor(run, name, longest, tag, candidates);
    return;
  }
#else
  (void)bitCount;
#endif
  keepPortable(run, name, longest, tag, candidates);
}
