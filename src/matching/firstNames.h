// The first lookup every card name takes: a plain walk over the first
// FIRST_NAMES names of the list (costModel.h), in file order. It settles the
// card names those names answer (lists of near copies, tiny alphabets) with
// no table of the whole list, and it is no worse than the plain walk there.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nameList.h"
#include "verifier.h"

class FirstNames {
 public:
  // The first firstCount of referenceNames, which must outlive it unchanged.
  FirstNames(const NameList& referenceNames, std::size_t firstCount);

  // How many names it walks: the positions before this are tried.
  std::size_t count() const { return signatures.size(); }

  // Whether the first names settle cardName: one of them is within limit
  // (answer is then its position) or they are all there is (answer -1).
  // Otherwise answer is -1 and the card name needs another lookup.
  bool settle(std::string_view cardName, std::int64_t limit, Patterns& patterns, std::int64_t& answer) const;

 private:
  const NameList& names;
  std::vector<std::uint64_t> signatures;
};
