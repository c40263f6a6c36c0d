// Every tuning figure of the matcher, each a named constant with what it
// trades: the unit costs the planner (planner.h) prices lookups with, in
// about nanoseconds, the thresholds of its choices, and the sizes the lookups
// and indexes are tuned by. pricing.h turns what the lookups count into costs
// with these. `bench-costs` (bench/costs.cpp) times the unit costs on the
// machine at hand and prints them beside these values; bench/README.md keeps
// what it measured. Only speed depends on any of them: every value gives the
// same answers.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace costModel {

// --- Unit costs, in about nanoseconds. What the planner needs is their
// ratios, which hold better across machines than the figures.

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
// cache (names-1m, bench/README.md).
inline constexpr std::uint64_t GRAM_COUNTS_UNCACHED_BUILD_COST = 150;
inline constexpr std::uint64_t CACHED_NAME_BYTES = 8 << 20;
// Building the gram tally (pieceChoice.h), per byte of the reference list: a
// hash and a saturating count.
inline constexpr std::uint64_t TALLY_BUILD_COST = 6;
// Counting one posting of the gram counts: a read and an increment.
inline constexpr std::uint64_t COUNTED_POSTING_COST = 1;
// Setting up one bounded distance, whatever its length.
inline constexpr std::uint64_t DISTANCE_CALL_COST = 16;
// One posting of a card name's pieces in the piece lookup (pieceLookup.h):
// collecting it, sorting it among the candidates and its share of the
// verifying. Most postings of a name's pieces fall on the same few names or
// out of reach of the piece's position, so a posting costs far less than a
// name of the scan, which tests a signature and, for long names at a large
// limit, verifies about one name in two (names-1m, bench/README.md).
inline constexpr std::uint64_t PIECE_POSTING_COST = 4;

// --- Thresholds of the planner's choices.

// A card name is first tried against this many names at the top of the list,
// in file order, before any table of the whole list is built: lists of near
// copies and tiny alphabets end there, at the price of at most this many
// distances for the others.
inline constexpr std::size_t FIRST_NAMES = 8;
// Once the piece index is built and the walk from the top is over, the
// first names are asked only while they answer at least one in
// FIRST_NAMES_LEAST_SHARE of the card names asked, judged once
// FIRST_NAMES_TRIAL names have been asked since: the lookups answer from the
// top of the list too, and the first names' test of a name they do not
// answer costs about a tenth of a piece lookup (30,000 names: 560
// instructions against 6,000), for 9 answers in 83,000 names.
inline constexpr std::uint64_t FIRST_NAMES_TRIAL = 1024;
inline constexpr std::uint64_t FIRST_NAMES_LEAST_SHARE = 16;
// The walk from the top (WalkPlanner, planner.h) covers the names up to a
// reach that starts at WALK_FIRST_REACH and grows WALK_GROWTH-fold whenever
// a card name it missed passes in the next stretch, which a name it misses
// also walks: each step of growth costs a miss that many more names, so a
// few large steps keep the stretches walked in vain short against the
// answers they learn from.
inline constexpr std::size_t WALK_GROWTH = 8;
inline constexpr std::size_t WALK_FIRST_REACH = FIRST_NAMES * WALK_GROWTH;
// The walk grows no further than this many names: what it can spend on a
// card name it does not answer stays within this many signature tests and
// the distances they leave, however the answers lie.
inline constexpr std::size_t WALK_MOST_NAMES = 4096;
// The walk goes on while it answers at least one card name in
// WALK_ANSWER_SHARE of those it is asked, judged on each WALK_TRIAL names
// on their own: a name it misses has cost it the walk of its reach and of
// the stretch after it in vain and still takes another lookup, while a name
// it answers spares that lookup, taken to cost about what the walk of a
// stretch does; at one answer in two the two balance.
inline constexpr std::uint64_t WALK_TRIAL = 64;
inline constexpr std::uint64_t WALK_ANSWER_SHARE = 2;
// A window of at most this many names is scanned unweighed: cheaper than
// weighing any lookup.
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
// The share of the gram counts' margin, in eighths, given up to leave out
// the grams of a card name with the longest posting lists: more spares
// postings to count, but leaves more candidates to verify (bench/README.md).
inline constexpr std::size_t COUNTS_SKIPPED_EIGHTHS = 5;
// Gram counts are priced with verifying the share of the names in reach
// they leave once COUNTS_TRIAL card names of a bit length have been counted,
// before that by the counting alone.
inline constexpr std::uint64_t COUNTS_TRIAL = 16;
// Counting grams and verifying what they leave is taken only where it costs
// less than half the scan: a margin for what the estimates leave out (the
// counts' clearing and sorting, the answer found early in a scan).
inline constexpr std::uint64_t COUNTS_SPEEDUP = 2;
// The learned figures are kept per bit length of the card name (1, 2-3,
// 4-7, ... bytes): names of about one length behave alike.
inline constexpr std::size_t BIT_LENGTHS = 64;
inline std::size_t bitLength(std::size_t n) {
  std::size_t bits = 0;
  for (; n > 0; n >>= 1) ++bits;
  return bits;
}

