#include "pieceLookup.h"

#include <algorithm>

#include "costModel.h"
#include "countingSort.h"
#include "postingFilter.h"

PieceLookup::PieceLookup(bool wideSteps, std::size_t postingsPerGroup, std::uint64_t piecesBatch,
                         std::uint64_t growingIndexBytes)
    : filter(wideSteps ? fastestFilterSteps() : FilterSteps::PORTABLE),
      spanPostingsPerGroup(postingsPerGroup),
      batchSize(piecesBatch, growingIndexBytes) {}

void PieceLookup::build(const ReferenceTables& tables) {
  if (!index) {
    index = std::make_unique<ReferenceIndex>(tables.names(), tables.byLength(), tables.allSignatures(),
                                             tables.bigramNameLength());
    batchSize.noteIndex(index->bytes());
  }
}

void PieceLookup::keep(std::uint32_t q, const std::vector<ReferenceIndex::Piece>& pieces, std::uint64_t postings) {
  if (kept.size() <= q) kept.resize(std::max<std::size_t>(q + 1, 2 * kept.size()));
  kept[q] = Kept{keptPieces.size(), postings};
  keptPieces.insert(keptPieces.end(), pieces.begin(), pieces.end());
}

bool PieceLookup::add(std::uint32_t q, const Query& query) {
  const Kept& choice = kept[q];
  const std::size_t pieceCount = static_cast<std::size_t>(query.limit) + 1;
  for (std::size_t p = 0; p < pieceCount; ++p) {
    const ReferenceIndex::Piece& piece = keptPieces[choice.firstPiece + p];
    tasks.push_back(Task{static_cast<std::uint32_t>(batch.size()),
                         static_cast<std::uint32_t>(index->bucketOf(query.name, piece)),
                         static_cast<std::uint32_t>(piece.position), static_cast<std::uint32_t>(p)});
  }
  batch.push_back(q);
  batchPostings += choice.postings;
  return batchPostings >= batchSize.postings();
}

std::size_t PieceLookup::answerBatch(const std::vector<Query>& queries, const ReferenceTables& tables,
                                     Patterns& patterns, std::vector<std::int64_t>& found) {
  if (batch.empty()) return 0;
  radixSortByKey(
      tasks, index->bucketCount(), [](const Task& task) { return std::size_t{task.bucket}; }, spareTasks, sortCounts);
  const Part whole{0, static_cast<std::uint32_t>(batch.size()), 0, tasks.size()};
  const Answered answered = answerPart(queries, tables, patterns, found, whole);
  batchSize.noteBatch(batchPostings, answered.candidates);
  tasks.clear();
  batch.clear();
  batchPostings = 0;
  return answered.parts;
}

PieceLookup::Answered PieceLookup::answerPart(const std::vector<Query>& queries, const ReferenceTables& tables,
                                              Patterns& patterns, std::vector<std::int64_t>& found,
                                              const Part& part) {
  const std::size_t collected = collectPart(queries, part);
  if (collected < part.endTask - part.firstTask) return answerInParts(queries, tables, patterns, found, part, collected);
  verifyPart(queries, tables, patterns, found, part);
  return Answered{candidates.size(), 1};
}

