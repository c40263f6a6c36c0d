/*
 * Counts the lines of a text and splits one line into a card; a run of bars separates like a
 * single one, so "a||b" gives name "a" and mana "b".
 */
#include "cardLines.h"

#include <algorithm>
#include <string>

std::size_t countLines(std::string_view text) {
  std::size_t newlines = std::count(text.begin(), text.end(), '\n');
  bool unterminatedLast = !text.empty() && text.back() != '\n';
  return newlines + (unterminatedLast ? 1 : 0);
}

Cards parseCardLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  std::string_view fields[5];
  int found = 0;
  std::size_t pos = 0;
  while (found < 5) {
    pos = line.find_first_not_of('|', pos);
    if (pos == std::string_view::npos) break;
    // Without a further bar, find returns npos; clamped to the size, it makes the next search end
    // the loop.
    std::size_t end = std::min(line.find('|', pos), line.size());
    fields[found++] = line.substr(pos, end - pos);
    pos = end;
  }
  Cards newCard;
  newCard.setName(std::string(fields[0]));
  newCard.setMana(std::string(fields[1]));
  newCard.setCmc(std::string(fields[2]));
  newCard.setType(std::string(fields[3]));
  newCard.setCount(std::string(fields[4]));
  return newCard;
}
