#include "pieceChoice.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "costModel.h"
#include "grams.h"

using costModel::TALLY_BITS;

PieceChoice::PieceChoice(const NameList& names, std::size_t maxBigramNameLength)
    : tally(std::size_t{1} << TALLY_BITS, 0) {
  for (const std::string_view name : names) {
    grams::forEachIndexed(name, maxBigramNameLength, [&](std::size_t, std::size_t, std::uint64_t key) {
      std::uint16_t& count = tally[grams::slotOf(key, TALLY_BITS)];
      if (count != std::numeric_limits<std::uint16_t>::max()) ++count;
    });
  }
}

std::uint16_t PieceChoice::tallyOf(const char* gram, std::size_t size) const {
  return tally[grams::slotOf(grams::key(gram, size), TALLY_BITS)];
}

std::uint64_t PieceChoice::countedPostings(std::string_view name, std::size_t counted) {
  gramTallies.clear();
  grams::forEach(name, grams::TRIGRAM, [&](std::size_t at, std::size_t size, std::uint64_t) {
    gramTallies.push_back(tallyOf(name.data() + at, size));
  });
  const auto last = gramTallies.begin() + static_cast<std::ptrdiff_t>(counted);
  // Only the sum matters, so the counted smallest are moved to the front without a full sort.
  std::nth_element(gramTallies.begin(), last, gramTallies.end());
  return std::accumulate(gramTallies.begin(), last, std::uint64_t{0});
}

std::uint64_t PieceChoice::choose(std::string_view name, std::size_t count, bool allowBigrams) {
  std::vector<ReferenceIndex::Piece>& pieces = chosenPieces;
  pieces.clear();
  const std::size_t n = name.size();

  // cost[size - 2][at]: postings of the gram of size bytes at byte at.
  gramCost.assign(2 * (n + 1), 0);
  std::uint32_t* const cost[2] = {gramCost.data(), gramCost.data() + n + 1};
  grams::forEach(name, allowBigrams ? grams::BIGRAM : grams::TRIGRAM,
                 [&](std::size_t at, std::size_t size, std::uint64_t key) {
                   cost[size - 2][at] = tally[grams::slotOf(key, TALLY_BITS)];
                 });
  const std::size_t smallest = allowBigrams ? grams::BIGRAM : grams::TRIGRAM;

  // bestCost[c][i]: fewest postings of c disjoint grams within name[0, i);
  // choice[c][i]: the size of the gram ending at i in that choice, 0 for none.
  // Only i from c grams' bytes up to what leaves room for the others count.
  // A 2-byte gram is only the first piece, at byte 0, or the last, ending the
  // name: the index holds a reference name's 2-byte grams at its start and
  // its end only, and the first piece is looked up where it is, the last at
  // its distance from the end (pieceLookup.cpp).
  const std::uint32_t UNREACHABLE = std::numeric_limits<std::uint32_t>::max() / 2;
  const std::size_t width = n + 1;
  bestCost.assign((count + 1) * width, UNREACHABLE);
  choice.assign((count + 1) * width, 0);
  std::fill(bestCost.begin(), bestCost.begin() + static_cast<std::ptrdiff_t>(width), 0);
  for (std::size_t c = 1; c <= count; ++c) {
    std::uint32_t* row = &bestCost[c * width];
    const std::uint32_t* above = &bestCost[(c - 1) * width];
    std::uint8_t* chosen = &choice[c * width];
    for (std::size_t i = c * smallest, last = n - (count - c) * smallest; i <= last; ++i) {
      std::uint32_t best = row[i - 1];
      std::uint8_t bestSize = 0;
      if (i >= 3 && above[i - 3] + cost[1][i - 3] < best) {
        best = above[i - 3] + cost[1][i - 3];
        bestSize = 3;
      }
      const bool atAnEnd = (c == 1 && i == grams::BIGRAM) || (c == count && i == n);
      if (allowBigrams && atAnEnd && above[i - 2] + cost[0][i - 2] < best) {
        best = above[i - 2] + cost[0][i - 2];
        bestSize = 2;
      }
      row[i] = best;
      chosen[i] = bestSize;
    }
  }
  const std::uint32_t total = bestCost[count * width + n];

  for (std::size_t c = count, i = n; c > 0;) {
    const std::uint8_t size = choice[c * width + i];
    if (size == 0) {
      --i;
      continue;
    }
    i -= size;
    pieces.push_back(ReferenceIndex::Piece{i, size});
    --c;
  }
  std::reverse(pieces.begin(), pieces.end());
  return total;
}
