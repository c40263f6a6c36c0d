/*
 * Keeps a card as one joined string plus the positions of its four separators. Getters copy the
 * slice between two positions; setters splice a value in and move the separators behind it.
 * Positions rather than a search decide where fields end, so a field may itself hold "|".
 */
#include "Cards.h"

Cards::Cards() : line("||||"), separator{0, 1, 2, 3} {}

Cards::Cards(std::string_view name, std::string_view mana, std::string_view cmc, std::string_view type,
             std::string_view count) {
  line.reserve(name.size() + mana.size() + cmc.size() + type.size() + count.size() + 4);
  const std::string_view fields[FIELDS] = {name, mana, cmc, type, count};
  for (int f = NAME; f < FIELDS; ++f) {
    if (f != NAME) {
      separator[f - 1] = line.size();
      line += '|';
    }
    line += fields[f];
  }
}

// In "ab|c|||" the separators are 2, 4, 5 and 6: MANA spans 3 to 4, and CMC spans 5 to 5, so it is
// empty.
std::size_t Cards::fieldBegin(Field f) const { return f == NAME ? 0 : separator[f - 1] + 1; }
std::size_t Cards::fieldEnd(Field f) const { return f == COUNT ? line.size() : separator[f]; }

std::string_view Cards::field(Field f) const {
  return std::string_view(line).substr(fieldBegin(f), fieldEnd(f) - fieldBegin(f));
}

void Cards::replaceField(Field f, std::string_view value) {
  const std::size_t begin = fieldBegin(f);
  const std::size_t end = fieldEnd(f);
  line.replace(begin, end - begin, value);
  // Shift the separators after the field by the change in its length;
  // unsigned wrap-around makes a shrinking field come out right too.
  std::size_t delta = value.size() - (end - begin);
  // Starts at f because the field's own closing separator moves too; COUNT has none, so nothing
  // shifts.
  for (int i = f; i < FIELDS - 1; ++i) separator[i] += delta;
}

void Cards::setName(std::string name) { replaceField(NAME, name); }
std::string Cards::getName() const { return std::string(field(NAME)); }
void Cards::setMana(std::string mana) { replaceField(MANA, mana); }
std::string Cards::getMana() const { return std::string(field(MANA)); }
void Cards::setCount(std::string count) { replaceField(COUNT, count); }
std::string Cards::getCount() const { return std::string(field(COUNT)); }
void Cards::setCmc(std::string cmc) { replaceField(CMC, cmc); }
std::string Cards::getCmc() const { return std::string(field(CMC)); }
void Cards::setType(std::string type) { replaceField(TYPE, type); }
std::string Cards::getType() const { return std::string(field(TYPE)); }

// Equal lines can split differently: name "a|b" with mana "c" joins to the same bytes as "a" with
// "b|c", but the first separator is 3 against 1.
bool Cards::operator==(const Cards& other) const {
  return line == other.line && separator == other.separator;
}
