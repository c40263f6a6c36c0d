/*
 * Passes each chunk's new names to one coordinator, kept for the matcher's lifetime.
 */
#include "nameMatcher.h"

#include <algorithm>

#include "coordinator.h"
#include "costModel.h"

NameMatcher::NameMatcher(const NameList& referenceNames, float tolerance)
    : NameMatcher(referenceNames, tolerance, MatcherOptions()) {}

NameMatcher::NameMatcher(const NameList& referenceNames, float tolerance, const MatcherOptions& options)
    : coordinator(std::make_unique<Coordinator>(referenceNames, tolerance, options)),
      chunkCards(std::max<std::size_t>(1, options.chunkCards)),
      chunkNameBytes(std::max<std::size_t>(1, options.chunkNameBytes)) {}

// Defined here, where Coordinator is complete, as unique_ptr needs to delete it.
NameMatcher::~NameMatcher() = default;

std::vector<std::int64_t> NameMatcher::firstPassingEach(const std::vector<std::string_view>& cardNames) {
  return coordinator->firstPassingEach(cardNames);
}
