// An inverted index of the short pieces (grams) of reference names, for
// finding the few names that can lie within k edits of a card name: split the
// card name into k + 1 disjoint grams, and by pigeonhole any name within k
// edits holds one of them unchanged, shifted by at most k. A gram's postings
// are grouped by name length, each group in file order, so a search reads
// only names of a length in reach, front to back, and can stop a group at the
// first name it verifies.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ReferenceIndex {
 public:
  // One occurrence of a gram: in which name (its position in the list), how
  // long that name is, at which byte the gram starts and the name's
  // signature (nameSignature.h), kept here so that a search reads postings
  // front to back instead of looking names up all over memory.
  struct Posting {
    std::uint32_t name;
    std::uint16_t length;
    std::uint16_t position;
    std::uint64_t signature;
  };
  // A gram of the searched name: where it starts and how many bytes it has.
  struct Piece {
    std::size_t position;
    std::size_t size;
  };
  // Postings of one bucket, ordered by name length, then by position in the
  // list. Grams sharing a bucket share its postings, so a range may hold a
  // few foreign ones; callers verify every candidate anyway.
  struct Range {
    const Posting* begin;
    const Posting* end;
  };

  // Largest name length the index can hold.
  static constexpr std::size_t MAX_NAME_LENGTH = 255;

  // Indexes the 3-byte grams of every name of at most maxNameLength bytes (at
  // most MAX_NAME_LENGTH), and the 2-byte grams of those of at most
  // maxBigramNameLength bytes. byLength lists the positions of all names
  // ordered by length, then by position; signatures[i] is the signature of
  // names[i]. Fewer than 2^32 names and postings.
  ReferenceIndex(const std::vector<std::string>& names, const std::vector<std::uint32_t>& byLength,
                 const std::vector<std::uint64_t>& signatures, std::size_t maxNameLength,
                 std::size_t maxBigramNameLength);

  // Number of postings such an index holds: what building it costs.
  static std::uint64_t postingCount(const std::vector<std::string>& names, std::size_t maxNameLength,
                                    std::size_t maxBigramNameLength);

  // Chooses count disjoint grams of name, of 3 bytes or, when allowBigrams,
  // 2 bytes, with about the fewest postings in total, the rarest first. False
  // when they do not fit into name.
  // Reuses internal scratch space, so one index serves one search at a time.
  bool choosePieces(std::string_view name, std::size_t count, bool allowBigrams, std::vector<Piece>& pieces) const;

  // Pieces are looked up by bucket, a number below bucketCount(); pieces of
  // different grams may share one.
  std::size_t bucketCount() const { return buckets.size() - 1; }
  std::size_t bucketOf(std::string_view name, const Piece& piece) const {
    return bucketOf(gramKey(name.data() + piece.position, piece.size));
  }

  // Calls visit(length, range) for the postings of the bucket for names of
  // each length from shortest to longest bytes that has any, in that order;
  // together they are one stretch of memory, read front to back.
  template <typename Visit>
  void forEachLength(std::size_t bucket, std::size_t shortest, std::size_t longest, Visit&& visit) const {
    const std::uint32_t bucketEnd = buckets[bucket + 1].firstPosting;
    const LengthStart* length = lengthStarts.data() + buckets[bucket].firstLength;
    const LengthStart* lastLength = lengthStarts.data() + buckets[bucket + 1].firstLength;
    while (length != lastLength && length->length < shortest) ++length;
    for (; length != lastLength && length->length <= longest; ++length) {
      const std::uint32_t end = length + 1 != lastLength ? length[1].firstPosting : bucketEnd;
      visit(std::size_t{length->length}, Range{entries.data() + length->firstPosting, entries.data() + end});
    }
  }

 private:
  // Where a bucket's postings and its entries in lengthStarts begin; the
  // next bucket's values end them.
  struct Bucket {
    std::uint32_t firstPosting;
    std::uint32_t firstLength;
  };
  // Where the postings of one name length begin within a bucket.
  struct LengthStart {
    std::uint32_t length;
    std::uint32_t firstPosting;
  };

  static std::uint64_t gramKey(const char* gram, std::size_t size);
  std::size_t bucketOf(std::uint64_t gramKey) const;
  static std::size_t tallyOf(std::uint64_t gramKey);

  int bucketBits;
  std::vector<Bucket> buckets;
  std::vector<LengthStart> lengthStarts;
  std::vector<Posting> entries;
  // Postings per gram, saturating, by a shorter hash of the gram: a table
  // small enough to stay in cache while pieces are chosen.
  std::vector<std::uint16_t> tally;

  mutable std::vector<std::uint64_t> bestCost;
  mutable std::vector<std::uint8_t> choice;
  mutable std::vector<std::uint32_t> gramCost;
};
