// The record of one parsed card line: a name and four further fields carried
// along without being interpreted, as parseCardLine (cardLines.h) splits them.
// The tool itself builds none: it keeps its cards as the file's bytes
// (cardList.h). The tests, the fuzz target fuzz_lines and the benchmark use
// it where they need one card as a value of its own. The five fields are
// stored as their card list line, "name|mana|cmc|type|count", so listLine()
// needs no assembly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class Cards {
 public:
  Cards();
  // A card with all five fields at once, as parseCardLine builds it. A field
  // may hold any bytes; one holding "|" or a zero byte, or an empty one,
  // splits differently when its listLine() is read back.
  Cards(std::string_view name, std::string_view mana, std::string_view cmc, std::string_view type,
        std::string_view count);

  void setName(std::string name);
  std::string getName() const;
  void setMana(std::string mana);
  std::string getMana() const;
  void setCount(std::string count);
  std::string getCount() const;
  void setCmc(std::string cmc);
  std::string getCmc() const;
  void setType(std::string type);
  std::string getType() const;

  // The name without a copy; valid until the card is changed or destroyed.
  std::string_view nameView() const { return field(NAME); }

  // The card's card list line without its newline: the five fields joined by
  // "|", exactly four "|" added even when fields are empty.
  const std::string& listLine() const { return line; }

  bool operator==(const Cards& other) const;

 private:
  enum Field { NAME, MANA, CMC, TYPE, COUNT, FIELDS };

  std::size_t fieldBegin(Field f) const;
  std::size_t fieldEnd(Field f) const;
  std::string_view field(Field f) const;
  void replaceField(Field f, std::string_view value);

  std::string line;
  // separator[i] is the position in line of the "|" that ends field i.
  std::array<std::size_t, FIELDS - 1> separator;
};