// Answers a part whose candidates passed the most a part may hold after
// `collected` of its tasks in smaller parts, by equal ranges of its queries: as
// many as that rate says it takes for each to hold half the most, their
// tasks still in bucket order.
PieceLookup::Answered PieceLookup::answerInParts(const std::vector<Query>& queries, const ReferenceTables& tables,
                                                 Patterns& patterns, std::vector<std::int64_t>& found,
                                                 const Part& part, std::size_t collected) {
  const std::size_t queryCount = part.end - part.first;
  const std::size_t taskCount = part.endTask - part.firstTask;
  const std::size_t wanted = std::clamp<std::size_t>((2 * taskCount + collected - 1) / collected, 2, queryCount);
  const std::size_t perPart = (queryCount + wanted - 1) / wanted;
  const std::size_t partCount = (queryCount + perPart - 1) / perPart;
  const auto partOf = [&](const Task& task) { return (task.query - part.first) / perPart; };
  // The tasks sorted by the part of their query, in bucket order within
  // each; starts is this call's own, as a smaller part may be split in turn.
  std::vector<std::size_t> starts;
  countingSort(tasks, part.firstTask, part.endTask, partCount, partOf, spareTasks, starts);
  const auto firstQueryOf = [&](std::size_t p) {
    return part.first + static_cast<std::uint32_t>(std::min(p * perPart, queryCount));
  };
  Answered all{0, 0};
  for (std::size_t p = 0; p < partCount; ++p) {
    const Part smaller{firstQueryOf(p), firstQueryOf(p + 1), part.firstTask + starts[p], part.firstTask + starts[p + 1]};
    const Answered answered = answerPart(queries, tables, patterns, found, smaller);
    all.candidates += answered.candidates;
    all.parts += answered.parts;
  }
  return all;
}

// Collects the candidates of a part's tasks; returns how many tasks it
// collected: all of them, unless their candidates pass the most a part may
// hold before its last task and the part has more than one query.
std::size_t PieceLookup::collectPart(const std::vector<Query>& queries, const Part& part) {
  candidates.clear();
  // The tasks' buckets lie all over the index, and their card names' queries
  // all over the batch: each is asked for some tasks ahead, so that its
  // postings are on their way by its turn.
  const std::size_t BUCKET_AHEAD = costModel::PREFETCH_BUCKETS_AHEAD;
  const std::size_t POSTINGS_AHEAD = costModel::PREFETCH_POSTINGS_AHEAD;
  const bool divisible = part.end - part.first > 1;
  for (std::size_t t = part.firstTask; t < part.endTask; ++t) {
    if (t + BUCKET_AHEAD < part.endTask) {
      index->prefetchBucket(tasks[t + BUCKET_AHEAD].bucket);
      __builtin_prefetch(&queries[batch[tasks[t + BUCKET_AHEAD].query]]);
    }
    if (t + POSTINGS_AHEAD < part.endTask) index->prefetchPostings(tasks[t + POSTINGS_AHEAD].bucket);
    collectCandidates(queries[batch[tasks[t].query]], tasks[t], tasks[t].query - part.first);
    if (divisible && candidates.size() > batchSize.mostCandidates() && t + 1 < part.endTask) {
      return t + 1 - part.firstTask;
    }
  }
  return part.endTask - part.firstTask;
}

// Each card name's candidates are verified in file order. Where they are
// many, one radix sort of the part by card name and position orders them
// all; otherwise the part is sorted by card name and each card name's few
// candidates by position.
void PieceLookup::verifyPart(const std::vector<Query>& queries, const ReferenceTables& tables, Patterns& patterns,
                             std::vector<std::int64_t>& found, const Part& part) {
  const std::size_t queryCount = part.end - part.first;
  const bool sortWhole = candidates.size() >= costModel::WHOLE_SORT_CANDIDATES * queryCount;
  if (sortWhole) {
    const std::size_t nameCount = tables.size();
    radixSortByKey(
        candidates, queryCount * nameCount,
        [nameCount](std::uint64_t c) { return static_cast<std::size_t>(c >> 32) * nameCount + (c & 0xFFFFFFFF); },
        spareCandidates, sortCounts);
  } else {
    radixSortByKey(
        candidates, queryCount, [](std::uint64_t c) { return static_cast<std::size_t>(c >> 32); }, spareCandidates,
        sortCounts);
  }
  std::vector<std::uint32_t>& ids = candidateIds;
  for (auto next = candidates.begin(); next != candidates.end();) {
    const std::uint64_t inPart = *next >> 32;
    ids.clear();
    for (; next != candidates.end() && (*next >> 32) == inPart; ++next) {
      ids.push_back(static_cast<std::uint32_t>(*next));
    }
    if (!sortWhole) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The filter tested each candidate's signature as the verifier would.
    const std::uint32_t q = batch[part.first + inPart];
    found[q] = firstVerified(queries[q], tables, patterns, ids.data(), ids.data() + ids.size(), Signatures::TESTED);
  }
}

