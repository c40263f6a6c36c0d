// The planner's formulas: what the lookups count (names in reach, names a
// scan tested and verified, postings of pieces and grams) turned into costs,
// in the units of costModel.h, one formula each. The lookups report counts
// and price nothing; the planner (planner.h) calls these. The one figure a
// lookup reads here is postingsInReach, by which the gram counts judge how
// many of their counts a card name touches.
// Pure: no I/O, no printing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "boundedDistance.h"
#include "costModel.h"

namespace pricing {

// One bounded distance between a card name of n bytes and a name, limit k:
// one machine word per text byte up to 64 bytes, a band of 64-row blocks
// beyond, at most (k + 1) / 32 + 2 blocks wide.
inline std::uint64_t distanceCost(std::size_t n, std::size_t k) {
  constexpr std::size_t WORD = LevenshteinPattern::ONE_WORD;
  if (n <= WORD) return costModel::DISTANCE_CALL_COST + n;
  const std::uint64_t blocks = (n + WORD - 1) / WORD;
  return costModel::DISTANCE_CALL_COST + n * std::min<std::uint64_t>(blocks, (k + 1) / 32 + 2);
}

// What a name of the window costs a scan: up to 64 bytes the signature rules
// out most names before any distance, and the distances that remain are
// computed four at a time, whence a quarter.
inline std::uint64_t scannedPairCost(std::size_t n, std::size_t k) {
  return n <= LevenshteinPattern::ONE_WORD ? costModel::SIGNATURE_COST + distanceCost(n, k) / 4 : distanceCost(n, k);
}

// A scan of the window names in reach of a card name of n bytes, limit k.
inline std::uint64_t scanCost(std::size_t window, std::size_t n, std::size_t k) {
  return window * scannedPairCost(n, k);
}

// A piece lookup whose pieces have postings postings in all.
inline std::uint64_t pieceCost(std::uint64_t postings) { return postings * costModel::PIECE_POSTING_COST; }

// What a scan that tested tests signatures and verified verified names
// examined.
inline std::uint64_t scanWork(std::uint64_t tests, std::uint64_t verified, std::size_t n, std::size_t k) {
  return tests * costModel::SIGNATURE_COST + verified * distanceCost(n, k);
}

// About what building the piece index costs for names of bytes bytes in
// all, before their tables count its postings: a posting per byte (the
// grams of a name of n bytes are n - 2; names short enough for pairs of
// bytes have up to twice that).
inline std::uint64_t indexBuildEstimate(std::uint64_t bytes) { return bytes * costModel::INDEX_BUILD_COST; }

// What a signature that rules a name out spares a scan: a distance, of which
// a scan pays half where four are computed at once.
inline std::uint64_t signatureSaving(std::size_t n, std::size_t k, bool fourAtOnce) {
  return n <= LevenshteinPattern::ONE_WORD && fourAtOnce ? distanceCost(n, k) / 2 : distanceCost(n, k);
}

// Of the postings of a card name's k + 1 pieces (as the gram tally counts
// them: every position and length within k of the name's, 2k^2 + 2k + 1
// position and length pairs a piece), the share the piece lookup reads: the
// piece of rank r (from 0) only at 2r + 1 positions and 2(k - r) + 1 lengths
// (pieceLookup.cpp), which for k = 2 is half of them.
inline std::uint64_t piecePostingsRead(std::uint64_t postings, std::size_t k) {
  std::uint64_t pairsRead = 0;
  for (std::size_t r = 0; r <= k; ++r) pairsRead += (2 * r + 1) * (2 * (k - r) + 1);
  const std::uint64_t pairsAtEveryShift = (k + 1) * (2 * k * k + 2 * k + 1);
  return postings * pairsRead / pairsAtEveryShift;
}

// Of postings spread over the gram positions of names of meanGrams grams,
// those a gram counted for a card name meets: the ones within limit of its
// own position.
inline std::uint64_t postingsInReach(std::uint64_t postings, std::int64_t limit, double meanGrams) {
  const double reach = std::min(1.0, static_cast<double>(2 * limit + 1) / meanGrams);
  return static_cast<std::uint64_t>(static_cast<double>(postings) * reach);
}

// Verifying that many candidates, one bounded distance each.
inline std::uint64_t verifyCost(std::uint64_t candidates, std::size_t n, std::size_t k) {
  return candidates * distanceCost(n, k);
}

// Counting grams whose postings (at all positions) are postings.
inline std::uint64_t countCost(std::uint64_t postings, std::int64_t limit, double meanGrams) {
  return postingsInReach(postings, limit, meanGrams) * costModel::COUNTED_POSTING_COST;
}

}  // namespace pricing
