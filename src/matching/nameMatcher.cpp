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

const std::uint32_t NO_NAME = std::numeric_limits<std::uint32_t>::max();
// Lengths are kept in 32 bits, this one standing for all longer ones.
const std::size_t LONG_NAME = std::numeric_limits<std::uint32_t>::max();
// Names up to this many bytes are verified from one buffer.
const std::size_t PACKED_LENGTH = 255;
// A card name is first tried against this many names at the top of the
// list, in file order.
const std::size_t FIRST_NAMES = 8;
// A window of at most this many names is scanned: cheaper than any lookup.
const std::size_t SMALL_RANGE = 32;
// Misses in a row after which weighing a lookup is skipped for a while: a
// weighing costs about three distances of a short name and a lookup spares a
// scan of about forty, so weighing pays while more than about one name in
// thirteen takes the lookup; 64 misses in a row put the rate well below.
const std::uint64_t WEIGHING_TRIAL = 64;
// Signatures are tested on every name a scan meets while they rule out
// enough names to pay, judged after this many tests; otherwise on one name in
// SIGNATURE_SAMPLE, which keeps the judgement current.
const std::uint64_t SIGNATURE_TRIAL = 4096;
const std::uint64_t SIGNATURE_SAMPLE = 16;

// Costs in about nanoseconds, from timings on the benchmark workloads: a
// signature test while scanning, a bounded distance of a name of n bytes
// with limit k (one word per text byte up to 64 bytes, a band of blocks
// beyond), and building the indexes per posting.
const std::uint64_t SIGNATURE_COST = 2;
const std::uint64_t INDEX_BUILD_COST = 30;
const std::uint64_t GRAM_COUNTS_BUILD_COST = 15;
const std::uint64_t TALLY_BUILD_COST = 6;

std::uint64_t distanceCost(std::size_t n, std::size_t k) {
  if (n <= 64) return 16 + n;
  const std::uint64_t blocks = (n + 63) / 64;
  return 16 + n * std::min<std::uint64_t>(blocks, (k + 1) / 32 + 2);
}

// Gram counts are kept for card names of a bit length only while they leave
// at most a third of the names in reach to verify, judged after this many.
const std::uint64_t COUNTS_TRIAL = 16;
const std::uint64_t COUNTS_SHARE = 3;
// The candidates of the card names looked up together take 16 bytes each:
// a batch ends when their estimate reaches this, which bounds the memory
// whatever the number of cards.
const std::uint64_t PIECES_BATCH = 1 << 21;

// Nearly every name a first-fit walk asks about is beyond the limit, all but
// the one that ends it, so the walks ask for the full band at once; but past
// a limit of this many edits a close pair (an edited copy of a long name)
// costs far less in the narrow bands that settle it than the full band, and
// the narrow tries are left to the kernel.
const std::int64_t FULL_BAND_LIMIT = 1024;

LevenshteinPattern::Expect expected(std::int64_t limit) {
  return limit <= FULL_BAND_LIMIT ? LevenshteinPattern::Expect::FAR : LevenshteinPattern::Expect::CLOSE;
}

// What a name of the window costs a scan: up to 64 bytes the signature rules
// out most names before any distance.
std::uint64_t scannedPairCost(std::size_t n, std::size_t k) {
  return n <= 64 ? SIGNATURE_COST + distanceCost(n, k) / 4 : distanceCost(n, k);
}

std::int64_t magnitude(std::int64_t x) { return x < 0 ? -x : x; }

// Whether substituting the bytes in which a and b differ over their common
// length and then adding or removing the rest takes at most limit edits, one
// way from one to the other: copies and names with substituted bytes pass
// without a distance. Stops once the edits exceed the limit, which far names
// reach within a few bytes.
bool withinBySubstitution(std::string_view a, std::string_view b, std::int64_t limit) {
  const std::size_t common = std::min(a.size(), b.size());
  std::int64_t spare = limit - static_cast<std::int64_t>(std::max(a.size(), b.size()) - common);
  for (std::size_t i = 0; i < common && spare >= 0; ++i) spare -= a[i] != b[i];
  return spare >= 0;
}

std::size_t bitLength(std::size_t n) {
  std::size_t bits = 0;
  for (; n > 0; n >>= 1) ++bits;
  return bits;
}

}  // namespace

