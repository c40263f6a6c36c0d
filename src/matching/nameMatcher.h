// The matching decision, as the job asks for it: which reference name, if
// any, repairs each card name. A name takes the FIRST reference name in file
// order within its limit (acceptance.h), not the closest one. Only names
// that provably cannot pass are skipped; every answer is verified by an
// exact bounded distance. The parts that do it sit behind this face
// (coordinator.h), so that a change to them recompiles no caller.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "distinctNames.h"
#include "nameList.h"

class Coordinator;
struct MatcherOptions;

class NameMatcher {
 public:
  // Keeps a reference to referenceNames, which must outlive the matcher
  // unchanged; tolerance is that of largestAcceptedDistance.
  NameMatcher(const NameList& referenceNames, float tolerance);
  // The same, going about it as options say (coordinator.h); every setting
  // gives the same answers.
  NameMatcher(const NameList& referenceNames, float tolerance, const MatcherOptions& options);
  ~NameMatcher();
  NameMatcher(const NameMatcher&) = delete;
  NameMatcher& operator=(const NameMatcher&) = delete;

  // Calls answer(i, position) for i = 0, 1, ... count - 1, in that order,
  // position being that in the reference names of the first name within the
  // limit of nameOf(i), or -1 when none is. Each distinct name is matched
  // once, and names are matched a chunk at a time, the answers of a chunk
  // given before the next chunk is matched, so a caller that reports them
  // shows progress. The views nameOf returns must stay valid until the call
  // returns. Learns as it answers and keeps scratch space between calls: one
  // matcher serves one caller at a time.
  template <typename NameOf, typename Answer>
  void answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer);

 private:
  std::vector<std::int64_t> firstPassingEach(const std::vector<std::string_view>& cardNames);

  std::unique_ptr<Coordinator> coordinator;
  // Where a chunk ends (costModel.h): after this many cards or this many
  // bytes of new names.
  std::size_t chunkCards;
  std::size_t chunkNameBytes;
};

template <typename NameOf, typename Answer>
void NameMatcher::answerInOrder(std::size_t count, NameOf&& nameOf, Answer&& answer) {
  DistinctNames distinct;
  distinct.reserve(count);
  std::vector<std::int64_t> decision;  // by number of the distinct name
  std::vector<std::string_view> fresh;
  std::vector<std::size_t> nameNumber;
  for (std::size_t last = 0; last < count;) {
    const std::size_t first = last;
    fresh.clear();
    nameNumber.clear();
    std::size_t freshBytes = 0;
    while (last < count && last - first < chunkCards && freshBytes < chunkNameBytes) {
      const std::string_view name = nameOf(last);
      const auto [number, isNew] = distinct.insert(name);
      if (isNew) {
        fresh.push_back(name);
        freshBytes += name.size();
      }
      nameNumber.push_back(number);
      ++last;
    }
    const std::vector<std::int64_t> answers = firstPassingEach(fresh);
    decision.insert(decision.end(), answers.begin(), answers.end());
    for (std::size_t i = first; i < last; ++i) answer(i, decision[nameNumber[i - first]]);
  }
}
