/*
 * Keeps a card's five fields in one string joined by '|', and the positions of the four bars in
 * separator. Reading cuts a field out between its bars; writing replaces it and moves the bars
 * after it. Bars are found by position and never searched for, so a field may itself contain '|'.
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

std::string_view Cards::field(Field f) const {
  // In "Ox|G|1||2" the bars are at 2, 4, 6 and 7, so CMC runs from 5 to 6 and TYPE is empty. The
  // view points into line and does not outlive a change to it.
  std::size_t begin = f == NAME ? 0 : separator[f - 1] + 1;
  std::size_t end = f == COUNT ? line.size() : separator[f];
  return std::string_view(line).substr(begin, end - begin);
}

void Cards::replaceField(Field f, std::string_view value) {
  std::size_t begin = f == NAME ? 0 : separator[f - 1] + 1;
  std::size_t end = f == COUNT ? line.size() : separator[f];
  line.replace(begin, end - begin, value);
  // Shift the separators after the field by the change in its length;
  // unsigned wrap-around makes a shrinking field come out right too.
  std::size_t delta = value.size() - (end - begin);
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

bool Cards::operator==(const Cards& other) const {
  // The same line can be split differently: name "a|b" with no mana and name "a" with mana "b|"
  // both give "a|b||||".
  return line == other.line && separator == other.separator;
}
