#include "postingFilter.h"

#include <cstring>

#include "nameSignature.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define HAVE_PROCESSOR_STEPS 1
#endif

namespace {

// What the filter does with a posting it keeps: appends its name, tagged,
// to the candidates, or its offset within the run.
struct ToCandidates {
  const std::uint32_t* names;
  std::uint64_t tag;
  std::vector<std::uint64_t>& candidates;
  void operator()(std::size_t i) const { candidates.push_back(tag | names[i]); }
};
struct ToOffsets {
  std::vector<std::uint32_t>& offsets;
  void operator()(std::size_t i) const { offsets.push_back(static_cast<std::uint32_t>(i)); }
};

// The names of the few postings kept are read apart from the signatures and
// lengths every posting's test reads: their lines are asked for at once, so
// that they arrive together instead of one miss after another.
inline void fetchNames(const ReferenceIndex::Postings& run) {
  for (std::size_t i = 0; i < run.count; i += 64 / sizeof *run.names) __builtin_prefetch(run.names + i);
}

// The loop from posting first on, written once; each build below inlines it
// with its own bit count.
template <typename CountBits, typename Keep>
inline void keepLoop(const ReferenceIndex::Postings& run, std::size_t first, const FilteredName& name,
                     std::size_t longest, CountBits countBits, Keep keep) {
  const std::uint64_t edits = static_cast<std::uint64_t>(2 * name.limit);
  for (std::size_t i = first; i < run.count && run.lengths[i] <= longest; ++i) {
    const std::size_t length = run.lengths[i];
    const std::uint64_t gap = length > name.length ? length - name.length : name.length - length;
    if (countBits(name.signature ^ run.signatures[i]) + gap > edits) continue;
    keep(i);
  }
}

// Each build of the steps is a struct whose keep tests a run and calls
// keep(i) for each posting i kept.
struct Portable {
  template <typename Keep>
  static void keep(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest, Keep keep) {
    fetchNames(run);
    keepLoop(
        run, 0, name, longest, [](std::uint64_t x) { return std::uint64_t{signatureDifference(x, 0)}; }, keep);
  }
};

#ifdef HAVE_PROCESSOR_STEPS
// The bit count of the builds below: inlined into each, whose target has
// the processor count bits, it is the one instruction.
struct ProcessorBitCount {
  std::uint64_t operator()(std::uint64_t x) const {
    return static_cast<std::uint64_t>(__builtin_popcountll(x));
  }
};

struct BitCount {
  template <typename Keep>
  __attribute__((target("popcnt"))) static void keep(const ReferenceIndex::Postings& run, const FilteredName& name,
                                                     std::size_t longest, Keep keep) {
    fetchNames(run);
    keepLoop(run, 0, name, longest, ProcessorBitCount{}, keep);
  }
};

// Four postings a step: each signature difference's bits counted by half
// bytes from a table and summed per posting, its length gap added, all four
// compared with the limit at once. The steps end before the first four whose
// last is longer than longest (the run is ordered by length); returns how
// many postings they tested.
template <typename Keep>
__attribute__((target("avx2"))) std::size_t keepFours(const ReferenceIndex::Postings& run, const FilteredName& name,
                                                     std::size_t longest, Keep keep) {
  const __m256i signature = _mm256_set1_epi64x(static_cast<long long>(name.signature));
  const __m256i length = _mm256_set1_epi64x(static_cast<long long>(name.length));
  const __m256i tooFar = _mm256_set1_epi64x(2 * name.limit + 1);
  const __m256i halfByte = _mm256_set1_epi8(0x0F);
  const __m256i bitsOf = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1,
                                          2, 2, 3, 2, 3, 3, 4);
  std::size_t i = 0;
  for (; i + 4 <= run.count && run.lengths[i + 3] <= longest; i += 4) {
    const __m256i x =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.signatures + i)), signature);
    const __m256i low = _mm256_shuffle_epi8(bitsOf, _mm256_and_si256(x, halfByte));
    const __m256i high = _mm256_shuffle_epi8(bitsOf, _mm256_and_si256(_mm256_srli_epi16(x, 4), halfByte));
    const __m256i bits = _mm256_sad_epu8(_mm256_add_epi8(low, high), _mm256_setzero_si256());
    std::int32_t fourLengths;
    std::memcpy(&fourLengths, run.lengths + i, sizeof fourLengths);
    // In 64-bit lanes whose upper halves are 0, which the 32-bit difference
    // and its absolute value leave 0.
    const __m256i lengths = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(fourLengths));
    const __m256i gap = _mm256_abs_epi32(_mm256_sub_epi32(lengths, length));
    const __m256i passing = _mm256_cmpgt_epi64(tooFar, _mm256_add_epi64(bits, gap));
    for (unsigned lanes = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(passing))); lanes != 0;
         lanes &= lanes - 1) {
      keep(i + static_cast<std::size_t>(__builtin_ctz(lanes)));
    }
  }
  return i;
}

// Runs of FOUR_AT_ONCE_RUN postings or more four a step, then what is left
// with the processor's bit count.
struct FourAtOnce {
  template <typename Keep>
  __attribute__((target("avx2,popcnt"))) static void keep(const ReferenceIndex::Postings& run,
                                                          const FilteredName& name, std::size_t longest, Keep keep) {
    fetchNames(run);
    const std::size_t i = run.count >= FOUR_AT_ONCE_RUN ? keepFours(run, name, longest, keep) : 0;
    keepLoop(run, i, name, longest, ProcessorBitCount{}, keep);
  }
};

