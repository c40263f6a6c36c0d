#include "verifier.h"

#include <algorithm>

#include "costModel.h"
#include "nameSignature.h"

namespace {

using costModel::FULL_BAND_LIMIT;

// Nearly every name a first-fit walk asks about is beyond the limit, all but
// the one that ends it, so the walks ask for the full band at once up to
// FULL_BAND_LIMIT.
LevenshteinPattern::Expect expected(std::int64_t limit) {
  return limit <= FULL_BAND_LIMIT ? LevenshteinPattern::Expect::FAR : LevenshteinPattern::Expect::CLOSE;
}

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

}  // namespace

Patterns::Patterns(const NameList& names, std::size_t firstCount, bool wideSteps) : wide(wideSteps) {
  for (std::size_t id = 0; id < std::min(names.size(), firstCount); ++id) {
    firstNames.emplace_back(names[id].size() <= LevenshteinPattern::ONE_WORD ? std::string_view(names[id])
                                                                             : std::string_view());
  }
}

const LevenshteinPattern& Patterns::of(std::string_view name) {
  if (!(held && cardName.data() == name.data() && cardName.size() == name.size())) {
    card.assign(name);
    cardName = name;
    held = true;
  }
  return card;
}

const LevenshteinPattern* Patterns::ofFirstName(std::uint32_t id, std::size_t length) const {
  return id < firstNames.size() && length <= LevenshteinPattern::ONE_WORD && length > 0 ? &firstNames[id] : nullptr;
}

Verifier::Verifier(Patterns& shared, std::string_view name, std::int64_t maxDistance)
    : patterns(shared),
      cardName(name),
      limit(maxDistance),
      expect(expected(maxDistance)),
      // A group only pays where the wide steps take it, which compute the
      // full band of the limit at once, as the walks ask for up to
      // FULL_BAND_LIMIT.
      fullGroup((name.size() <= LevenshteinPattern::ONE_WORD || maxDistance <= FULL_BAND_LIMIT) && shared.wideSteps() &&
                        LevenshteinPattern::wideStepsSupported()
                    ? LevenshteinPattern::LANES
                    : 1) {}

std::uint32_t Verifier::add(std::uint32_t id, std::string_view text) {
  ids[count] = id;
  texts[count] = text;
  ++count;
  return count == groupSize ? flush() : NO_NAME;
}

std::uint32_t Verifier::flush() {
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
    const LevenshteinPattern* firstName = walkStart ? patterns.ofFirstName(ids[0], texts[0].size()) : nullptr;
    if (firstName != nullptr) return firstName->boundedDistance(cardName, limit) <= limit ? ids[0] : NO_NAME;
    return patterns.of(cardName).boundedDistance(texts[0], limit, expect) <= limit ? ids[0] : NO_NAME;
  }
  const LevenshteinPattern& pattern = patterns.of(cardName);
  for (std::size_t l = size; l < LevenshteinPattern::LANES; ++l) texts[l] = texts[size - 1];
  std::array<std::int64_t, LevenshteinPattern::LANES> distances;
  pattern.boundedDistances(texts, limit, distances);
  std::uint32_t passing = NO_NAME;
  for (std::size_t l = 0; l < size; ++l) {
    if (distances[l] <= limit) passing = std::min(passing, ids[l]);
  }
  return passing;
}

std::int64_t firstVerified(const Query& query, const ReferenceTables& tables, Patterns& patterns,
                           const std::uint32_t* first, const std::uint32_t* last, Signatures signatures) {
  Verifier verifier(patterns, query.name, query.limit);
  std::uint32_t passing = NO_NAME;
  // On a list whose names outgrow the cache the candidates lie all over
  // memory, each a cache miss or two: the signature and the name's start are
  // asked for well ahead, its bytes once the start has arrived.
  const bool fetchAhead = tables.heldBytes() > costModel::FETCH_AHEAD_NAME_BYTES;
  const bool testSignatures = signatures == Signatures::UNTESTED;
  const std::ptrdiff_t STARTS_AHEAD = costModel::PREFETCH_STARTS_AHEAD;
  const std::ptrdiff_t BYTES_AHEAD = costModel::PREFETCH_BYTES_AHEAD;
  for (const std::uint32_t* id = std::lower_bound(first, last, query.tried); id != last && passing == NO_NAME; ++id) {
    if (fetchAhead && last - id > STARTS_AHEAD) tables.prefetchRecord(id[STARTS_AHEAD]);
    if (fetchAhead && last - id > BYTES_AHEAD) tables.prefetchBytes(id[BYTES_AHEAD]);
    if (testSignatures && provablyFartherThan(query.signature, query.name.size(), tables.signature(*id),
                                              tables.names()[*id].size(), query.limit)) {
      continue;
    }
    passing = verifier.add(*id, tables.nameOf(*id));
  }
  if (passing == NO_NAME) passing = verifier.flush();
  return passing == NO_NAME ? -1 : std::int64_t{passing};
}
