/*
 * Fills a hash map once, in list order; lookups then only read it.
 */
#include "exactCopies.h"

ExactCopies::ExactCopies(const NameList& names, std::size_t longest) {
  for (std::size_t id = 0; id < names.size(); ++id) {
    const std::string_view name = names[id];
    // emplace ignores a key already present: copies at 2 and 5 leave 2.
    if (name.size() <= longest) first.emplace(name, static_cast<std::uint32_t>(id));
  }
}

std::int64_t ExactCopies::firstCopy(std::string_view name) const {
  const auto found = first.find(name);
  return found == first.end() ? -1 : std::int64_t{found->second};
}
