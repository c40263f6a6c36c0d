// The line formats of the tool's files. A line ends at a newline byte, which
// is not part of it, and a newline at the very end of a text opens no further
// line. Every other byte belongs to the line: a CR before the newline is kept
// and spaces are never trimmed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "Cards.h"

// Calls onLine once for every line of text, in order.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    onLine(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

// Number of lines forEachLine finds in text.
std::size_t countLines(std::string_view text);

// The five fields of a card line: name, mana, cmc, type, count.
using CardFields = std::array<std::string_view, 5>;

// Splits one scrambled list line into its fields, views into line. Only the
// bytes before the first zero byte count. The fields are the maximal runs of
// bytes other than "|", so empty fields collapse and later fields move up;
// the first five fill name, mana, cmc, type and count, and any further ones
// are ignored.
CardFields splitCardLine(std::string_view line);

// The name of a card line, as splitCardLine finds it, without looking past it.
std::string_view cardName(std::string_view line);

// Whether fields, as splitCardLine found them in line, are five non-empty
// fields that make up the whole line with one "|" between each two: its card
// list line is then line itself.
bool isWrittenBackAsIs(std::string_view line, const CardFields& fields);

// The card of one scrambled list line, split as splitCardLine does.
Cards parseCardLine(std::string_view line);
