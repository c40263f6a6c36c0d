// The lookup by pigeonhole pieces: the limit + 1 pieces of a card name chosen
// by the gram tally (pieceChoice.h) are looked up in the piece index (referenceIndex.h), the
// names holding one at a reachable position and of a reachable length are
// the candidates, and those are verified in file order. What is reachable
// shrinks from piece to piece (see collectCandidates): the first piece
// stays where it is, the last may move as far as the limit. Card names are looked
// up in batches, the pieces of a batch ordered by bucket, so that each bucket
// is read once for all the names that need it; how many postings a batch
// takes is batchSize.h's to say.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "batchSize.h"
#include "postingFilter.h"
#include "query.h"
#include "referenceIndex.h"
#include "referenceTables.h"
#include "verifier.h"

class PieceLookup {
 public:
  // wideSteps: whether the signature tests may use the processor's own
  // steps (postingFilter.h); spanPostingsPerGroup: up to how many postings
  // of lengths out of reach a group a piece's positions are tested at once,
  // 0 for never (see collectCandidates); piecesBatch and growingIndexBytes:
  // the batches' size (batchSize.h). The answers are the same either way.
  PieceLookup(bool wideSteps, std::size_t spanPostingsPerGroup, std::uint64_t piecesBatch,
              std::uint64_t growingIndexBytes);

  bool built() const { return index != nullptr; }
  void build(const ReferenceTables& tables);

  // Keeps the limit + 1 pieces chosen for queries[q] of the set of queries
  // being answered, in the order of their bytes in the name, and their
  // postings.
  void keep(std::uint32_t q, const std::vector<ReferenceIndex::Piece>& pieces, std::uint64_t postings);
  // Forgets the pieces kept, for a new set of queries.
  void clearChoices() {
    kept.clear();
    keptPieces.clear();
  }

  // Adds queries[q], a query with kept pieces, to the batch; true once the
  // postings of the batch's pieces reach the batch's size.
  bool add(std::uint32_t q, const Query& query);
  // Sets found[q] for each q of the batch to the first name at or after
  // queries[q].tried within its limit (-1 for none), and starts a new batch.
  // Returns the parts the batch was answered in: 0 where it was empty, more
  // than 1 where its candidates were too many at once (answerInParts).
  std::size_t answerBatch(const std::vector<Query>& queries, const ReferenceTables& tables, Patterns& patterns,
                          std::vector<std::int64_t>& found);

 private:
  // A piece of a name of a batch to look up: in which bucket, at which byte,
  // and how many of the name's pieces come before it.
  struct Task {
    std::uint32_t query;  // within the batch
    std::uint32_t bucket;
    std::uint32_t at;
    std::uint32_t rank;
  };
  // Queries batch[first, end), whose tasks are tasks[firstTask, endTask)
  // in the order of their buckets.
  struct Part {
    std::uint32_t first, end;
    std::size_t firstTask, endTask;
  };
  // What answering a part took: its candidates, and the parts it was
  // answered in.
  struct Answered {
    std::uint64_t candidates;
    std::size_t parts;
  };
  Answered answerPart(const std::vector<Query>& queries, const ReferenceTables& tables, Patterns& patterns,
                      std::vector<std::int64_t>& found, const Part& part);
  Answered answerInParts(const std::vector<Query>& queries, const ReferenceTables& tables, Patterns& patterns,
                         std::vector<std::int64_t>& found, const Part& part, std::size_t collected);
  std::size_t collectPart(const std::vector<Query>& queries, const Part& part);
  void verifyPart(const std::vector<Query>& queries, const ReferenceTables& tables, Patterns& patterns,
                  std::vector<std::int64_t>& found, const Part& part);
  void collectCandidates(const Query& query, const Task& task, std::uint64_t inPart);

  // The pieces kept for a query: keptPieces from firstPiece on.
  struct Kept {
    std::size_t firstPiece;
    std::uint64_t postings;
  };

  PostingFilter filter;
  std::size_t spanPostingsPerGroup;
  std::unique_ptr<ReferenceIndex> index;
  std::vector<Kept> kept;  // by position in the queries
  std::vector<ReferenceIndex::Piece> keptPieces;
  std::vector<std::uint32_t> batch;  // positions in the queries
  std::uint64_t batchPostings = 0;
  BatchSize batchSize;
  std::vector<Task> tasks;
  std::vector<std::uint64_t> candidates;
  // Scratch space of answerBatch, kept from batch to batch: sorting a
  // batch's tasks by bucket (and by part, where it is split) and its
  // candidates by card name, and the positions of one card name's
  // candidates.
  std::vector<Task> spareTasks;
  std::vector<std::uint64_t> spareCandidates;
  std::vector<std::size_t> sortCounts;
  std::vector<std::uint32_t> candidateIds;
  // The offsets within a span of the postings the filter keeps of it.
  std::vector<std::uint32_t> keptPostings;
};
