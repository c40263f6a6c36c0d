// An inverted index of the short pieces (grams) of reference names, for
// finding the few names that can lie within k edits of a card name: split the
// card name into k + 1 disjoint grams, and by pigeonhole any name within k
// edits holds one of them unchanged, shifted by at most k. A gram's postings
// are grouped by the byte at which the gram starts, each group ordered by
// name length, so a search reads just the postings at a reachable position
// and of a reachable length.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grams.h"
#include "nameList.h"

class ReferenceIndex {
 public:
  // A gram of the searched name: where it starts and how many bytes it has.
  struct Piece {
    std::size_t position;
    std::size_t size;
  };
  // Postings of a bucket, as parallel arrays: for posting i, in which name
  // the gram occurs (its position in the list), how long that name is and
  // its signature (nameSignature.h), kept here so that a search reads
  // postings front to back instead of looking names up all over memory.
  // Grams sharing a bucket share its postings, so a few may be foreign;
  // callers verify every candidate anyway.
  struct Postings {
    const std::uint32_t* names;
    const std::uint8_t* lengths;
    const std::uint64_t* signatures;
    std::size_t count;
  };

  // Largest name length the index can hold.
  static constexpr std::size_t MAX_NAME_LENGTH = 64;

  // Indexes the 3-byte grams of every name of at most MAX_NAME_LENGTH bytes,
  // and the first and last 2-byte grams of those of at most
  // maxBigramNameLength bytes (grams::forEachIndexed).
  // byLength lists the positions of all names ordered by length, then by
  // position; signatures[i] is the signature of names[i]. Fewer than 2^32
  // names and postings.
  ReferenceIndex(const NameList& names, const std::vector<std::uint32_t>& byLength,
                 const std::vector<std::uint64_t>& signatures, std::size_t maxBigramNameLength);

  // Number of postings such an index holds: what building it costs.
  static std::uint64_t postingCount(const NameList& names, std::size_t maxBigramNameLength);

  // The memory the index takes.
  std::uint64_t bytes() const {
    return buckets.size() * sizeof(Bucket) + positionStarts.size() * sizeof(PositionStart) +
           postingNames.size() * (sizeof(std::uint32_t) + sizeof(std::uint8_t) + sizeof(std::uint64_t));
  }

  // Pieces are looked up by bucket, a number below bucketCount(); pieces of
  // different grams may share one.
  std::size_t bucketCount() const { return buckets.size() - 1; }
  std::size_t bucketOf(std::string_view name, const Piece& piece) const {
    return bucketOf(grams::key(name.data() + piece.position, piece.size));
  }

  // Where the postings of one gram position begin within a bucket.
  struct PositionStart {
    std::uint32_t position;
    std::uint32_t firstPosting;
  };
  // The groups of a bucket whose gram starts at a byte from lowest to
  // highest, by position, each ordered by name length. Their postings lie
  // one group after the other: the span's postings are all of theirs.
  struct Span {
    const PositionStart* firstGroup;
    const PositionStart* endGroup;
    std::uint32_t endPosting;
    std::size_t groupCount() const { return static_cast<std::size_t>(endGroup - firstGroup); }
  };
  Span span(std::size_t bucket, std::size_t lowest, std::size_t highest) const {
    const PositionStart* group = positionStarts.data() + buckets[bucket].firstGroup;
    const PositionStart* lastGroup = positionStarts.data() + buckets[bucket + 1].firstGroup;
    while (group != lastGroup && group->position < lowest) ++group;
    const PositionStart* end = group;
    while (end != lastGroup && end->position <= highest) ++end;
    const std::uint32_t endPosting = end != lastGroup ? end->firstPosting : buckets[bucket + 1].firstPosting;
    return Span{group, end, endPosting};
  }
  // The postings of a span's group, and of the whole span.
  Postings postingsOf(const Span& span, const PositionStart* group) const {
    return postingsBetween(group->firstPosting, group + 1 != span.endGroup ? group[1].firstPosting : span.endPosting);
  }
  // A span of at least one group.
  Postings postingsOf(const Span& span) const { return postingsBetween(span.firstGroup->firstPosting, span.endPosting); }

  // Asks the processor to fetch a bucket's entry, for a search some steps
  // ahead; once that has arrived, its first group and postings.
  void prefetchBucket(std::size_t bucket) const { __builtin_prefetch(buckets.data() + bucket); }
  void prefetchPostings(std::size_t bucket) const {
    const Bucket& b = buckets[bucket];
    __builtin_prefetch(positionStarts.data() + b.firstGroup);
    __builtin_prefetch(postingLengths.data() + b.firstPosting);
    __builtin_prefetch(postingSignatures.data() + b.firstPosting);
  }

  // The share of all postings that belong to names of shortest to longest
  // bytes.
  double shareOfLengths(std::int64_t shortest, std::int64_t longest) const;

  // The part of a group ordered by length from its first name of at least
  // shortest bytes on.
  static Postings fromLength(const Postings& group, std::size_t shortest);

 private:
  // Where a bucket's postings and its entries in positionStarts begin; the
  // next bucket's values end them.
  struct Bucket {
    std::uint32_t firstPosting;
    std::uint32_t firstGroup;
  };
  std::size_t bucketOf(std::uint64_t gramKey) const { return grams::slotOf(gramKey, bucketBits); }
  Postings postingsBetween(std::uint32_t first, std::uint32_t end) const {
    return Postings{postingNames.data() + first, postingLengths.data() + first, postingSignatures.data() + first,
                    end - first};
  }

  int bucketBits;
  std::vector<Bucket> buckets;
  std::vector<PositionStart> positionStarts;
  std::vector<std::uint32_t> postingNames;
  std::vector<std::uint8_t> postingLengths;
  std::vector<std::uint64_t> postingSignatures;
  // postingsUpTo[length + 1]: the postings of names of at most length bytes.
  std::array<std::uint64_t, MAX_NAME_LENGTH + 2> postingsUpTo{};
};
