// The lookup of a card name whose limit is 0, which only a copy of it
// passes: the first position of each short name, for the names of the
// lengths whose limit is 0 (up to 3 bytes), so that such a card name costs
// one look in a hash table instead of a walk over every name of its length.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "nameList.h"

class ExactCopies {
 public:
  // Keeps a reference to names, which must outlive it unchanged, and the
  // first position of each name of at most longest bytes.
  ExactCopies(const NameList& names, std::size_t longest);

  // The first position of a copy of name (of at most longest bytes), or -1
  // for none.
  std::int64_t firstCopy(std::string_view name) const;

 private:
  std::unordered_map<std::string_view, std::uint32_t> first;
};
