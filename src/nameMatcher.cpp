#include "nameMatcher.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Stable counting sort of items by key(item), a number below keys.
template <typename Item, typename Key>
std::vector<Item> countingSort(const std::vector<Item>& items, std::size_t keys, Key key) {
  std::vector<std::size_t> next(keys + 1, 0);
  for (const Item& item : items) ++next[key(item) + 1];
  for (std::size_t k = 1; k <= keys; ++k) next[k] += next[k - 1];
  std::vector<Item> sorted(items.size());
  for (const Item& item : items) sorted[next[key(item)]++] = item;
  return sorted;
}

// Card names whose length plus limit is at most this are searched through
// the index; longer ones meet only the few names of their own length range.
const std::size_t INDEXED_LENGTH = ReferenceIndex::MAX_NAME_LENGTH;
// A length range of at most this many names is scanned: cheaper than looking
// up k + 1 posting lists.
const std::size_t SMALL_RANGE = 32;
const std::uint32_t NO_NAME = std::numeric_limits<std::uint32_t>::max();
// Building the index costs about as much per posting as scanning names costs
// per name (measured: some 30 ns against 5).
const std::uint64_t BUILD_COST_PER_POSTING = 6;

std::int64_t magnitude(std::int64_t x) { return x < 0 ? -x : x; }

}  // namespace

std::int64_t largestAcceptedDistance(std::size_t nameLength, float tolerance) {
  const float threshold = static_cast<float>(static_cast<float>(nameLength) * tolerance);
  auto accepted = [threshold](std::int64_t distance) {
    return static_cast<float>(distance) < threshold;
  };
  // accepted() is monotone in distance: find its last true value by bisection
  // between a passing lo (-1 stands for "none") and a failing hi.
  std::int64_t lo = -1;
  std::int64_t hi = static_cast<std::int64_t>(std::max(threshold, 0.0f)) + 1;
  while (hi - lo > 1) {
    std::int64_t mid = lo + (hi - lo) / 2;
    (accepted(mid) ? lo : hi) = mid;
  }
  return lo;
}

NameMatcher::NameMatcher(const std::vector<std::string>& referenceNames, float maxShare)
    : names(referenceNames), tolerance(maxShare) {
  // Positions are kept in 32 bits; a longer list is walked plainly.
  if (names.size() >= NO_NAME) return;
  signatures.reserve(names.size());
  for (const std::string& name : names) signatures.push_back(nameSignature(name));

  byLength.resize(names.size());
  std::iota(byLength.begin(), byLength.end(), 0);
  std::stable_sort(byLength.begin(), byLength.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return names[a].size() < names[b].size(); });
  for (std::size_t i = 0; i < byLength.size(); ++i) {
    const std::size_t length = names[byLength[i]].size();
    if (distinctLengths.empty() || distinctLengths.back() != length) {
      distinctLengths.push_back(length);
      lengthStart.push_back(i);
    }
  }
  lengthStart.push_back(byLength.size());

  // Names to verify are read from all over the list; packed into one buffer,
  // short ones mostly stay in cache.
  packedStart.reserve(names.size() + 1);
  for (const std::string& name : names) {
    packedStart.push_back(packedNames.size());
    if (name.size() <= INDEXED_LENGTH) packedNames += name;
  }
  packedStart.push_back(packedNames.size());

  // Card names too short for k + 1 grams of 3 bytes need 2-byte grams, and
  // only from names within reach of such card names.
  for (std::size_t length = 1; length <= INDEXED_LENGTH; ++length) {
    const std::int64_t limit = largestAcceptedDistance(length, tolerance);
    const std::size_t pieceCount = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)) + 1;
    if (length + pieceCount - 1 > INDEXED_LENGTH) break;
    if (limit >= 1 && 3 * pieceCount > length && 2 * pieceCount <= length) {
      bigramNameLength = std::max(bigramNameLength, length + pieceCount - 1);
    }
  }
  const std::uint64_t postings = ReferenceIndex::postingCount(names, INDEXED_LENGTH, bigramNameLength);
  // Postings are counted in 32 bits; beyond, names are only ever scanned.
  indexCost = postings < std::numeric_limits<std::uint32_t>::max() ? postings * BUILD_COST_PER_POSTING
                                                                   : std::numeric_limits<std::uint64_t>::max();
}

NameMatcher::Query NameMatcher::makeQuery(std::string_view cardName) const {
  return Query{cardName, largestAcceptedDistance(cardName.size(), tolerance), nameSignature(cardName)};
}