// Eight postings a step, where the processor has 512-bit registers and
// counts the bits of each 64-bit lane itself: the same test as four at once
// with no table of half bytes, the kept lanes in a mask. The same end as
// keepFours.
template <typename Keep>
__attribute__((target("avx512f,avx512vpopcntdq"))) std::size_t keepEights(const ReferenceIndex::Postings& run,
                                                                         const FilteredName& name,
                                                                         std::size_t longest, Keep keep) {
  const __m512i signature = _mm512_set1_epi64(static_cast<long long>(name.signature));
  const __m512i length = _mm512_set1_epi64(static_cast<long long>(name.length));
  const __m512i edits = _mm512_set1_epi64(2 * name.limit);
  const __mmask8 ALL = 0xFF;
  std::size_t i = 0;
  for (; i + 8 <= run.count && run.lengths[i + 7] <= longest; i += 8) {
    const __m512i bits = _mm512_popcnt_epi64(_mm512_xor_si512(_mm512_loadu_si512(run.signatures + i), signature));
    // The zero-masked forms under a full mask: the plain forms hand GCC 12's
    // builtins an undefined vector for the lanes a mask leaves, which it
    // reports as uninitialized although no lane is left.
    const __m512i lengths =
        _mm512_maskz_cvtepu8_epi64(ALL, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(run.lengths + i)));
    const __m512i gap = _mm512_maskz_abs_epi64(ALL, _mm512_sub_epi64(lengths, length));
    for (unsigned lanes = _mm512_cmple_epu64_mask(_mm512_add_epi64(bits, gap), edits); lanes != 0;
         lanes &= lanes - 1) {
      keep(i + static_cast<std::size_t>(__builtin_ctz(lanes)));
    }
  }
  return i;
}

// Runs of FOUR_AT_ONCE_RUN postings or more eight a step, then what is left
// with the processor's bit count.
struct EightAtOnce {
  template <typename Keep>
  __attribute__((target("avx512f,avx512vpopcntdq,popcnt"))) static void keep(const ReferenceIndex::Postings& run,
                                                                             const FilteredName& name,
                                                                             std::size_t longest, Keep keep) {
    fetchNames(run);
    const std::size_t i = run.count >= FOUR_AT_ONCE_RUN ? keepEights(run, name, longest, keep) : 0;
    keepLoop(run, i, name, longest, ProcessorBitCount{}, keep);
  }
};
#endif

// A build's entries, one for each way of keeping a posting.
template <typename Build>
void candidatesBy(const ReferenceIndex::Postings& run, const FilteredName& name, std::size_t longest,
                  std::uint64_t tag, std::vector<std::uint64_t>& candidates) {
  Build::keep(run, name, longest, ToCandidates{run.names, tag, candidates});
}
template <typename Build>
void offsetsBy(const ReferenceIndex::Postings& run, const FilteredName& name, std::vector<std::uint32_t>& offsets) {
  Build::keep(run, name, PostingFilter::NO_LONGEST, ToOffsets{offsets});
}

}  // namespace

bool filterStepsAvailable(FilterSteps steps) {
#ifdef HAVE_PROCESSOR_STEPS
  static const bool bitCount = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  static const bool fourAtOnce = bitCount && __builtin_cpu_supports("avx2") != 0;
  static const bool eightAtOnce =
      bitCount && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vpopcntdq") != 0;
  switch (steps) {
    case FilterSteps::PORTABLE:
      return true;
    case FilterSteps::BIT_COUNT:
      return bitCount;
    case FilterSteps::FOUR_AT_ONCE:
      return fourAtOnce;
    case FilterSteps::EIGHT_AT_ONCE:
      return eightAtOnce;
  }
  return false;
#else
  return steps == FilterSteps::PORTABLE;
#endif
}

FilterSteps fastestFilterSteps() {
  for (const FilterSteps steps : {FilterSteps::EIGHT_AT_ONCE, FilterSteps::FOUR_AT_ONCE, FilterSteps::BIT_COUNT}) {
    if (filterStepsAvailable(steps)) return steps;
  }
  return FilterSteps::PORTABLE;
}

PostingFilter::PostingFilter(FilterSteps steps)
    : toCandidates(candidatesBy<Portable>), toOffsets(offsetsBy<Portable>) {
#ifdef HAVE_PROCESSOR_STEPS
  if (steps != FilterSteps::PORTABLE && filterStepsAvailable(FilterSteps::BIT_COUNT)) {
    toCandidates = candidatesBy<BitCount>;
    toOffsets = offsetsBy<BitCount>;
  }
  if ((steps == FilterSteps::FOUR_AT_ONCE || steps == FilterSteps::EIGHT_AT_ONCE) &&
      filterStepsAvailable(FilterSteps::FOUR_AT_ONCE)) {
    toCandidates = candidatesBy<FourAtOnce>;
    toOffsets = offsetsBy<FourAtOnce>;
  }
  if (steps == FilterSteps::EIGHT_AT_ONCE && filterStepsAvailable(steps)) {
    toCandidates = candidatesBy<EightAtOnce>;
    toOffsets = offsetsBy<EightAtOnce>;
  }
#else
  (void)steps;
#endif
}
