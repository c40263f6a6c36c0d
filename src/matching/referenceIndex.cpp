#include "referenceIndex.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Grams of 2 bytes serve only card names too short for enough 3-byte ones.
const std::size_t MIN_GRAM = 2;
const std::size_t MAX_GRAM = 3;

std::uint64_t gramsOf(std::size_t nameLength, std::size_t gramSize) {
  return nameLength >= gramSize ? nameLength - gramSize + 1 : 0;
}

// Bits of a table of at least entries slots, from 10 to most.
int bitsFor(std::uint64_t entries, int most) {
  int bits = 10;
  while (bits < most && (std::uint64_t{1} << bits) < entries) ++bits;
  return bits;
}

}  // namespace

std::uint64_t ReferenceIndex::postingCount(const NameList& names, std::size_t maxBigramNameLength) {
  std::uint64_t total = 0;
  for (const std::string_view name : names) {
    if (name.size() > MAX_NAME_LENGTH) continue;
    total += gramsOf(name.size(), 3);
    if (name.size() <= maxBigramNameLength) total += gramsOf(name.size(), 2);
  }
  return total;
}

ReferenceIndex::ReferenceIndex(const NameList& names, const std::vector<std::uint32_t>& byLength,
                               const std::vector<std::uint64_t>& signatures, std::size_t maxBigramNameLength) {
  const std::uint64_t total = postingCount(names, maxBigramNameLength);
  // Most grams recur in many names: a bucket per eight postings still leaves
  // most grams a bucket of their own.
  bucketBits = bitsFor(total / 8, 24);
  const std::size_t bucketTotal = std::size_t{1} << bucketBits;
  // Calls visit(bucket, position, id) for every posting, by length of the
  // names, then in file order, then by gram size and position.
  auto forEachPosting = [&](auto&& visit) {
    for (std::uint32_t id : byLength) {
      const std::string_view name = names[id];
      if (name.size() > MAX_NAME_LENGTH) break;
      const std::size_t smallest = name.size() <= maxBigramNameLength ? MIN_GRAM : 3;
      for (std::size_t size = smallest; size <= MAX_GRAM; ++size) {
        for (std::size_t at = 0; at + size <= name.size(); ++at) visit(bucketOf(gramKey(name.data() + at, size)), at, id);
      }
    }
  };
  // The postings are placed bucket by bucket in that order, then each
  // bucket is ordered by position with a stable counting sort, so that each
  // group keeps the order of lengths: no sort of keys of all the postings
  // at once, which took 16 bytes a posting more while the index was built.
  buckets.assign(bucketTotal + 1, Bucket{0, 0});
  forEachPosting([&](std::size_t bucket, std::size_t, std::uint32_t) { ++buckets[bucket + 1].firstPosting; });
  for (std::size_t h = 1; h <= bucketTotal; ++h) buckets[h].firstPosting += buckets[h - 1].firstPosting;
  postingNames.resize(total);
  std::vector<std::uint8_t> positionOf(total);
  {
    std::vector<std::uint32_t> next(bucketTotal);
    for (std::size_t h = 0; h < bucketTotal; ++h) next[h] = buckets[h].firstPosting;
    forEachPosting([&](std::size_t bucket, std::size_t at, std::uint32_t id) {
      const std::uint32_t i = next[bucket]++;
      postingNames[i] = id;
      positionOf[i] = static_cast<std::uint8_t>(at);
    });
  }
  std::uint32_t largestBucket = 0;
  for (std::size_t h = 0; h < bucketTotal; ++h) {
    largestBucket = std::max(largestBucket, buckets[h + 1].firstPosting - buckets[h].firstPosting);
  }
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
    std::copy(spareNames.begin(), spareNames.begin() + (last - first), postingNames.begin() + first);
  }
  positionOf = std::vector<std::uint8_t>();

  // The length of each indexed name, small enough to stay in cache for the
  // pass below.
  std::vector<std::uint8_t> lengthOf(names.size(), 0);
  for (std::uint32_t id : byLength) {
    if (names[id].size() > MAX_NAME_LENGTH) break;
    lengthOf[id] = static_cast<std::uint8_t>(names[id].size());
  }
  postingLengths.resize(total);
  postingSignatures.resize(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint32_t id = postingNames[i];
    postingLengths[i] = lengthOf[id];
    postingSignatures[i] = signatures[id];
  }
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

std::uint64_t ReferenceIndex::gramKey(const char* gram, std::size_t size) {
  std::uint64_t key = size;
  for (std::size_t i = 0; i < size; ++i) key = key << 8 | static_cast<unsigned char>(gram[i]);
  return key;
}

std::size_t ReferenceIndex::bucketOf(std::uint64_t gramKey) const {
  return static_cast<std::size_t>((gramKey * 0x9E3779B97F4A7C15ull) >> (64 - bucketBits));
}