// --- Sizes the lookups work in.

// answerInOrder matches the card names a chunk at a time and gives a chunk's
// answers before it matches the next: a chunk ends after this many cards or
// this many bytes of new names, so that long names, which take longest, still
// show progress, while a chunk stays large enough for the piece lookups to
// read each bucket once for many names.
inline constexpr std::size_t CHUNK_CARDS = 16384;
inline constexpr std::size_t CHUNK_NAME_BYTES = 1 << 20;
// The candidates of the card names looked up together take 16 bytes each: a
// batch of piece lookups ends when their postings reach this, and one whose
// candidates pass half of it all the same is answered in parts, which bounds
// the memory whatever the number of cards (32 MB, unless one piece alone
// has more candidates; batchSize.h).
inline constexpr std::uint64_t PIECES_BATCH = 1 << 21;
// Where the piece index holds more than UNCACHED_INDEX_BYTES (the third level
// cache of the benchmark machine, 32 MiB shared by its cores), a batch grows
// up to PIECES_BATCH_GROWTH times PIECES_BATCH postings, sized for a
// GROWN_BATCH_SHARE-th of PIECES_BATCH candidates: dictionary 0.94 of the
// CPU, names-1m 0.94. Grown over indexes that fit in cache, the larger sorts
// cost more than the sweep saves (acgt 1.14; bench/README.md, "Batches that
// grow over a large index").
inline constexpr std::uint64_t UNCACHED_INDEX_BYTES = std::uint64_t{32} << 20;
inline constexpr std::uint64_t PIECES_BATCH_GROWTH = 16;
inline constexpr std::uint64_t GROWN_BATCH_SHARE = 4;
// With at least this many candidates per card name in a batch of piece
// lookups, one radix sort of the whole batch by card name and position costs
// less than a comparison sort of each card name's candidates, whose
// comparisons are mostly mispredicted.
inline constexpr std::uint64_t WHOLE_SORT_CANDIDATES = 32;
// Bits of a digit of the radix sort (countingSort.h): 2^11 counters stay in
// the first-level cache, and keys below 2^33 take at most three passes.
inline constexpr int RADIX_DIGIT_BITS = 11;
// The reference names are ordered by length with a counting sort where its
// table, one count per length up to the longest, is at most this many per
// name and COUNTING_SORT_SPARE_KEYS more: then it costs less than comparing.
inline constexpr std::size_t COUNTING_SORT_KEYS_PER_NAME = 4;
inline constexpr std::size_t COUNTING_SORT_SPARE_KEYS = 256;
// With at least three quarters of the list in reach of a card name's length,
// the scan walks the list in file order, skipping the other lengths, instead
// of length by length: it then walks no name more than needed.
inline constexpr std::size_t FILE_ORDER_SHARE_NUMERATOR = 3;
inline constexpr std::size_t FILE_ORDER_SHARE_DENOMINATOR = 4;
// The blocks of the length-by-length walk skip the other lengths without a
// look but verify up to twice as many names, which pays only where four
// distances are computed at once. One at a time a distance costs twenty or
// more length checks, so file order pays from an eighth of the list on
// (alphabet-2 without the wide steps, bench/README.md).
inline constexpr std::size_t FILE_ORDER_SHARE_ONE_BY_ONE_NUMERATOR = 1;
inline constexpr std::size_t FILE_ORDER_SHARE_ONE_BY_ONE_DENOMINATOR = 8;
// Positions in the first block of the length-by-length walk; each next block
// is twice as long. Small, so that a name passed near the top of the list is
// found after few names; the doubling keeps the blocks few.
inline constexpr std::size_t FIRST_SCAN_BLOCK = 16;
// The gram counts are cleared whole after a card name whose counting meets
// at least a quarter of the names' counts, else count by count: a whole
// clear writes every count, a count by count one notes each touched count.
inline constexpr std::uint64_t COUNTS_CLEAR_ALL_SHARE = 4;
// Where the candidates lie all over memory, a list of more than
// FETCH_AHEAD_NAME_BYTES as held in memory (more than a core's own cache, 1
// MiB of second level on the benchmark machine, holds), the verifier asks
// for a candidate's signature and start this many candidates ahead, and for
// its bytes this many: far enough for the fetch to arrive, near enough to
// stay in cache.
inline constexpr std::uint64_t FETCH_AHEAD_NAME_BYTES = 1 << 20;
inline constexpr std::ptrdiff_t PREFETCH_STARTS_AHEAD = 16;
inline constexpr std::ptrdiff_t PREFETCH_BYTES_AHEAD = 8;
// The piece lookups of a batch ask for the entry of a bucket and the query
// of its card name this many lookups ahead, and for its first postings
// this many.
inline constexpr std::size_t PREFETCH_BUCKETS_AHEAD = 8;
inline constexpr std::size_t PREFETCH_POSTINGS_AHEAD = 4;
// A piece looked up at several positions has all their groups' postings
// tested at once, lengths and all, and the lengths of the few kept checked
// after, while the postings that this tests beyond the lengths in reach
// number at most this many per group: a short group costs more in its
// length search and its call to the filter than its postings. Measured
// between names of a few lengths (30,000 names, cheaper with more) and
// names of every length from 8 to 40 (dearer with more).
inline constexpr std::size_t SPAN_POSTINGS_PER_GROUP = 16;
// Up to a limit of this many edits the walks ask the kernels for the full
// band of the limit at once, as nearly every name they verify is beyond it;
// past it a close pair (an edited copy of a long name) costs far less in the
// narrow bands that settle it than in the full band, and the narrow tries
// are left to the kernel.
inline constexpr std::int64_t FULL_BAND_LIMIT = 1024;

