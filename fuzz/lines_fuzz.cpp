// Fuzzes the line formats as the tool reads and writes them. Any bytes, held
// as a CardList the way the tool holds a scrambled list, give as many cards
// as an independent cutter finds lines (a last line without a newline counts,
// a final newline opens none); each card's name and card list line, its own
// name or another in its place, are those an independent splitter finds
// (the bytes before the first zero byte, runs of "|" as one separator, the
// first five fields); forEachLine, countLines and parseCardLine agree with
// both; the card list written is read back with the same cards whenever their
// fields allow it. A Cards record edited through its setters follows every
// edit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzCheck.h"
#include "lists/Cards.h"
#include "lists/cardLines.h"
#include "lists/cardList.h"
#include "plain/plainCardLine.h"

namespace {

using Fields = std::array<std::string, 5>;

// The lines of text taken literally: cut after every newline, and the bytes
// after the last newline are a line when there are any.
std::vector<std::string> cutPlainly(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!text.empty() && text.back() != '\n') lines.push_back(line);
  return lines;
}

Fields fieldsOf(const Cards& card) {
  return {card.getName(), card.getMana(), card.getCmc(), card.getType(), card.getCount()};
}

std::string joined(const Fields& fields) {
  std::string line = fields[0];
  for (std::size_t f = 1; f < fields.size(); ++f) line += "|" + fields[f];
  return line;
}

bool survivesRoundTrip(const Fields& fields) {
  for (const std::string& field : fields) {
    if (field.empty() || field.find('|') != std::string::npos || field.find('\0') != std::string::npos) return false;
  }
  return true;
}

void checkCard(const Cards& card, const Fields& expected) {
  FUZZ_CHECK(fieldsOf(card) == expected);
  FUZZ_CHECK(card.listLine() == joined(expected));
  FUZZ_CHECK(card.nameView() == expected[0]);
}

// forEachLine and countLines against the literal cut.
void checkLineReader(std::string_view text, const std::vector<std::string>& expected) {
  std::vector<std::string> lines;
  forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  FUZZ_CHECK(lines == expected);
  FUZZ_CHECK(countLines(text) == expected.size());
}

// The text as the tool's card list: its cards, their names and the card list
// file the tool would write of them, with each card's own name (the
// scrambled list written back) and with another line in place of the name
// (a repair, whose reference name may hold any byte but a newline). The
// written file, read back as a card list, holds the same cards wherever
// their fields survive the trip.
void checkCardList(std::string_view text, const std::vector<std::string>& lines) {
  CardList list;
  list = CardList(std::string(text));  // as the tool fills its member
  FUZZ_CHECK(list.size() == lines.size());

  std::vector<std::string_view> names;
  std::vector<Fields> expected;
  std::string written, repaired, writtenAsExpected, repairedAsExpected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    expected.push_back(splitCardLinePlainly(lines[i]));
    const Cards parsed = parseCardLine(lines[i]);
    checkCard(parsed, expected.back());

    names.push_back(list.name(i));
    FUZZ_CHECK(names.back() == expected.back()[0]);

    // Appended to what is there already, as the writer fills its buffer.
    const std::size_t before = written.size();
    list.appendListLine(i, written);
    FUZZ_CHECK(written.compare(before, std::string::npos, parsed.listLine()) == 0);
    written += '\n';
    writtenAsExpected += joined(expected.back()) + "\n";

    Fields withOtherName = expected.back();
    withOtherName[0] = lines[lines.size() - 1 - i];
    list.appendListLine(i, withOtherName[0], repaired);
    repaired += '\n';
    repairedAsExpected += joined(withOtherName) + "\n";
  }
  FUZZ_CHECK(written == writtenAsExpected);
  FUZZ_CHECK(repaired == repairedAsExpected);
  // The views stay valid as long as the list, whatever was asked of it since.
  for (std::size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(names[i] == list.name(i));

  const CardList readBack(written);
  FUZZ_CHECK(readBack.size() == list.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!survivesRoundTrip(expected[i])) continue;
    FUZZ_CHECK(readBack.name(i) == list.name(i));
    std::string again;
    readBack.appendListLine(i, again);
    FUZZ_CHECK(again == joined(expected[i]));
  }
}

// A card built and edited through its constructor and setters, any bytes in
// its fields except a newline (no line can hold one): the getters and the
// card list line follow every edit, and the round trip holds when it should.
void checkEditedCard(FuzzedDataProvider& input) {
  auto value = [&input] {
    std::string text = input.ConsumeRandomLengthString(24);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
  };
  Fields model;
  for (std::string& field : model) field = value();
  Cards card(model[0], model[1], model[2], model[3], model[4]);
  checkCard(card, model);
  while (input.remaining_bytes() > 0) {
    const int f = input.ConsumeIntegralInRange(0, 4);
    model[f] = value();
    switch (f) {
      case 0: card.setName(model[f]); break;
      case 1: card.setMana(model[f]); break;
      case 2: card.setCmc(model[f]); break;
      case 3: card.setType(model[f]); break;
      case 4: card.setCount(model[f]); break;
    }
    checkCard(card, model);
  }
  const Cards readBack = parseCardLine(card.listLine());
  if (survivesRoundTrip(model)) FUZZ_CHECK(readBack == card);
  checkCard(readBack, splitCardLinePlainly(card.listLine()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = cutPlainly(text);
  checkLineReader(text, lines);
  checkCardList(text, lines);
  FuzzedDataProvider input(data, size);
  checkEditedCard(input);
  return 0;
}