NameMatcher::Route NameMatcher::routeOf(const Query& query, std::size_t& rangeSize) const {
  rangeSize = 0;
  if (query.limit < 0) return Route::NONE;
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const std::size_t pieceCount = k + 1;
  const bool indexable = k >= 1 && n + k <= INDEXED_LENGTH && 2 * pieceCount <= n &&
                         (3 * pieceCount <= n || n + k <= bigramNameLength) &&
                         indexCost != std::numeric_limits<std::uint64_t>::max();
  if (!indexable) return Route::SCAN;
  const auto lo = std::lower_bound(distinctLengths.begin(), distinctLengths.end(), n - k);
  const auto hi = std::upper_bound(distinctLengths.begin(), distinctLengths.end(), n + k);
  rangeSize = lengthStart[static_cast<std::size_t>(hi - distinctLengths.begin())] -
              lengthStart[static_cast<std::size_t>(lo - distinctLengths.begin())];
  return rangeSize > SMALL_RANGE ? Route::INDEX : Route::SCAN;
}

// Builds the index once scans would have cost about as much as building it.
bool NameMatcher::useIndex(std::uint64_t scanCostToCome) const {
  if (index) return true;
  if (scanCost + scanCostToCome < indexCost) {
    scanCost += scanCostToCome;
    return false;
  }
  index = std::make_unique<ReferenceIndex>(names, byLength, signatures, INDEXED_LENGTH, bigramNameLength);
  return true;
}

bool NameMatcher::choosePieces(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  return index->choosePieces(query.name, k + 1, n + k <= bigramNameLength, pieces);
}

std::int64_t NameMatcher::firstPassing(std::string_view cardName) const {
  const Query query = makeQuery(cardName);
  if (query.limit < 0) return -1;
  if (byLength.size() != names.size()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (boundedLevenshteinDistance(cardName, names[i], query.limit) <= query.limit) {
        return static_cast<std::int64_t>(i);
      }
    }
    return -1;
  }
  std::size_t rangeSize;
  if (routeOf(query, rangeSize) == Route::INDEX && useIndex(rangeSize) && choosePieces(query)) {
    candidates.clear();
    for (const ReferenceIndex::Piece& piece : pieces) {
      collectCandidates(query, index->bucketOf(cardName, piece), piece.position, 0);
    }
    return firstVerified(query, candidates.data(), candidates.data() + candidates.size());
  }
  return scanLengths(query);
}

std::vector<std::int64_t> NameMatcher::firstPassingEach(const std::vector<std::string_view>& cardNames) const {
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  if (byLength.size() != names.size()) {
    for (std::size_t i = 0; i < cardNames.size(); ++i) answers[i] = firstPassing(cardNames[i]);
    return answers;
  }
  std::vector<Query> queries;
  queries.reserve(cardNames.size());
  std::vector<std::uint32_t> viaIndex;
  std::uint64_t scanCostToCome = 0;
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    queries.push_back(makeQuery(cardNames[i]));
    std::size_t rangeSize;
    const Route route = routeOf(queries.back(), rangeSize);
    if (route == Route::SCAN) answers[i] = scanLengths(queries.back());
    if (route == Route::INDEX) {
      viaIndex.push_back(static_cast<std::uint32_t>(i));
      scanCostToCome += rangeSize;
    }
  }
  if (!useIndex(scanCostToCome)) {
    for (std::uint32_t i : viaIndex) answers[i] = scanLengths(queries[i]);
    return answers;
  }

  // One task per chosen piece, ordered by bucket, so that each bucket is read
  // once for all the names that need it.
  struct Task {
    std::uint32_t query;
    std::uint32_t bucket;
    std::size_t at;
  };
  std::vector<Task> tasks;
  tasks.reserve(viaIndex.size() * 4);
  for (std::uint32_t i : viaIndex) {
    if (!choosePieces(queries[i])) {
      answers[i] = scanLengths(queries[i]);
      continue;
    }
    for (const ReferenceIndex::Piece& piece : pieces) {
      tasks.push_back(Task{i, static_cast<std::uint32_t>(index->bucketOf(queries[i].name, piece)), piece.position});
    }
  }
  const std::vector<Task> byBucket =
      countingSort(tasks, index->bucketCount(), [](const Task& task) { return task.bucket; });

  // The candidates of all names, then grouped by name, each name's verified
  // in file order up to the first that passes.
  candidates.clear();
  for (const Task& task : byBucket) collectCandidates(queries[task.query], task.bucket, task.at, task.query);
  std::vector<std::uint64_t> byQuery =
      countingSort(candidates, cardNames.size(), [](std::uint64_t c) { return static_cast<std::size_t>(c >> 32); });
  for (auto first = byQuery.begin(); first != byQuery.end();) {
    const std::uint32_t query = static_cast<std::uint32_t>(*first >> 32);
    auto last = first;
    while (last != byQuery.end() && (*last >> 32) == query) ++last;
    answers[query] = firstVerified(queries[query], &*first, &*first + (last - first));
    first = last;
  }
  return answers;
}

