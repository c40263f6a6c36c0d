// The first lookup every card name takes: a plain walk over the first
// FIRST_NAMES names of the list (costModel.h), in file order. It settles the
// card names those names answer (lists of near copies, tiny alphabets) with
// no table of the whole list, and it is no worse than the plain walk there.
// The same walk goes on further from the top where the planner asks for it
// (WalkPlanner, planner.h): through the names a list ordered by popularity
// answers most card names with, again with no table of the whole list.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nameList.h"
#include "query.h"
#include "verifier.h"

class FirstNames {
 public:
  // The first firstCount of referenceNames, which must outlive it unchanged.
  FirstNames(const NameList& referenceNames, std::size_t firstCount);

  // How many names it walks: the positions before this are tried.
  std::size_t count() const { return firstCount; }

  // Whether the first names settle cardName: one of them is within limit
  // (answer is then its position) or they are all there is (answer -1).
  // Otherwise answer is -1 and the card name needs another lookup.
  bool settle(std::string_view cardName, std::int64_t limit, Patterns& patterns, std::int64_t& answer) const;

  // The first position in [from, to) whose name is within limit of
  // cardName, or NO_NAME; to may lie past the list's end. Keeps the
  // signatures of the names walked so far, and what it tested and verified
  // in lastCounts().
  std::uint32_t walk(std::string_view cardName, std::int64_t limit, Patterns& patterns, std::size_t from,
                     std::size_t to);
  const ScanCounts& lastCounts() const { return counts; }

 private:
  const NameList& names;
  std::size_t firstCount;
  // Of the names from the top as far as any walk went.
  std::vector<std::uint64_t> signatures;
  ScanCounts counts;
};
