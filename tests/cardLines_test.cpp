// Reading lines and splitting them into cards.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "lists/cardLines.h"
#include "lists/cardList.h"
#include "plain/plainCardLine.h"
#include "testSupport.h"

namespace {

// Collects what forEachLine hands out as strings of their own, and checks on each call that
// countLines finds the same number, so every case in the test below covers both functions.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  forEachLine(text, [&](std::string_view line) { found.emplace_back(line); });
  EXPECT_EQ(found.size(), countLines(text));
  return found;
}

TEST(Lines, OnlyNewlineEndsALineAndAFinalNewlineOpensNoLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(V{}, lines(""));
  // A newline ends a line even when nothing stands before it, so this text has one empty line
  // where the empty text has none.
  EXPECT_EQ(V{""}, lines("\n"));
  EXPECT_EQ((V{"a", "b"}), lines("a\nb"));
  EXPECT_EQ((V{"a", "b"}), lines("a\nb\n"));
  EXPECT_EQ((V{"a", "", "b"}), lines("a\n\nb\n"));
  EXPECT_EQ((V{"a\r", " b "}), lines("a\r\n b \n"));
  // The explicit lengths keep the zero byte in the strings; built from the bare literal, both
  // would stop after "a".
  EXPECT_EQ((V{std::string("a\0b", 3)}), lines(std::string("a\0b\n", 4)));
}

// A field is a run of bytes between separators, so an empty one can't hold its place. "Tiny
// Robto||3|Spell|4" has four runs: "3" lands in the mana, and the count is left empty.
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
      {"a long name ends at its separator", "Sunken Library of Dust|A|3|Spell|4",
       {"Sunken Library of Dust", "A", "3", "Spell", "4"}},
      {"a separator as the eighth byte", "Grey Wol|fA|3|Spell|4", {"Grey Wol", "fA", "3", "Spell", "4"}},
      {"a zero byte as the ninth byte", std::string("Grey Wolf\0|A|3", 15), {"Grey Wolf", "", "", "", ""}},
      {"a zero byte deep in a later field", std::string("Bolt|Sunken Library\0 of Dust|3", 31),
       {"Bolt", "Sunken Library", "", "", ""}},
      {"a long field ends at its separator", std::string(50, 'x') + "|A|" + std::string(40, 'y'),
       {std::string(50, 'x'), "A", std::string(40, 'y'), "", ""}},
      {"a zero byte far into a long field", std::string(45, 'x') + std::string(1, '\0') + "|A",
       {std::string(45, 'x'), "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Cards card = parseCardLine(c.line);
    EXPECT_EQ(c.fields, (std::vector<std::string>{card.getName(), card.getMana(), card.getCmc(), card.getType(),
                                                  card.getCount()}));
  }
}

// Writing a parsed card doesn't always restore its line. The empty mana is gone after the split,
// and the count, now empty, leaves a separator at the end instead.
TEST(ParseCardLine, WrittenLineKeepsFourSeparators) {
  EXPECT_EQ("Tiny Robto|3|Spell|4|", parseCardLine("Tiny Robto||3|Spell|4").listLine());
  EXPECT_EQ("||||", parseCardLine("").listLine());
}

