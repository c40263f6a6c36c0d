// Reading lines and splitting them into cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardLines.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  forEachLine(text, [&](std::string_view line) { found.emplace_back(line); });
  EXPECT_EQ(found.size(), countLines(text));
  return found;
}

TEST(Lines, OnlyNewlineEndsALineAndAFinalNewlineOpensNoLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(V{}, lines(""));
  EXPECT_EQ(V{""}, lines("\n"));
  EXPECT_EQ((V{"a", "b"}), lines("a\nb"));
  EXPECT_EQ((V{"a", "b"}), lines("a\nb\n"));
  EXPECT_EQ((V{"a", "", "b"}), lines("a\n\nb\n"));
  EXPECT_EQ((V{"a\r", " b "}), lines("a\r\n b \n"));
  EXPECT_EQ((V{std::string("a\0b", 3)}), lines(std::string("a\0b\n", 4)));
}

TEST(ParseCardLine, TableOfCases) {
  const struct {
    const char* what;
    std::string line;
    std::vector<std::string> fields;  // name, mana, cmc, type, count
  } cases[] = {
      {"five fields", "Tiny Robto|A|3|Spell|4", {"Tiny Robto", "A", "3", "Spell", "4"}},
      {"an empty field collapses and later fields move up", "Tiny Robto||3|Spell|4",
       {"Tiny Robto", "3", "Spell", "4", ""}},
      {"a leading separator adds no field", "|Tiny Robto|A|3|Spell|4", {"Tiny Robto", "A", "3", "Spell", "4"}},
      {"a trailing separator adds no field", "Tiny Robto|A|3|Spell|4|", {"Tiny Robto", "A", "3", "Spell", "4"}},
      {"a name alone", "Tiny Robto", {"Tiny Robto", "", "", "", ""}},
      {"separators only", "||||", {"", "", "", "", ""}},
      {"empty line", "", {"", "", "", "", ""}},
      {"more than five fields: the rest is ignored", "a|b|c|d|e|f|g", {"a", "b", "c", "d", "e"}},
      {"bytes after a zero byte do not count", std::string("Tiny\0Robto|A|3", 14), {"Tiny", "", "", "", ""}},
      {"a zero byte first leaves nothing", std::string("\0a|b", 4), {"", "", "", "", ""}},
      {"CR and spaces are kept", " Tiny Robto |A|3|Spell|4\r", {" Tiny Robto ", "A", "3", "Spell", "4\r"}},
      {"any other byte is text", "\xFF\xC3|\x01", {"\xFF\xC3", "\x01", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Cards card = parseCardLine(c.line);
    EXPECT_EQ(c.fields, (std::vector<std::string>{card.getName(), card.getMana(), card.getCmc(), card.getType(),
                                                  card.getCount()}));
  }
}

TEST(ParseCardLine, WrittenLineKeepsFourSeparators) {
  EXPECT_EQ("Tiny Robto|3|Spell|4|", parseCardLine("Tiny Robto||3|Spell|4").listLine());
  EXPECT_EQ("||||", parseCardLine("").listLine());
}

}  // namespace
