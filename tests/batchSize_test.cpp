// The size of a batch of piece lookups, on counts: where it stays, how far it
// grows with the share of postings the filter keeps, and its bound.
#include <gtest/gtest.h>

#include <cstdint>

#include "matching/batchSize.h"
#include "matching/costModel.h"

namespace {

using costModel::GROWN_BATCH_SHARE;
using costModel::PIECES_BATCH_GROWTH;

TEST(BatchSize, GrowsOnlyOverALargeIndexAsTheFilterKeepsFewPostings) {
  const std::uint64_t least = 1024;
  // The number of kept postings a batch is sized to yield. The expected sizes below are wanted *
  // postings / candidates, held between least and most: 65536 postings with 4096 kept give 16 *
  // wanted.
  const std::uint64_t wanted = least / GROWN_BATCH_SHARE;
  const std::uint64_t most = least * PIECES_BATCH_GROWTH;
  // The limit itself does not count as large: 999 and 1000 stay at least, and only from 1001 may
  // the size grow.
  const std::uint64_t LARGE = 1000;
  const struct {
    const char* what;
    std::uint64_t indexBytes;
    std::uint64_t postings, candidates;  // noted so far; 0 postings: no batch yet
    std::uint64_t expected;
  } cases[] = {
      {"a small index, however few are kept", 999, 1 << 20, 1, least},
      {"an index of exactly the size past which batches grow", LARGE, 1 << 20, 1, least},
      {"no batch yet", LARGE + 1, 0, 0, least},
      {"every posting kept", LARGE + 1, 4096, 4096, least},
      {"as many kept as a batch of least postings is sized for", LARGE + 1, least, wanted, least},
      {"one in 16 kept", LARGE + 1, 16 * 4096, 4096, 16 * wanted},
      {"one in 16 kept, counted over several batches", LARGE + 1, 16 * 4096 + 16 * 100, 4096 + 100, 16 * wanted},
      {"just short of the most", LARGE + 1, most - 16, wanted, most - 16},
      {"fewer kept than the most is sized for", LARGE + 1, 1 << 30, 1, most},
      {"none kept", LARGE + 1, 1 << 20, 0, most},
  };
  for (const auto& c : cases) {
    BatchSize size(least, LARGE);
    size.noteIndex(c.indexBytes);
    // Skipped for the row without postings, which checks the size before any batch is noted.
    if (c.postings > 0) size.noteBatch(c.postings, c.candidates);
    EXPECT_EQ(c.expected, size.postings()) << c.what;
    // The candidate bound stays at 512 in every row, even where the postings grow to most.
    EXPECT_EQ(least / 2, size.mostCandidates()) << c.what;
  }
}

TEST(BatchSize, ABatchOfNoPostingsIsOnePosting) {
  BatchSize size(0, 0);
  // One byte is already past the limit of 0, so growth is allowed here.
  size.noteIndex(1);
  EXPECT_EQ(1u, size.postings());
  EXPECT_EQ(1u, size.mostCandidates());
  // With none kept there is no ratio to size by, so the batch goes to its bound, 1 *
  // PIECES_BATCH_GROWTH.
  size.noteBatch(100, 0);
  EXPECT_EQ(PIECES_BATCH_GROWTH, size.postings());
}

}  // namespace
