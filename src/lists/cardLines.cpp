#include "cardLines.h"

#include <algorithm>
#include <cstring>

std::size_t countLines(std::string_view text) {
  std::size_t lines = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    ++lines;
    if (newline == nullptr) break;
    at = static_cast<const char*>(newline) + 1;
  }
  return lines;
}

CardFields splitCardLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  CardFields fields;
  std::size_t found = 0;
  std::size_t pos = 0;
  while (found < 5) {
    while (pos < line.size() && line[pos] == '|') ++pos;
    if (pos == line.size()) break;
    std::size_t end = std::min(line.find('|', pos), line.size());
    fields[found++] = line.substr(pos, end - pos);
    pos = end;
  }
  return fields;
}

Cards parseCardLine(std::string_view line) {
  const CardFields fields = splitCardLine(line);
  return Cards(fields[0], fields[1], fields[2], fields[3], fields[4]);
}