// A card list holds the text and splits a card when asked: every card must
// come out as the record of its line would, whether or not the text ends in
// a newline.
TEST(CardList, AgreesWithTheRecordOfEachLine) {
  // The last line must not be empty: without a final newline, the text would then end in the
  // newline before it, and the list would hold one card fewer than there are lines here.
  const std::vector<std::string> cardLines = {"Tiny Robto|A|3|Spell|4", "", "Tiny Robto||3|Spell|4",
                                              "||||",
                                              "a|b|c|d|e|f|g",
                                              std::string("Tiny\0Robto|A|3", 14),
                                              " Tiny Robto |A|3|Spell|4\r",
                                              "|Bolt"};
  for (const char* ending : {"", "\n"}) {
    std::string text;
    for (std::size_t i = 0; i < cardLines.size(); ++i) text += cardLines[i] + (i + 1 < cardLines.size() ? "\n" : ending);
    SCOPED_TRACE(*ending ? "ends in a newline" : "no final newline");
    const CardList list(text);
    ASSERT_EQ(cardLines.size(), list.size());
    for (std::size_t i = 0; i < cardLines.size(); ++i) {
      const Cards card = parseCardLine(cardLines[i]);
      EXPECT_EQ(card.getName(), list.name(i));
      // The text already in the string must survive, which shows that appendListLine adds to its
      // output and doesn't replace it.
      std::string line = "kept:";
      list.appendListLine(i, line);
      EXPECT_EQ("kept:" + card.listLine(), line);
      std::string renamed;
      // This overload writes the given name in place of the card's own and keeps the other four
      // fields; for the empty line the result is "New Name||||".
      list.appendListLine(i, "New Name", renamed);
      Cards expected = card;
      expected.setName("New Name");
      EXPECT_EQ(expected.listLine(), renamed);
    }
  }
  // Cards are counted as lines are: no text gives no card, while a lone newline gives one card
  // with empty fields.
  EXPECT_EQ(0u, CardList("").size());
  EXPECT_EQ(1u, CardList("\n").size());
}

// Lines of few distinct bytes, so that separators, zero bytes and runs of
// both fall at every position of the eight-byte steps, and lengths past
// several steps; and lines of five fields, most of them written back as
// they are.
TEST(CardList, SplitsAsThePlainRuleWhereverSeparatorsAndZeroBytesFall) {
  // The fixed seed repeats the same lines from run to run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(26);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    // Rounds take turns between three kinds of line: up to 120 bytes with few separators, up to 40
    // bytes where three of the five letters drawn from are separators, and five fields of up to 9
    // bytes each.
    if (round % 3 == 2) {
      // Five fields one "|" apart, some empty or holding a zero byte: lines
      // that are, or nearly are, their own card list line.
      std::uniform_int_distribution<std::size_t> fieldLength(0, 9);
      for (int f = 0; f < 5; ++f) line += (f ? "|" : "") + randomText(rng, fieldLength(rng), std::string("abcdefghijklmnopqrs\0", 20));
    } else {
      // Short fields, and fields long enough to leave the eight-byte steps.
      line = round % 3 ? randomText(rng, length(rng), std::string("ab|||", 5))
                       : randomText(rng, 3 * length(rng), std::string("a|\0bcdefghijklmnopqrstuvwxyz", 28));
    }
    SCOPED_TRACE(testing::PrintToString(line));
    // The plain splitter is the reference here; its five strings are assigned one by one so that
    // both results have the type splitCardLine returns.
    const std::array<std::string, 5> storage = splitCardLinePlainly(line);
    CardFields expected;
    for (std::size_t f = 0; f < 5; ++f) expected[f] = storage[f];
    const CardFields fields = splitCardLine(line);
    EXPECT_EQ(expected, fields);
    // cardName gets at the name on its own path, so it is held to the same first field as the full
    // split.
    EXPECT_EQ(expected[0], cardName(line));
    std::string joined = storage[0];
    for (std::size_t f = 1; f < 5; ++f) joined += "|" + storage[f];
    // Comparing joined with the line is not enough. "a|b|c|d|" joins back to itself, yet its fifth
    // field is empty, so isWrittenBackAsIs must answer false. "a|b|c|d|e|f" fills five fields but
    // loses "|f" when joined, so the answer is false there too.
    bool fiveFields = true;
    for (const std::string& field : storage) fiveFields = fiveFields && !field.empty();
    EXPECT_EQ(fiveFields && joined == line, isWrittenBackAsIs(line, fields));
    // No letter set above has a newline, so the text is exactly one line and card 0 exists even
    // when the line is empty. The argument is a temporary, so the list has to keep the text itself
    // for the calls below.
    const CardList list(line + "\n");
    std::string written;
    list.appendListLine(0, written);
    EXPECT_EQ(joined, written);
    std::string renamed;
    list.appendListLine(0, "New|Name", renamed);
    // The new name goes in unchanged, separator included, and the rest follows from where the old
    // name ended. For "ab|b", joined is "ab|b|||", and dropping the two bytes of "ab" gives
    // "New|Name|b|||".
    EXPECT_EQ("New|Name" + joined.substr(expected[0].size()), renamed);
  }
}

}  // namespace
