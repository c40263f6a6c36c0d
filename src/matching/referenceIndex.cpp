#include "referenceIndex.h"

#include <algorithm>
#include <array>
#include <limits>

#include "costModel.h"
#include "grams.h"
#include "populatedPages.h"

std::uint64_t ReferenceIndex::postingCount(const NameList& names, std::size_t maxBigramNameLength) {
  std::uint64_t total = 0;
  for (const std::string_view name : names) {
    if (name.size() > MAX_NAME_LENGTH) continue;
    total += grams::indexedIn(name.size(), maxBigramNameLength);
  }
  return total;
}

ReferenceIndex::ReferenceIndex(const NameList& names, const std::vector<std::uint32_t>& byLength,
                               const std::vector<std::uint64_t>& signatures, std::size_t maxBigramNameLength) {
  const std::uint64_t total = postingCount(names, maxBigramNameLength);
  bucketBits = costModel::bucketBitsFor(total / costModel::INDEX_POSTINGS_PER_BUCKET, costModel::INDEX_MOST_BUCKET_BITS);
  const std::size_t bucketTotal = std::size_t{1} << bucketBits;
  // Every posting, by length of the names, then in file order, then in the
  // order of grams::forEachIndexed, is hashed once into (bucket, position,
  // id), kept in the storage of the signatures until those are gathered.
  static_assert(MAX_NAME_LENGTH - grams::BIGRAM < 64, "a gram position takes 6 bits");
  static_assert(costModel::INDEX_MOST_BUCKET_BITS <= 26, "a bucket and a position take 32 bits");
  buckets.assign(bucketTotal + 1, Bucket{0, 0});
  resizePopulated(postingSignatures, total);
  {
    std::size_t i = 0;
    for (std::uint32_t id : byLength) {
      const std::string_view name = names[id];
      if (name.size() > MAX_NAME_LENGTH) break;
      grams::forEachIndexed(name, maxBigramNameLength, [&](std::size_t at, std::size_t, std::uint64_t key) {
        const std::size_t bucket = bucketOf(key);
        ++buckets[bucket + 1].firstPosting;
        ++postingsUpTo[name.size() + 1];
        postingSignatures[i++] = std::uint64_t{bucket << 6 | at} << 32 | id;
      });
    }
  }
  for (std::size_t h = 1; h <= bucketTotal; ++h) buckets[h].firstPosting += buckets[h - 1].firstPosting;
  for (std::size_t length = 1; length < postingsUpTo.size(); ++length) postingsUpTo[length] += postingsUpTo[length - 1];
  // The postings are placed bucket by bucket in that order, then each
  // bucket is ordered by position with a stable counting sort, so that each
  // group keeps the order of lengths without a sort of all the postings'
  // keys, which would take 16 bytes a posting more while the index is built.
  // Until a bucket is sorted, the storage of its lengths holds the position
  // of each of its postings.
  resizePopulated(postingNames, total);
  resizePopulated(postingLengths, total);
  std::uint8_t* const positionOf = postingLengths.data();
  {
    std::vector<std::uint32_t> next(bucketTotal);
    for (std::size_t h = 0; h < bucketTotal; ++h) next[h] = buckets[h].firstPosting;
    for (std::size_t p = 0; p < total; ++p) {
      const std::uint64_t packed = postingSignatures[p];
      const std::uint32_t i = next[packed >> 38]++;
      postingNames[i] = static_cast<std::uint32_t>(packed);
      positionOf[i] = static_cast<std::uint8_t>(packed >> 32 & 63);
    }
  }
  // The length of each indexed name, small enough to stay in cache for the
  // pass below.
  std::vector<std::uint8_t> lengthOf(names.size(), 0);
  for (std::uint32_t id : byLength) {
    if (names[id].size() > MAX_NAME_LENGTH) break;
    lengthOf[id] = static_cast<std::uint8_t>(names[id].size());
  }
  std::uint32_t largestBucket = 0;
  for (std::size_t h = 0; h < bucketTotal; ++h) {
    largestBucket = std::max(largestBucket, buckets[h + 1].firstPosting - buckets[h].firstPosting);
  }
  // Each bucket is sorted into spareNames, then written back with the
  // lengths and signatures of its names.
  std::vector<std::uint32_t> spareNames(largestBucket);
  std::array<std::uint32_t, MAX_NAME_LENGTH + 1> nextAt;
  for (std::size_t h = 0; h < bucketTotal; ++h) {
    const std::uint32_t first = buckets[h].firstPosting;
    const std::uint32_t last = buckets[h + 1].firstPosting;
    buckets[h + 1].firstGroup = buckets[h].firstGroup;
    if (first == last) continue;
    nextAt.fill(0);
    for (std::uint32_t i = first; i < last; ++i) ++nextAt[positionOf[i]];
    std::uint32_t groups = 0;
    for (std::uint32_t at = 0, sum = first; at <= MAX_NAME_LENGTH; ++at) {
      const std::uint32_t count = nextAt[at];
      if (count > 0) {
        positionStarts.push_back(PositionStart{at, sum});
        ++groups;
      }
      nextAt[at] = sum - first;
      sum += count;
    }
    buckets[h + 1].firstGroup += groups;
    for (std::uint32_t i = first; i < last; ++i) spareNames[nextAt[positionOf[i]]++] = postingNames[i];
    for (std::uint32_t i = first; i < last; ++i) {
      const std::uint32_t id = spareNames[i - first];
      postingNames[i] = id;
      postingLengths[i] = lengthOf[id];
      postingSignatures[i] = signatures[id];
    }
  }
}

double ReferenceIndex::shareOfLengths(std::int64_t shortest, std::int64_t longest) const {
  const std::int64_t last = static_cast<std::int64_t>(MAX_NAME_LENGTH);
  const std::uint64_t all = postingsUpTo.back();
  if (all == 0 || shortest > longest || longest < 0 || shortest > last) return 0;
  const std::uint64_t within = postingsUpTo[static_cast<std::size_t>(std::min(longest, last)) + 1] -
                               postingsUpTo[static_cast<std::size_t>(std::max<std::int64_t>(shortest, 0))];
  return static_cast<double>(within) / static_cast<double>(all);
}

ReferenceIndex::Postings ReferenceIndex::fromLength(const Postings& group, std::size_t shortest) {
  // A binary search whose steps compile to conditional moves: the groups
  // are short and the outcome of each step unpredictable.
  const std::uint8_t* first = group.lengths;
  for (std::size_t count = group.count; count > 1;) {
    const std::size_t half = count / 2;
    first = first[half - 1] < shortest ? first + half : first;
    count -= half;
  }
  if (group.count > 0 && *first < shortest) ++first;
  const std::size_t skip = static_cast<std::size_t>(first - group.lengths);
  return Postings{group.names + skip, first, group.signatures + skip, group.count - skip};
}
