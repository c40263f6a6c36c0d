#include "cardList.h"

#include <cstring>
#include <utility>

#include "cardLines.h"

CardList::CardList(std::string fileBytes) : text(std::move(fileBytes)) {
  lineStart.clear();
  lineStart.reserve(countLines(text) + 1);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at < end;) {
    lineStart.push_back(static_cast<std::size_t>(at - begin));
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    at = newline == nullptr ? end : static_cast<const char*>(newline) + 1;
  }
  const bool endsInNewline = !text.empty() && text.back() == '\n';
  lineStart.push_back(text.size() + (endsInNewline ? 0 : 1));
}

std::string_view CardList::line(std::size_t i) const {
  return std::string_view(text).substr(lineStart[i], lineStart[i + 1] - 1 - lineStart[i]);
}

std::string_view CardList::name(std::size_t i) const { return splitCardLine(line(i))[0]; }

void CardList::appendListLine(std::size_t i, std::string& out) const {
  appendListLine(i, name(i), out);
}

void CardList::appendListLine(std::size_t i, std::string_view newName, std::string& out) const {
  const CardFields fields = splitCardLine(line(i));
  out += newName;
  for (std::size_t f = 1; f < fields.size(); ++f) {
    out += '|';
    out += fields[f];
  }
}