NameMatcher::NameMatcher(const std::vector<std::string>& referenceNames, float maxShare, Lookup allowed)
    : names(referenceNames), tolerance(maxShare), lookup(allowed) {
  for (std::size_t id = 0; id < std::min(names.size(), FIRST_NAMES); ++id) {
    firstSignatures.push_back(nameSignature(names[id]));
    firstPatterns.emplace_back(names[id].size() <= 64 ? std::string_view(names[id]) : std::string_view());
  }
}

// Whether the first FIRST_NAMES names settle the card name: one of them
// passes, or they are all there is. A plain walk, so no worse than one
// where the first names answer most card names (lists of near duplicates,
// tiny alphabets), and no table of the whole list is needed for those.
bool NameMatcher::settledByTheFirstNames(std::string_view cardName, std::int64_t limit,
                                         std::int64_t& answer) const {
  answer = -1;
  if (limit < 0) return true;
  const std::uint64_t signature = nameSignature(cardName);
  Verifier verifier(*this, cardName, limit);
  const std::size_t first = std::min(names.size(), FIRST_NAMES);
  std::uint32_t passing = NO_NAME;
  for (std::size_t id = 0; id < first && passing == NO_NAME; ++id) {
    if (provablyFartherThan(signature, cardName.size(), firstSignatures[id], names[id].size(), limit)) continue;
    passing = verifier.add(static_cast<std::uint32_t>(id), names[id]);
  }
  if (passing == NO_NAME) passing = verifier.flush();
  if (passing != NO_NAME) {
    answer = static_cast<std::int64_t>(passing);
    return true;
  }
  return first == names.size();
}

// The tables of the whole list, built for the first card name that the first
// names do not settle.
void NameMatcher::prepare() const {
  if (tablesBuilt) return;
  tablesBuilt = true;
  signatures.reserve(names.size());
  lengthOf.reserve(names.size());
  for (const std::string& name : names) {
    signatures.push_back(nameSignature(name));
    lengthOf.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), LONG_NAME)));
  }

  byLength.resize(names.size());
  std::iota(byLength.begin(), byLength.end(), 0);
  std::size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  // A counting sort where the lengths are few, as they mostly are.
  if (longest <= 4 * names.size() + 256) {
    byLength = countingSort(byLength, longest + 1, [this](std::uint32_t id) { return names[id].size(); });
  } else {
    std::stable_sort(byLength.begin(), byLength.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return names[a].size() < names[b].size(); });
  }
  for (std::size_t i = 0; i < byLength.size(); ++i) {
    const std::size_t length = names[byLength[i]].size();
    if (distinctLengths.empty() || distinctLengths.back() != length) {
      distinctLengths.push_back(length);
      lengthStart.push_back(i);
    }
  }
  lengthStart.push_back(byLength.size());

  std::uint64_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  meanLength = names.empty() ? 1.0 : std::max(1.0, static_cast<double>(bytes) / static_cast<double>(names.size()));

  // Names to verify are read from all over the list; packed into one buffer,
  // short ones mostly stay in cache.
  packedStart.reserve(names.size() + 1);
  for (const std::string& name : names) {
    packedStart.push_back(packedNames.size());
    if (name.size() <= PACKED_LENGTH) packedNames += name;
  }
  packedStart.push_back(packedNames.size());

  // Card names too short for k + 1 grams of 3 bytes need 2-byte grams, and
  // only from names within reach of such card names.
  for (std::size_t length = 1; length <= ReferenceIndex::MAX_NAME_LENGTH; ++length) {
    const std::int64_t limit = largestAcceptedDistance(length, tolerance);
    const std::size_t pieceCount = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)) + 1;
    if (length + pieceCount - 1 > ReferenceIndex::MAX_NAME_LENGTH) break;
    if (limit >= 1 && 3 * pieceCount > length && 2 * pieceCount <= length) {
      bigramNameLength = std::max(bigramNameLength, length + pieceCount - 1);
    }
  }
  const std::uint64_t postings = ReferenceIndex::postingCount(names, bigramNameLength);
  // Postings are counted in 32 bits; beyond, names are only ever scanned.
  const std::uint64_t NEVER = std::numeric_limits<std::uint64_t>::max();
  indexCost = postings < NO_NAME ? postings * INDEX_BUILD_COST : NEVER;
  // A pass over the bytes, a hash and a count each.
  tallyCost = bytes * TALLY_BUILD_COST;
  const std::uint64_t grams = GramCounts::gramCount(names);
  gramCountsCost = grams < NO_NAME ? grams * GRAM_COUNTS_BUILD_COST : NEVER;
}

