/*
 * Gathers the bytes between bars into at most five fields.
 */
#include "plainCardLine.h"

std::array<std::string, 5> splitCardLinePlainly(std::string_view line) {
  std::array<std::string, 5> fields;
  std::size_t found = 0;
  bool inField = false;
  for (const char c : line) {
    if (c == '\0') break;
    if (c == '|') {
      // Only a bar that ends a field counts, so "a||b" gives "a" and "b".
      if (inField) ++found;
      inField = false;
      continue;
    }
    if (found == fields.size()) break;
    fields[found] += c;
    inField = true;
  }
  return fields;
}
