/*
 * Tests how a name ends and whether any bytes were read.
 */
#include "helpMethods.h"

#include <algorithm>

bool endsWith(const std::string& str, const std::string& suffix) {
  // Without this the backward comparison would run past the start of str.
  if (str.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), str.rbegin());
}

bool isEmpty(std::string_view fileBytes) { return fileBytes.empty(); }