NameMatcher::Query NameMatcher::makeQuery(std::string_view cardName, std::uint32_t tried) const {
  Query query{cardName, largestAcceptedDistance(cardName.size(), tolerance), nameSignature(cardName), tried,
              Route::NONE, 0, 0, 0, 0, false};
  chooseRoute(query);
  return query;
}

bool NameMatcher::piecesFit(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const std::size_t pieceCount = k + 1;
  return k >= 1 && n + k <= ReferenceIndex::MAX_NAME_LENGTH && 2 * pieceCount <= n &&
         (3 * pieceCount <= n || n + k <= bigramNameLength) &&
         indexCost != std::numeric_limits<std::uint64_t>::max();
}

bool NameMatcher::countsFit(const Query& query) const {
  return GramCounts::leastShared(query.name.size(), query.limit) >= 1 &&
         query.name.size() + static_cast<std::size_t>(query.limit) <= GramCounts::MAX_NAME_LENGTH &&
         gramCountsCost != std::numeric_limits<std::uint64_t>::max();
}

// A name is looked up by whatever rules out the names in reach of its length
// most cheaply, measured on made-up text of 10 to 1,000 bytes:
// - a window of a few names is scanned;
// - the pigeonhole pieces (referenceIndex.h), for names of up to 64 bytes,
//   while their postings are at most the names in reach: for short names
//   they leave a handful of candidates, but where most names share the
//   pieces, looking them up and sorting the candidates costs more than the
//   scan they would spare;
// - else the gram counts (gramCounts.h), for names long enough for the count
//   to prune at all, while counting costs less than half the scan and leaves
//   at most a third of the window (at 100 to 300 bytes they leave under 1%;
//   at 1,000 bytes nearly all, and such names go back to scans);
// - else a scan, which ends at the first name that passes.
void NameMatcher::chooseRoute(Query& query) const {
  if (query.limit < 0) return;
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const auto lo = std::lower_bound(distinctLengths.begin(), distinctLengths.end(), n > k ? n - k : 0);
  const auto hi = std::upper_bound(distinctLengths.begin(), distinctLengths.end(), n + k);
  query.window = lengthStart[static_cast<std::size_t>(hi - distinctLengths.begin())] -
                 lengthStart[static_cast<std::size_t>(lo - distinctLengths.begin())];
  query.scanCost = query.window * scannedPairCost(n, k);
  query.route = Route::SCAN;
  if (lookup != Lookup::ANY) {
    pinRoute(query);
    return;
  }
  if (query.window <= SMALL_RANGE) return;
  // Every lookup is weighed by the tally of grams, built once the scans it
  // could spare would have cost about as much: a small job is only scanned.
  if (!pieceChoice) {
    scannedForTally += query.scanCost;
    if (scannedForTally < tallyCost) return;
    pieceChoice = std::make_unique<PieceChoice>(names, bigramNameLength);
  }

  Weighing& weighing = pieceWeighing[bitLength(n)];
  if (piecesFit(query) && weighing.due()) {
    query.pieceCost = pieceChoice->choose(query.name, k + 1, n + k <= bigramNameLength, pieces);
    weighing.note(query.pieceCost <= query.window);
    if (query.pieceCost <= query.window) {
      query.route = Route::PIECES;
      keepPieces(query);
      return;
    }
  }
  query.wantsCounts = countsFit(query);
}

bool NameMatcher::Weighing::due() {
  if (skips == 0) return true;
  --skips;
  return false;
}

void NameMatcher::Weighing::note(bool chosen) {
  misses = chosen ? 0 : misses + 1;
  if (misses >= WEIGHING_TRIAL) skips = misses;
}

