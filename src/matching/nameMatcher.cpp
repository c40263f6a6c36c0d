#include "nameMatcher.h"

#include "coordinator.h"
#include "costModel.h"

NameMatcher::NameMatcher(const NameList& referenceNames, float tolerance)
    : NameMatcher(referenceNames, tolerance, MatcherOptions()) {}

NameMatcher::NameMatcher(const NameList& referenceNames, float tolerance, const MatcherOptions& options)
    : coordinator(std::make_unique<Coordinator>(referenceNames, tolerance, options)),
      chunkCards(costModel::CHUNK_CARDS),
      chunkNameBytes(costModel::CHUNK_NAME_BYTES) {}

NameMatcher::~NameMatcher() = default;

std::vector<std::int64_t> NameMatcher::firstPassingEach(const std::vector<std::string_view>& cardNames) {
  return coordinator->firstPassingEach(cardNames);
}
