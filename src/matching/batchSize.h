// How many postings a batch of piece lookups (pieceLookup.h) takes before it
// is answered. A batch's pieces are looked up in the order of their buckets,
// so the more of them a batch holds, the more it reads the index as one
// sweep from front to back instead of line by line all over memory; but its
// candidates are sorted, which costs more once they no longer fit in cache.
//
// A batch takes piecesBatch postings. Where the index is larger than the
// cache, it grows, up to PIECES_BATCH_GROWTH times, as long as the filter
// keeps few postings: it is sized for piecesBatch / GROWN_BATCH_SHARE
// candidates, by the share of postings kept in the batches so far. A batch
// whose candidates pass half of piecesBatch all the same is answered in
// parts (pieceLookup.cpp), so their memory stays bounded whatever the list.
// Pure: no I/O, no printing.
#pragma once

#include <algorithm>
#include <cstdint>

#include "costModel.h"

class BatchSize {
 public:
  // An index of more than growingIndexBytes lets batches grow.
  BatchSize(std::uint64_t piecesBatch, std::uint64_t growingIndexBytes)
      : least(std::max<std::uint64_t>(1, piecesBatch)), leastGrowingIndex(growingIndexBytes) {}

  void noteIndex(std::uint64_t indexBytes) { growing = indexBytes > leastGrowingIndex; }
  // What the batches so far read and kept.
  void noteBatch(std::uint64_t postings, std::uint64_t candidates) {
    postingsRead += postings;
    candidatesKept += candidates;
  }

  // Postings at which the next batch ends.
  std::uint64_t postings() const {
    const std::uint64_t most = least * costModel::PIECES_BATCH_GROWTH;
    if (!growing || postingsRead == 0) return least;
    // postingsRead / candidatesKept postings give a candidate; the batch is
    // sized for least / GROWN_BATCH_SHARE of them.
    const std::uint64_t wanted = least / costModel::GROWN_BATCH_SHARE;
    if (candidatesKept == 0) return most;
    const double sized = static_cast<double>(wanted) * static_cast<double>(postingsRead) /
                         static_cast<double>(candidatesKept);
    return sized >= static_cast<double>(most) ? most : std::max(least, static_cast<std::uint64_t>(sized));
  }
  // Candidates past which a batch is answered in parts: half of least, so
  // that a part's candidates, which pass it by one piece's own before it
  // stops, and the spare space of their sort stay within least entries
  // each, unless one piece alone has more.
  std::uint64_t mostCandidates() const { return std::max<std::uint64_t>(1, least / 2); }

 private:
  std::uint64_t least;
  std::uint64_t leastGrowingIndex;
  bool growing = false;
  std::uint64_t postingsRead = 0;
  std::uint64_t candidatesKept = 0;
};