// What counting the grams of the query's name would cost, from the tally of
// the grams before any count index exists: the grams of the longest posting
// lists are left out as in gramCounts.h, and a gram meets only the postings
// within limit of its own position.
std::uint64_t NameMatcher::estimatedCountCost(const Query& query) const {
  tallies.clear();
  for (std::size_t p = 0; p + 3 <= query.name.size(); ++p) tallies.push_back(pieceChoice->gramTally(&query.name[p]));
  const std::size_t skipped = static_cast<std::size_t>(GramCounts::leastShared(query.name.size(), query.limit) - 1) / 2;
  std::nth_element(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(tallies.size() - skipped),
                   tallies.end());
  const std::uint64_t postings =
      std::accumulate(tallies.begin(), tallies.begin() + static_cast<std::ptrdiff_t>(tallies.size() - skipped),
                      std::uint64_t{0});
  const double reach = std::min(1.0, static_cast<double>(2 * query.limit + 1) / meanLength);
  return static_cast<std::uint64_t>(static_cast<double>(postings) * reach);
}

// Whether the gram counts are the cheaper way for a name that wants them:
// decided name by name, as their build waits for the scans before.
bool NameMatcher::countsPay(Query& query) const {
  // Before the count index exists, only names whose counting promises to
  // pay help towards building it.
  if (query.wantsCounts && !gramCounts) {
    Weighing& weighing = countWeighing[bitLength(query.name.size())];
    if (weighing.due()) {
      query.wantsCounts = 2 * estimatedCountCost(query) < query.scanCost;
      weighing.note(query.wantsCounts);
    } else {
      query.wantsCounts = false;
    }
  }
  if (!query.wantsCounts || !useGramCounts()) return false;
  const CountsRecord& record = countsRecord[bitLength(query.name.size())];
  const bool pruning = record.queries < COUNTS_TRIAL || record.survivors * COUNTS_SHARE <= record.window;
  return pruning && 2 * gramCounts->countCost(query.name, query.limit) < query.scanCost;
}

// Routes the query by the one lookup allowed, wherever it fits, with the
// index built at once.
void NameMatcher::pinRoute(Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  if (lookup == Lookup::PIECES && piecesFit(query)) {
    if (!pieceChoice) pieceChoice = std::make_unique<PieceChoice>(names, bigramNameLength);
    query.pieceCost = pieceChoice->choose(query.name, k + 1, n + k <= bigramNameLength, pieces);
    buildIndex();
    query.route = Route::PIECES;
    keepPieces(query);
  }
  if (lookup == Lookup::COUNTS && countsFit(query)) {
    scannedForGramCounts = gramCountsCost;
    if (useGramCounts()) query.route = Route::COUNTS;
  }
}

void NameMatcher::buildIndex() const {
  if (!index) index = std::make_unique<ReferenceIndex>(names, byLength, signatures, bigramNameLength);
}

void NameMatcher::keepPieces(Query& query) const {
  query.firstPiece = queryPieces.size();
  queryPieces.insert(queryPieces.end(), pieces.begin(), pieces.end());
}

// The index is built once the scans it would spare, those of the names asked
// so far and of this batch, cost about as much as building it; until then
// the names that want it are scanned.
void NameMatcher::buildIndexOrScan(std::vector<Query>& queries) const {
  if (index) return;
  std::uint64_t spared = 0;
  for (const Query& query : queries) {
    if (query.route == Route::PIECES) spared += query.scanCost;
  }
  if (spared == 0) return;
  scannedForIndex += spared;
  if (scannedForIndex >= indexCost) {
    buildIndex();
    return;
  }
  for (Query& query : queries) {
    if (query.route == Route::PIECES) query.route = Route::SCAN;
  }
}

// The same for the gram counts. A scan here often ends early, at a name that
// passes, so only what the scans actually examined counts towards the build.
bool NameMatcher::useGramCounts() const {
  if (gramCounts) return true;
  if (scannedForGramCounts < gramCountsCost) return false;
  gramCounts = std::make_unique<GramCounts>(names);
  return true;
}

std::int64_t NameMatcher::firstPassing(std::string_view cardName) const {
  return firstPassingEach(std::vector<std::string_view>{cardName})[0];
}