// The distinct card names' table (distinctNames.h) keeps at least this many
// slots per name, so that probe runs stay short; each slot takes 8 bytes.
inline constexpr std::size_t DISTINCT_SLOTS_PER_NAME = 2;
// A list of names over at most this many distinct bytes gives each byte a
// signature class of its own (nameSignature.h), 64 / classes bits to count
// it with (4 bits at 16 bytes); more bytes would have the 2 bits of the
// general text's 32 classes.
inline constexpr std::size_t SIGNATURE_OWN_CLASSES = 16;

// --- Table sizes of the indexes: more buckets share fewer foreign grams but
// take more memory and cache.

// Tables have at least 2^LEAST_BUCKET_BITS slots.
inline constexpr int LEAST_BUCKET_BITS = 10;
// The piece index: a bucket per eight postings, up to 2^24 buckets. Most
// grams recur in many names, so most grams still get a bucket of their own.
inline constexpr std::uint64_t INDEX_POSTINGS_PER_BUCKET = 8;
inline constexpr int INDEX_MOST_BUCKET_BITS = 24;
// The gram counts: a bucket per 32 postings, up to 2^20 buckets. The common
// grams of real text still get a bucket of their own, and the bucket table
// stays small.
inline constexpr std::uint64_t GRAM_COUNTS_POSTINGS_PER_BUCKET = 32;
inline constexpr int GRAM_COUNTS_MOST_BUCKET_BITS = 20;
// The gram tally (pieceChoice.h): 2^16 saturating counts, 128 KB, small
// enough to stay in cache while pieces are chosen, large enough that few
// grams of a list share a count.
inline constexpr int TALLY_BITS = 16;

// Bits of a table of at least entries slots, from LEAST_BUCKET_BITS to most.
inline int bucketBitsFor(std::uint64_t entries, int most) {
  int bits = LEAST_BUCKET_BITS;
  while (bits < most && (std::uint64_t{1} << bits) < entries) ++bits;
  return bits;
}

}  // namespace costModel
