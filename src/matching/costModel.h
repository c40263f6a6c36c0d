// The cost model the planner (planner.h) chooses lookups by: what each step
// of a lookup costs, in about nanoseconds, and the thresholds that turn those
// costs into choices. The unit costs come from timings on the benchmark
// workloads (bench/run.sh); `bench-costs` (bench/costs.cpp) times them again
// on the machine at hand and prints them beside these values. On the
// benchmark machine (AMD EPYC, 15 cores, AVX2) it measured, on 2026-12-21:
// a signature test 3.4, the index 34 per posting, the gram counts 27 per
// gram, the tally 2.4 per byte, a distance 15 to 150 up to 64 bytes and
// 800 to 7,100 from 100 to 1,000 bytes. What the planner needs is their
// ratios, which hold better than the figures. Only speed depends on them:
// every choice gives the same answers.
// Pure: no I/O, no printing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace costModel {

// Unit costs, in about nanoseconds.
// One name-signature test (nameSignature.h) while scanning: a few bit
// operations on two 64-bit words.
inline constexpr std::uint64_t SIGNATURE_COST = 2;
// Building the piece index (referenceIndex.h), per posting: hashing the gram,
// counting and placing the posting.
inline constexpr std::uint64_t INDEX_BUILD_COST = 30;
// Building the gram counts (gramCounts.h), per gram indexed.
inline constexpr std::uint64_t GRAM_COUNTS_BUILD_COST = 15;
// The same once the names no longer fit in the cache, CACHED_NAME_BYTES of
// names as held in memory (their bytes and each name's record): the build
// reads every name once per gram position, and each read then misses the
// cache. Timed on names-1m (bench/run.sh: a million names of 17 bytes, 48 MB
// with their strings), where the build took about 170 ns a gram, 2.5 s and
// 17% of the run, and the counts did not win that back.
inline constexpr std::uint64_t GRAM_COUNTS_UNCACHED_BUILD_COST = 150;
inline constexpr std::uint64_t CACHED_NAME_BYTES = 8 << 20;
// Building the gram tally (pieceChoice.h), per byte of the reference list: a
// hash and a saturating count.
inline constexpr std::uint64_t TALLY_BUILD_COST = 6;

// One bounded distance between a card name of n bytes and a name, limit k:
// one machine word per text byte up to 64 bytes (16 ns of setting up the
// call), a band of 64-row blocks beyond, at most (k + 1) / 32 + 2 blocks wide.
inline std::uint64_t distanceCost(std::size_t n, std::size_t k) {
  if (n <= 64) return 16 + n;
  const std::uint64_t blocks = (n + 63) / 64;
  return 16 + n * std::min<std::uint64_t>(blocks, (k + 1) / 32 + 2);
}

// What a name of the window costs a scan: up to 64 bytes the signature rules
// out most names before any distance, and the distances that remain are
// computed four at a time, whence a quarter.
inline std::uint64_t scannedPairCost(std::size_t n, std::size_t k) {
  return n <= 64 ? SIGNATURE_COST + distanceCost(n, k) / 4 : distanceCost(n, k);
}

// Thresholds of the choices.
// A card name is first tried against this many names at the top of the list,
// in file order, before any table of the whole list is built: lists of near
// copies and tiny alphabets end there (the near-duplicates and alphabet-2
// workloads), at the price of at most eight distances for the others.
inline constexpr std::size_t FIRST_NAMES = 8;
// A window of at most this many names is scanned: cheaper than any lookup,
// by the timings on the benchmark workloads.
inline constexpr std::size_t SMALL_RANGE = 32;
// Misses in a row after which weighing a lookup is skipped for a while: a
// weighing costs about three distances of a short name and a lookup spares a
// scan of about forty, so weighing pays while more than about one name in
// thirteen takes the lookup; 64 misses in a row put the rate well below.
inline constexpr std::uint64_t WEIGHING_TRIAL = 64;
// Signatures are tested on every name a scan meets while they rule out
// enough names to pay (a rejection spares a distance, a test costs
// SIGNATURE_COST), judged after this many tests; otherwise on one name in
// SIGNATURE_SAMPLE, which keeps the judgement current at a sixteenth of the
// tests' cost.
inline constexpr std::uint64_t SIGNATURE_TRIAL = 4096;
inline constexpr std::uint64_t SIGNATURE_SAMPLE = 16;
// Gram counts are kept for card names of a bit length only while they leave
// at most a third (COUNTS_SHARE) of the names in reach to verify, judged
// after COUNTS_TRIAL such names: below that share, verifying the survivors
// costs more than the counting spares.
inline constexpr std::uint64_t COUNTS_TRIAL = 16;
inline constexpr std::uint64_t COUNTS_SHARE = 3;
// Counting grams is taken only where it costs less than half the scan: its
// estimate leaves out verifying the candidates it leaves.
inline constexpr std::uint64_t COUNTS_SPEEDUP = 2;
// The candidates of the card names looked up together take 16 bytes each: a
// batch ends when their estimate reaches this, which bounds the memory
// whatever the number of cards (32 MB).
inline constexpr std::uint64_t PIECES_BATCH = 1 << 21;
// With at least this many candidates per card name in a batch of piece
// lookups, sorting the whole batch by card name and position in three or
// four radix passes costs less than a comparison sort of each card name's
// candidates: there a sort takes about log2(64) = 6 mostly mispredicted
// comparisons per candidate. On names-1m (a million names) it saved 7% of
// the run's cycles; lists of 30,000 names seldom reach it.
inline constexpr std::uint64_t WHOLE_SORT_CANDIDATES = 64;
// With at least three quarters of the list in reach of a card name's length,
// the scan walks the list in file order, skipping the other lengths, instead
// of length by length: it then walks no name more than needed.
inline constexpr std::size_t FILE_ORDER_SHARE_NUMERATOR = 3;
inline constexpr std::size_t FILE_ORDER_SHARE_DENOMINATOR = 4;
// The blocks of the length-by-length walk skip the other lengths without a
// look but verify up to twice as many names, which pays only where four
// distances are computed at once. One at a time a distance costs twenty or
// more length checks, so file order pays from an eighth of the list on: on
// alphabet-2 a build without the wide steps computed 359,846 distances with
// the three quarters above, 310,149 with an eighth (the plain loop 310,698).
inline constexpr std::size_t FILE_ORDER_SHARE_ONE_BY_ONE_NUMERATOR = 1;
inline constexpr std::size_t FILE_ORDER_SHARE_ONE_BY_ONE_DENOMINATOR = 8;

// The learned figures are kept per bit length of the card name (1, 2-3,
// 4-7, ... bytes): names of about one length behave alike.
inline constexpr std::size_t BIT_LENGTHS = 64;
inline std::size_t bitLength(std::size_t n) {
  std::size_t bits = 0;
  for (; n > 0; n >>= 1) ++bits;
  return bits;
}

}  // namespace costModel
