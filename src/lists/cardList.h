// The cards of a scrambled list file, held as the file's bytes and where each
// line starts: a card costs the bytes of its line and 8 bytes more, where a
// record of its own would cost its fields again and a few allocations. A
// card is split from its line (cardLines.h) whenever it is asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cardLines.h"

class CardList {
 public:
  CardList() = default;
  // Every line of text is a card, an empty line too (cardLines.h).
  explicit CardList(std::string text);

  std::size_t size() const { return lineStart.size() - 1; }

  // The name of card i; the view is valid as long as the list.
  std::string_view name(std::size_t i) const;

  // Appends the card list line of card i, without its newline: its five
  // fields joined by "|", with name in place of its own name where given.
  void appendListLine(std::size_t i, std::string& out) const;
  void appendListLine(std::size_t i, std::string_view name, std::string& out) const;

 private:
  std::string_view line(std::size_t i) const;
  // Appends name and the fields after the first, joined by "|".
  static void appendFields(std::string_view name, const CardFields& fields, std::string& out);

  std::string text;
  // Where each line starts in text, then one past the end of the last line
  // and its newline (as if the text ended in one), so that line i ends one
  // byte before lineStart[i + 1].
  std::vector<std::size_t> lineStart{0};
};
