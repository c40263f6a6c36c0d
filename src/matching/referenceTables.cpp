/*
 * Passes over the name list several times to fill in signatures, lengths, an order by length and
 * the cost figures, all within the constructor. The signature code comes first, since it is fitted
 * to the bytes found in the names and each signature is made with it. The order by length is then
 * cut into runs of equal length, and inReach answers from those runs by binary search, without
 * touching the names.
 */
#include "referenceTables.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "acceptance.h"
#include "costModel.h"
#include "countingSort.h"
#include "gramCounts.h"
#include "grams.h"
#include "referenceIndex.h"

namespace {

std::array<bool, 256> bytesPresent(const NameList& names) {
  std::array<bool, 256> present{};
  for (const std::string_view name : names) {
    // Plain char may be signed, so without the cast a byte above 127 would index below the array.
    for (const char c : name) present[static_cast<unsigned char>(c)] = true;
  }
  return present;
}

}  // namespace

ReferenceTables::ReferenceTables(const NameList& names, float tolerance) : referenceNames(names) {
  const std::array<bool, 256> present = bytesPresent(names);
  code = SignatureCode(present);
  signatures.reserve(names.size());
  lengths.reserve(names.size());
  for (const std::string_view name : names) {
    signatures.push_back(code.signature(name));
    // Capped before the cast, as a size of 2^32 would otherwise wrap to 0.
    lengths.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), LONG_NAME)));
  }

  namesByLength.resize(names.size());
  std::iota(namesByLength.begin(), namesByLength.end(), 0);
  std::size_t longest = 0;
  for (const std::string_view name : names) longest = std::max(longest, name.size());
  // Counting sort needs a key for each length from 0 to longest, so a single huge name in a short
  // list would cost more than comparing. Starting from ascending positions, a stable sort leaves
  // names of equal length in list order.
  if (longest <= costModel::COUNTING_SORT_KEYS_PER_NAME * names.size() + costModel::COUNTING_SORT_SPARE_KEYS) {
    std::vector<std::uint32_t> spare;
    std::vector<std::size_t> starts;
    countingSort(
        namesByLength, 0, namesByLength.size(), longest + 1, [&names](std::uint32_t id) { return names[id].size(); },
        spare, starts);
  } else {
    std::stable_sort(namesByLength.begin(), namesByLength.end(),
                     [&names](std::uint32_t a, std::uint32_t b) { return names[a].size() < names[b].size(); });
  }
  for (std::size_t i = 0; i < namesByLength.size(); ++i) {
    const std::size_t length = names[namesByLength[i]].size();
    if (lengthsPresent.empty() || lengthsPresent.back() != length) {
      lengthsPresent.push_back(length);
      lengthStarts.push_back(i);
    }
  }
  // The closing entry lets inReach subtract starts even when its range ends at the last length;
  // for an empty list it is the only entry, 0.
  lengthStarts.push_back(namesByLength.size());

  for (const std::string_view name : names) bytes += name.size();

  // Card names too short for k + 1 grams of 3 bytes need 2-byte grams at one
  // or both of their ends, and only from names within reach of such card
  // names; a card name that would need more is not looked up by pieces.
  for (std::size_t length = 1; length <= ReferenceIndex::MAX_NAME_LENGTH; ++length) {
    const std::int64_t limit = largestAcceptedDistance(length, tolerance);
    const std::size_t pieceCount = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)) + 1;
    if (length + pieceCount - 1 > ReferenceIndex::MAX_NAME_LENGTH) break;
    if (limit >= 1 && 3 * pieceCount > length && grams::fitWithEnds(length, pieceCount)) {
      // Length 5 with limit 1 needs 2 pieces, and 3 * 2 > 5; if fitWithEnds accepts, names up to 5
      // + 2 - 1 = 6 bytes get 2-byte grams.
      bigramLength = std::max(bigramLength, length + pieceCount - 1);
    }
  }
  postings = ReferenceIndex::postingCount(names, bigramLength);
  const GramCounts::Size gramSize = GramCounts::sizeOf(names);
  grams = gramSize.grams;
  gramsPerName = GramCounts::meanGrams(gramSize);

  // At most d * d * d grams can occur among names of d distinct bytes.
  const std::uint64_t distinct = static_cast<std::uint64_t>(std::count(present.begin(), present.end(), true));
  // Integer division: 1,000,000 grams over 26 distinct bytes give 1,000,000 / 17,576 = 56. With no
  // bytes at all the figure stays 0.
  if (distinct > 0) gramsPerGram = grams / (distinct * distinct * distinct);
}

ReferenceTables::Reach ReferenceTables::inReach(std::size_t n, std::size_t k) const {
  // The sizes are unsigned, so n - k is clamped at 0 rather than wrapping. With lengths {2, 4, 7,
  // 9}, n = 5 and k = 2 the range is 3 to 7, giving first = 1 and count = 2.
  const auto lo = std::lower_bound(lengthsPresent.begin(), lengthsPresent.end(), n > k ? n - k : 0);
  const auto hi = std::upper_bound(lo, lengthsPresent.end(), n + k);
  const std::size_t first = static_cast<std::size_t>(lo - lengthsPresent.begin());
  const std::size_t count = static_cast<std::size_t>(hi - lo);
  return Reach{first, count, lengthStarts[first + count] - lengthStarts[first]};
}