std::vector<std::int64_t> NameMatcher::firstPassingEach(const std::vector<std::string_view>& cardNames) const {
  std::vector<std::int64_t> answers(cardNames.size(), -1);
  patternHeld = false;
  // Positions are kept in 32 bits; a longer list is walked plainly.
  if (names.size() >= NO_NAME) {
    for (std::size_t i = 0; i < cardNames.size(); ++i) {
      const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
      for (std::size_t id = 0; id < names.size() && answers[i] < 0; ++id) {
        if (boundedLevenshteinDistance(cardNames[i], names[id], limit) <= limit) answers[i] = std::int64_t(id);
      }
    }
    return answers;
  }
  // The names the first names leave open, and where each is in cardNames.
  std::vector<Query> queries;
  std::vector<std::size_t> asked;
  queryPieces.clear();
  for (std::size_t i = 0; i < cardNames.size(); ++i) {
    const std::int64_t limit = largestAcceptedDistance(cardNames[i].size(), tolerance);
    if (lookup == Lookup::ANY && settledByTheFirstNames(cardNames[i], limit, answers[i])) continue;
    prepare();
    queries.push_back(makeQuery(cardNames[i], lookup == Lookup::ANY ? static_cast<std::uint32_t>(FIRST_NAMES) : 0));
    asked.push_back(i);
  }
  buildIndexOrScan(queries);
  std::vector<std::int64_t> found(queries.size(), -1);
  std::vector<std::uint32_t> batch;
  std::uint64_t batchCost = 0;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    Query& query = queries[q];
    switch (query.route) {
      case Route::NONE:
        break;
      case Route::SCAN: {
        if (countsPay(query)) {
          found[q] = answerByCounts(query);
          break;
        }
        const std::uint64_t before = scanWork;
        found[q] = scanLengths(query);
        if (query.wantsCounts && !gramCounts) scannedForGramCounts += scanWork - before;
        break;
      }
      case Route::COUNTS:
        found[q] = answerByCounts(query);
        break;
      case Route::PIECES:
        // The pieces chosen with the route: one task each.
        for (std::size_t p = query.firstPiece; p < query.firstPiece + static_cast<std::size_t>(query.limit) + 1; ++p) {
          const ReferenceIndex::Piece& piece = queryPieces[p];
          tasks.push_back(Task{static_cast<std::uint32_t>(batch.size()),
                               static_cast<std::uint32_t>(index->bucketOf(query.name, piece)), piece.position});
        }
        batch.push_back(static_cast<std::uint32_t>(q));
        batchCost += query.pieceCost;
        if (batchCost >= PIECES_BATCH) {
          answerByPieces(queries, batch, found);
          batch.clear();
          batchCost = 0;
        }
        break;
    }
  }
  answerByPieces(queries, batch, found);
  for (std::size_t q = 0; q < queries.size(); ++q) answers[asked[q]] = found[q];
  return answers;
}

// The tasks of the batch, ordered by bucket, so that each bucket is read
// once for all the names of the batch that need it; then the candidates of
// each name are verified in file order up to the first that passes.
void NameMatcher::answerByPieces(const std::vector<Query>& queries, const std::vector<std::uint32_t>& batch,
                                 std::vector<std::int64_t>& found) const {
  if (batch.empty()) return;
  const std::vector<Task> byBucket =
      countingSort(tasks, index->bucketCount(), [](const Task& task) { return task.bucket; });
  tasks.clear();
  candidates.clear();
  for (const Task& task : byBucket) collectCandidates(queries[batch[task.query]], task.bucket, task.at, task.query);
  std::vector<std::uint64_t> byQuery =
      countingSort(candidates, batch.size(), [](std::uint64_t c) { return static_cast<std::size_t>(c >> 32); });
  std::vector<std::uint32_t> ids;
  for (auto first = byQuery.begin(); first != byQuery.end();) {
    const std::uint32_t b = static_cast<std::uint32_t>(*first >> 32);
    ids.clear();
    for (; first != byQuery.end() && (*first >> 32) == b; ++first) ids.push_back(static_cast<std::uint32_t>(*first));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    found[batch[b]] = firstVerified(queries[batch[b]], ids.data(), ids.data() + ids.size());
  }
}

std::int64_t NameMatcher::answerByCounts(const Query& query) const {
  const std::vector<std::uint32_t>& survivors = gramCounts->candidates(query.name, query.limit);
  CountsRecord& record = countsRecord[bitLength(query.name.size())];
  ++record.queries;
  record.window += query.window;
  record.survivors += survivors.size();
  return firstVerified(query, survivors.data(), survivors.data() + survivors.size());
}