std::string_view NameMatcher::nameOf(std::uint32_t id) const {
  if (packedStart[id + 1] == packedStart[id] && !names[id].empty()) return names[id];
  return std::string_view(packedNames.data() + packedStart[id], packedStart[id + 1] - packedStart[id]);
}

// Every name of a length within the limit, each length in file order; a
// length's walk stops at the best position found so far.
std::int64_t NameMatcher::scanLengths(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  pattern.assign(query.name);
  const auto lo = std::lower_bound(distinctLengths.begin(), distinctLengths.end(), n > k ? n - k : 0);
  std::uint32_t best = NO_NAME;
  for (auto it = lo; it != distinctLengths.end() && *it <= n + k; ++it) {
    const std::size_t bucket = static_cast<std::size_t>(it - distinctLengths.begin());
    for (std::size_t i = lengthStart[bucket]; i < lengthStart[bucket + 1] && byLength[i] < best; ++i) {
      const std::uint32_t id = byLength[i];
      if (provablyFartherThan(query.signature, n, signatures[id], *it, query.limit)) continue;
      if (pattern.boundedDistance(nameOf(id), query.limit) <= query.limit) {
        best = id;
        break;
      }
    }
  }
  return best == NO_NAME ? -1 : std::int64_t{best};
}

// Adds to candidates, as tag << 32 | position, every name of the bucket that
// holds the piece at byte at of the query's name at a position and of a
// length within reach of the limit, unless its signature rules it out.
void NameMatcher::collectCandidates(const Query& query, std::size_t bucket, std::size_t at, std::uint64_t tag) const {
  const std::int64_t n = static_cast<std::int64_t>(query.name.size());
  const std::int64_t limit = query.limit;
  const std::uint64_t signature = query.signature;
  const std::size_t lowest = at > static_cast<std::size_t>(limit) ? at - static_cast<std::size_t>(limit) : 0;
  auto collectGroup = [&](std::size_t position, const ReferenceIndex::Postings& group) {
    // A piece that survives the edits moves by the length change of the
    // edits before it, shift; those after it make up the rest of the length
    // gap, and both together cost at most the limit.
    const std::int64_t shift = static_cast<std::int64_t>(position) - static_cast<std::int64_t>(at);
    const std::int64_t rest = limit - magnitude(shift);
    const std::size_t longest = static_cast<std::size_t>(n + shift + rest);
    const ReferenceIndex::Postings postings =
        ReferenceIndex::fromLength(group, static_cast<std::size_t>(std::max<std::int64_t>(0, n + shift - rest)));
    for (std::size_t i = 0; i < postings.count && postings.lengths[i] <= longest; ++i) {
      const std::int64_t lengthGap = std::int64_t{postings.lengths[i]} - n;
      const unsigned allowedDifference = static_cast<unsigned>(2 * limit - magnitude(lengthGap));
      if (signatureDifference(signature, postings.signatures[i]) > allowedDifference) continue;
      candidates.push_back(tag << 32 | postings.names[i]);
    }
  };
  index->forEachPosition(bucket, lowest, at + static_cast<std::size_t>(limit), collectGroup);
}

// The first name in file order among the candidates [first, last) (in their
// low 32 bits) within the query's limit, or -1.
std::int64_t NameMatcher::firstVerified(const Query& query, std::uint64_t* first, std::uint64_t* last) const {
  std::sort(first, last);
  bool prepared = false;
  for (std::uint64_t* c = first; c != last; ++c) {
    if (c != first && *c == c[-1]) continue;
    if (!prepared) {
      pattern.assign(query.name);
      prepared = true;
    }
    const std::uint32_t id = static_cast<std::uint32_t>(*c);
    if (pattern.boundedDistance(nameOf(id), query.limit) <= query.limit) return id;
  }
  return -1;
}
