/*
 * Indexes the line starts of a list's bytes once, then cuts a card's line out by index and splits
 * it anew on each request. Lines already in list form are copied whole; others are rebuilt from
 * their fields.
 */
#include "cardList.h"

#include <cstring>
#include <utility>

#include "cardLines.h"

CardList::CardList(std::string fileBytes) : text(std::move(fileBytes)) {
  // Drops the default 0, which would otherwise stand as an extra card before the first line.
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

std::string_view CardList::name(std::size_t i) const { return cardName(line(i)); }

void CardList::appendListLine(std::size_t i, std::string& out) const {
  const std::string_view whole = line(i);
  const CardFields fields = splitCardLine(whole);
  if (isWrittenBackAsIs(whole, fields)) {
    out += whole;
    return;
  }
  // Reached when fields collapsed, are missing or are followed by more: "a||b" comes out as
  // "a|b|||".
  appendFields(fields[0], fields, out);
}

void CardList::appendListLine(std::size_t i, std::string_view newName, std::string& out) const {
  const std::string_view whole = line(i);
  const CardFields fields = splitCardLine(whole);
  if (isWrittenBackAsIs(whole, fields)) {
    // The rest of the line from the "|" after the name is written as it is.
    const std::size_t nameEnd = fields[0].size();
    out += newName;
    out.append(whole.data() + nameEnd, whole.size() - nameEnd);
    return;
  }
  appendFields(newName, fields, out);
}

void CardList::appendFields(std::string_view name, const CardFields& fields, std::string& out) {
  out += name;
  for (std::size_t f = 1; f < fields.size(); ++f) {
    out += '|';
    out += fields[f];
  }
}