std::string_view NameMatcher::nameOf(std::uint32_t id) const {
  if (packedStart[id + 1] == packedStart[id] && !names[id].empty()) return names[id];
  return std::string_view(packedNames.data() + packedStart[id], packedStart[id + 1] - packedStart[id]);
}

// The pattern is assigned on the first distance it is needed for: a long
// card name far from every name in length then costs no pattern at all.
// The first names and the scan after them share it.
void NameMatcher::assignPattern(std::string_view cardName) const {
  if (patternHeld && patternName.data() == cardName.data() && patternName.size() == cardName.size()) return;
  pattern.assign(cardName);
  patternName = cardName;
  patternHeld = true;
}

NameMatcher::Verifier::Verifier(const NameMatcher& owner, std::string_view name, std::int64_t maxDistance)
    : matcher(owner),
      cardName(name),
      limit(maxDistance),
      // A group only pays where the wide steps take it, which compute the
      // full band of the limit at once, as the walks ask for up to
      // FULL_BAND_LIMIT.
      fullGroup((name.size() <= 64 || maxDistance <= FULL_BAND_LIMIT) && LevenshteinPattern::wideStepsSupported()
                    ? LevenshteinPattern::LANES
                    : 1) {}

std::uint32_t NameMatcher::Verifier::add(std::uint32_t id, std::string_view text) {
  ids[count] = id;
  texts[count] = text;
  ++count;
  return count == groupSize ? flush() : NO_NAME;
}

std::uint32_t NameMatcher::Verifier::flush() {
  const std::size_t size = count;
  if (size == 0) return NO_NAME;
  count = 0;
  groupSize = fullGroup;
  const bool walkStart = atWalkStart;
  atWalkStart = false;
  if (size == 1) {
    // A walk's first name, which lists of near copies pass.
    if (walkStart && withinBySubstitution(cardName, texts[0], limit)) return ids[0];
    // The distance is symmetric: one of the first names, prepared once, as
    // the pattern spares preparing the card name where that name passes.
    if (walkStart && ids[0] < matcher.firstPatterns.size() && texts[0].size() <= 64 && !texts[0].empty()) {
      return matcher.firstPatterns[ids[0]].boundedDistance(cardName, limit) <= limit ? ids[0] : NO_NAME;
    }
    matcher.assignPattern(cardName);
    return matcher.pattern.boundedDistance(texts[0], limit, expected(limit)) <= limit ? ids[0] : NO_NAME;
  }
  matcher.assignPattern(cardName);
  for (std::size_t l = size; l < LevenshteinPattern::LANES; ++l) texts[l] = texts[size - 1];
  std::array<std::int64_t, LevenshteinPattern::LANES> distances;
  matcher.pattern.boundedDistances(texts, limit, distances);
  std::uint32_t passing = NO_NAME;
  for (std::size_t l = 0; l < size; ++l) {
    if (distances[l] <= limit) passing = std::min(passing, ids[l]);
  }
  return passing;
}

