/*
 * Appends each name's bytes to one buffer and records the end offset, which is also where the next
 * name begins.
 */
#include "nameList.h"

NameList::NameList(const std::vector<std::string>& names) {
  std::size_t total = 0;
  for (const std::string_view name : names) total += name.size();
  reserve(names.size(), total);
  for (const std::string_view name : names) push_back(name);
}

void NameList::reserve(std::size_t names, std::size_t byteCount) {
  bytes.reserve(byteCount);
  // One extra for the leading 0.
  start.reserve(names + 1);
}

void NameList::push_back(std::string_view name) {
  bytes += name;
  start.push_back(bytes.size());
}