// Adds to candidates, as inPart << 32 | name, where inPart is the task's
// query's place in its part of the batch, every name of the task's bucket
// that holds its piece at a position and of a length within reach of the
// limit, unless its signature rules it out (postingFilter.h).
//
// Reach: a name within k edits of the card name is found through one of its
// k + 1 pieces. Count the edits of an alignment up to the end of each piece,
// those in the gap before it included, and take the first piece r (from 0)
// where they are at most r: there is one, as all the pieces hold at most k.
// Then piece r holds none, exactly r come before it and at most k - r after.
// The edits before it move it by shift, |shift| <= r; those after it make up
// the rest of the length gap, within k - r. So the first piece is looked up at
// its own position only, the last at every position within k.
//
// The positions' groups of postings lie one after the other. Where they are
// short, searching each for its lengths and calling the filter on each
// costs more than testing the whole span at once with the lengths of every
// group, then holding the few postings kept to their own group's lengths;
// where most of a span's postings are of lengths out of reach, it does not.
void PieceLookup::collectCandidates(const Query& query, const Task& task, std::uint64_t inPart) {
  const std::int64_t n = static_cast<std::int64_t>(query.name.size());
  const std::int64_t limit = query.limit;
  const std::int64_t reach = std::min<std::int64_t>(task.rank, limit);
  const std::size_t at = task.at;
  const std::uint64_t tag = inPart << 32;
  const std::size_t lowest = at > static_cast<std::size_t>(reach) ? at - static_cast<std::size_t>(reach) : 0;
  const std::int64_t rest = limit - reach;
  const FilteredName near{query.signature, query.name.size(), limit};
  const ReferenceIndex::Span span = index->span(task.bucket, lowest, at + static_cast<std::size_t>(reach));
  if (span.groupCount() == 0) return;
  // A group's names are within reach from this length to 2 * rest bytes
  // longer: the card name's length moved by the group's shift, less rest.
  auto shortest = [&](const ReferenceIndex::PositionStart* group) {
    return n + (static_cast<std::int64_t>(group->position) - static_cast<std::int64_t>(at)) - rest;
  };
  const ReferenceIndex::Postings all = index->postingsOf(span);
  // The share of the span's postings the groups' own lengths would leave
  // out, taken as that of the whole index.
  const double beyondLengths = 1 - index->shareOfLengths(n - rest, n + rest);
  if (spanPostingsPerGroup > 0 &&
      static_cast<double>(all.count) * beyondLengths <= static_cast<double>(spanPostingsPerGroup * span.groupCount())) {
    keptPostings.clear();
    filter.keepOffsets(all, near, keptPostings);
    const ReferenceIndex::PositionStart* group = span.firstGroup;
    const std::uint32_t first = span.firstGroup->firstPosting;
    for (const std::uint32_t i : keptPostings) {
      while (group + 1 != span.endGroup && group[1].firstPosting <= first + i) ++group;
      const std::int64_t fromShortest = std::int64_t{all.lengths[i]} - shortest(group);
      if (fromShortest >= 0 && fromShortest <= 2 * rest) candidates.push_back(tag | all.names[i]);
    }
    return;
  }
  for (const ReferenceIndex::PositionStart* group = span.firstGroup; group != span.endGroup; ++group) {
    const std::int64_t from = shortest(group);
    const ReferenceIndex::Postings run =
        ReferenceIndex::fromLength(index->postingsOf(span, group), static_cast<std::size_t>(std::max<std::int64_t>(0, from)));
    filter.keep(run, near, static_cast<std::size_t>(from + 2 * rest), tag, candidates);
  }
}
