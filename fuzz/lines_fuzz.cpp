// Fuzzes the line formats: any bytes are cut into lines and split into cards
// without a crash, the line count agrees with the lines found, every card
// holds the fields an independent splitter finds, and a card list line read
// back gives the card written whenever its five fields are non-empty and hold
// no "|" and no zero byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/Cards.h"
#include "lists/cardLines.h"
#include "fuzzCheck.h"

namespace {

using Fields = std::array<std::string, 5>;

// The splitting rule taken literally: cut at the first zero byte, take the
// maximal runs of bytes other than "|", keep the first five.
Fields splitPlainly(std::string_view line) {
  Fields fields;
  std::size_t found = 0;
  bool inToken = false;
  for (char c : line) {
    if (c == '\0') break;
    if (c == '|') {
      if (inToken) ++found;
      inToken = false;
      continue;
    }
    if (found == fields.size()) break;
    fields[found] += c;
    inToken = true;
  }
  return fields;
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

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  FUZZ_CHECK(lines.size() == countLines(text));
  return lines;
}

// The text as lines: counted alike, nothing lost or added, split as the rule
// says; then the cards written as a card list file and read back.
void checkText(std::string_view text) {
  const std::vector<std::string> lines = linesOf(text);
  std::string rejoined;
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    rejoined += line + "\n";
  }
  if (!text.empty() && text.back() != '\n') rejoined.pop_back();
  FUZZ_CHECK(rejoined == text);

  std::vector<Cards> cards;
  std::string written;
  for (const std::string& line : lines) {
    cards.push_back(parseCardLine(line));
    checkCard(cards.back(), splitPlainly(line));
    written += cards.back().listLine() + "\n";
  }
  const std::vector<std::string> readBack = linesOf(written);
  FUZZ_CHECK(readBack.size() == cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (survivesRoundTrip(fieldsOf(cards[i]))) FUZZ_CHECK(parseCardLine(readBack[i]) == cards[i]);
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
  checkCard(readBack, splitPlainly(card.listLine()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkText(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider input(data, size);
  checkEditedCard(input);
  return 0;
}