// Every name of a length within the limit, in file order a block of
// positions at a time: each length's names below the block's end, then the
// next block, twice as long, so the walk ends within the block that holds
// the first name that passes, having walked at most twice as far as a walk
// in file order, however many names there are of other lengths.
std::int64_t NameMatcher::scanLengths(const Query& query) const {
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const std::uint64_t pairCost = distanceCost(n, k);
  const auto lo = std::lower_bound(distinctLengths.begin(), distinctLengths.end(), n > k ? n - k : 0);
  const auto hi = std::upper_bound(lo, distinctLengths.end(), n + k);
  const std::size_t firstLength = static_cast<std::size_t>(lo - distinctLengths.begin());
  const std::size_t lengths = static_cast<std::size_t>(hi - lo);
  Verifier verifier(*this, query.name, query.limit);
  SignatureRecord& record = signatureRecord[bitLength(n)];
  // A rejection spares a distance, computed four at a time up to 64 bytes.
  const std::uint64_t spared = n <= 64 ? pairCost / 2 : pairCost;
  const bool testEvery = record.tests < SIGNATURE_TRIAL || record.rejections * spared >= record.tests * SIGNATURE_COST;
  std::uint64_t met = 0;
  // What verifier.add() returns, with what it costs counted towards the
  // indexes' builds.
  auto addCounted = [&](std::uint32_t id, std::size_t length) {
    if (id < query.tried) return NO_NAME;
    if (testEvery || ++met % SIGNATURE_SAMPLE == 0) {
      scanWork += SIGNATURE_COST;
      ++record.tests;
      if (provablyFartherThan(query.signature, n, signatures[id], length, query.limit)) {
        ++record.rejections;
        return NO_NAME;
      }
    }
    scanWork += pairCost;
    return verifier.add(id, nameOf(id));
  };
  // With most of the list in reach, plain file order, skipping the other
  // lengths, walks no name more than needed.
  if (4 * query.window >= 3 * names.size()) {
    const std::uint32_t shortest = static_cast<std::uint32_t>(std::min<std::size_t>(n > k ? n - k : 0, LONG_NAME));
    const std::uint32_t longest = static_cast<std::uint32_t>(std::min<std::size_t>(n + k, LONG_NAME));
    std::uint32_t passing = NO_NAME;
    for (std::uint32_t id = query.tried; id < names.size() && passing == NO_NAME; ++id) {
      const std::uint32_t m = lengthOf[id];
      if (m >= shortest && m <= longest && (m < LONG_NAME || (names[id].size() + k >= n && names[id].size() <= n + k))) {
        passing = addCounted(id, names[id].size());
      }
    }
    if (passing == NO_NAME) passing = verifier.flush();
    return passing == NO_NAME ? -1 : std::int64_t{passing};
  }
  // A group may mix lengths: the walk below asks only for the first name
  // that passes, which is the least of the group's.
  cursors.assign(lengthStart.begin() + static_cast<std::ptrdiff_t>(firstLength),
                 lengthStart.begin() + static_cast<std::ptrdiff_t>(firstLength + lengths));
  std::uint32_t best = NO_NAME;
  for (std::size_t begin = 0, end = 16; best == NO_NAME && begin < names.size(); begin = end, end *= 2) {
    for (std::size_t l = 0; l < lengths; ++l) {
      const std::size_t length = distinctLengths[firstLength + l];
      const std::size_t last = lengthStart[firstLength + l + 1];
      std::size_t& i = cursors[l];
      for (; i < last && byLength[i] < std::min<std::size_t>(end, best); ++i) {
        best = std::min(best, addCounted(byLength[i], length));
      }
    }
    best = std::min(best, verifier.flush());
  }
  return best == NO_NAME ? -1 : std::int64_t{best};
}

// Adds to candidates, as tag << 32 | position, every name of the bucket that
// holds the piece at byte at of the query's name at a position and of a
// length within reach of the limit, unless its signature rules it out.
void NameMatcher::collectCandidates(const Query& query, std::size_t bucket, std::size_t at, std::uint64_t tag) const {
  const std::int64_t n = static_cast<std::int64_t>(query.name.size());
  const std::int64_t limit = query.limit;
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
      if (provablyFartherThan(query.signature, query.name.size(), postings.signatures[i], postings.lengths[i],
                              limit)) {
        continue;
      }
      candidates.push_back(tag << 32 | postings.names[i]);
    }
  };
  index->forEachPosition(bucket, lowest, at + static_cast<std::size_t>(limit), collectGroup);
}

// The first name in file order among the ascending positions [first, last)
// within the query's limit, or -1.
std::int64_t NameMatcher::firstVerified(const Query& query, const std::uint32_t* first,
                                        const std::uint32_t* last) const {
  Verifier verifier(*this, query.name, query.limit);
  std::uint32_t passing = NO_NAME;
  for (const std::uint32_t* id = std::lower_bound(first, last, query.tried); id != last && passing == NO_NAME; ++id) {
    if (provablyFartherThan(query.signature, query.name.size(), signatures[*id], names[*id].size(), query.limit)) {
      continue;
    }
    passing = verifier.add(*id, nameOf(*id));
  }
  if (passing == NO_NAME) passing = verifier.flush();
  return passing == NO_NAME ? -1 : std::int64_t{passing};
}
