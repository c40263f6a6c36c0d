// Hostile input through the real binary: random bytes (NUL, CR, 0xFF, broken
// UTF-8, lines of "|" only) in both files, a line of 100 MB, ten million empty
// lines, a reader that closes the pipe after the first line, and a slow reader
// of a pipe left non-blocking. What the tool
// must print and write is worked out here from the format's rules with code of
// its own (stream splitting) and the plain first-fit walk, not with the tool's
// line reader or matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matching/acceptance.h"
#include "plain/plainMatching.h"
#include "runTool.h"
#include "testSupport.h"

namespace {

// std::getline already follows the line rule: only a newline ends a line and
// a final newline opens no further one.
std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// name, mana, cmc, type, count: the non-empty runs between "|" of the part
// before the first zero byte, the first five of them.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('\0')));
  std::vector<std::string> fields;
  for (std::string token; std::getline(in, token, '|');) {
    if (!token.empty()) fields.push_back(token);
  }
  fields.resize(5);
  return fields;
}

std::string cardListLine(const std::vector<std::string>& fields) {
  return fields[0] + "|" + fields[1] + "|" + fields[2] + "|" + fields[3] + "|" + fields[4] + "\n";
}

struct Expected {
  std::string out, repaired, scrambledList;
  std::size_t repairs = 0;
};

// The whole run worked out the slow way: every card against every reference
// name in order, the first within the limit wins.
Expected expectedRun(const std::string& scrambled, const std::string& reference) {
  const std::vector<std::string> cards = linesOf(scrambled);
  const std::vector<std::string> names = linesOf(reference);
  Expected e;
  for (const std::string& line : cards) {
    std::vector<std::string> fields = fieldsOf(line);
    e.scrambledList += cardListLine(fields);
    const std::int64_t position = firstPassingPlain(fields[0], names, ACCEPTED_EDITS_PER_BYTE);
    if (position >= 0) {
      const std::string& name = names[static_cast<std::size_t>(position)];
      e.out += "Repaired card: " + name + "\n";
      fields[0] = name;
      e.repaired += cardListLine(fields);
      ++e.repairs;
    }
  }
  e.out += counts(cards.size(), e.repairs);
  return e;
}

// Large texts are compared without printing them.
::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size()
                                       << ", first difference at byte " << at;
}

// Bytes that mean something somewhere (newline, separator, NUL, CR) or are
// no valid UTF-8 (0xFF, a lone lead byte, a lone continuation byte) come often;
// a few letters let names meet; any byte at all fills the rest.
char hostileByte(std::mt19937& rng) {
  static const char special[] = {'\n', '|', '\0', '\r', '\xFF', '\xC3', '\x80', '\xE2', 'a', 'b', 'c'};
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(sizeof special) - 1);
  const int i = pick(rng);
  if (i < static_cast<int>(sizeof special)) return special[i];
  return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
}

std::string hostileLine(std::mt19937& rng, std::size_t maxLength) {
  std::string line(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), ' ');
  for (char& c : line) {
    do c = hostileByte(rng);
    while (c == '\n');
  }
  return line;
}

// A card name with up to three edits of hostile bytes, so that some reference
// names fall within the limit and some just outside.
std::string nearCopy(std::mt19937& rng, std::string name) {
  const int edits = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int e = 0; e < edits && !name.empty(); ++e) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, name.size() - 1)(rng);
    char byte = '\n';
    while (byte == '\n') byte = hostileByte(rng);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
      case 0: name[at] = byte; break;
      case 1: name.erase(at, 1); break;
      case 2: name.insert(at, 1, byte); break;
    }
  }
  return name;
}

TEST(HostileInput, RandomBytesInBothFiles) {
  const struct {
    unsigned seed;
    bool finalNewline;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    std::mt19937 rng(c.seed);
    std::vector<std::string> cardLines, names;
    for (int i = 0; i < 300; ++i) {
      switch (i % 10) {
        case 0: cardLines.push_back(std::string(1 + i % 7, '|')); break;
        case 1: cardLines.push_back(""); break;
        default: cardLines.push_back(hostileLine(rng, 40));
      }
    }
    for (std::size_t i = 0; i < cardLines.size(); i += 2) {
      names.push_back(i % 6 == 0 ? hostileLine(rng, 30) : nearCopy(rng, fieldsOf(cardLines[i])[0]));
    }
    names.push_back("|||");
    names.push_back("");
    std::shuffle(names.begin(), names.end(), rng);
    std::string scrambled, reference;
    for (const std::string& line : cardLines) scrambled += line + "\n";
    for (const std::string& name : names) reference += name + "\n";
    if (!c.finalNewline) {
      scrambled.pop_back();
      reference.pop_back();
    }

    const Expected expected = expectedRun(scrambled, reference);
    ASSERT_GT(expected.repairs, 10u) << "the fixture should repair a fair number of cards";
    TempDir dir;
    dir.write("scrambled.txt", scrambled);
    dir.write("reference.txt", reference);
    ToolRun run = runTool(dir.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(expected.out, run.out);
    EXPECT_EQ(expected.repaired, dir.read("repairedCards.txt"));
    EXPECT_EQ(expected.scrambledList, dir.read("scrambledList.txt"));
    EXPECT_EQ(scrambled, dir.read("scrambled.txt"));
    EXPECT_EQ(reference, dir.read("reference.txt"));
  }
}

// pattern repeated up to size bytes, built by doubling: a hundred megabytes
// one piece at a time is slow in a debug build.
std::string repeated(const std::string& pattern, std::size_t size) {
  std::string text = pattern;
  while (text.size() < size) text += text;
  text.resize(size);
  return text;
}

// A file read in one go, for outputs too large to read byte by byte in a debug
// build; "<absent>" when there is none.
std::string readLarge(const TempDir& dir, const std::string& name) {
  std::ifstream in(dir.file(name), std::ios::binary | std::ios::ate);
  if (!in) return "<absent>";
  std::string content(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(&content[0], static_cast<std::streamsize>(content.size()));
  return content;
}

TEST(HostileInput, ALineOf100Megabytes) {
  // No newline, separator or NUL in it, but CR, 0xFF and broken UTF-8.
  const std::string big = repeated("Tiny Robto \xFF\xC3\r\x80", 100u << 20);
  const struct {
    const char* what;
    std::string scrambled, reference, out, repaired, scrambledList;
  } cases[] = {
      {"as a card name", big + "|A|3|Spell|4\n", "Cat\n", counts(1, 0), "", big + "|A|3|Spell|4\n"},
      {"as a reference name", "Cat|B|1|Beast|2\n", big + "\nCat", "Repaired card: Cat\n" + counts(1, 1),
       "Cat|B|1|Beast|2\n", "Cat|B|1|Beast|2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("scrambled.txt", c.scrambled);
    dir.write("reference.txt", c.reference);
    ToolRun run = runTool(dir.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(c.out, run.out);
    EXPECT_TRUE(sameBytes(c.repaired, readLarge(dir, "repairedCards.txt")));
    EXPECT_TRUE(sameBytes(c.scrambledList, readLarge(dir, "scrambledList.txt")));
  }
}

TEST(HostileInput, TenMillionEmptyLinesAreEachACard) {
  const std::size_t lines = 10000000;
  TempDir dir;
  dir.write("scrambled.txt", std::string(lines, '\n'));
  dir.write("reference.txt", "\n");
  ToolRun run = runTool(dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(counts(lines, 0), run.out);
  EXPECT_EQ("", dir.read("repairedCards.txt"));
  EXPECT_TRUE(sameBytes(repeated("||||\n", 5 * lines), readLarge(dir, "scrambledList.txt")));
}

// More report than a pipe holds, so the tool is still writing when the reader
// goes away.
struct ManyRepairs {
  static constexpr int CARDS = 20000;
  std::string scrambled, fullReport, repaired;
  ManyRepairs() {
    for (int i = 0; i < CARDS; ++i) {
      scrambled += "Cat|B|1|Beast|2\n";
      fullReport += "Repaired card: Cat\n";
    }
    fullReport += counts(CARDS, CARDS);
    repaired = scrambled;
  }
};

TEST(HostileInput, PipeClosedAfterTheFirstLine) {
  const ManyRepairs fixture;
  // The tool ignores SIGPIPE itself, so it makes no difference how it starts.
  for (const bool ignoredByCaller : {false, true}) {
    SCOPED_TRACE(ignoredByCaller ? "started with SIGPIPE ignored" : "started with SIGPIPE at its default");
    TempDir dir;
    dir.write("scrambled.txt", fixture.scrambled);
    dir.write("reference.txt", "Cat\n");
    ToolRun run = runToolIntoHead(dir.path(), ignoredByCaller);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("restore-cards: cannot write the report to standard output: Broken pipe\n", run.err);
    EXPECT_EQ(0u, run.out.rfind("Repaired card: Cat\n", 0)) << run.out.substr(0, 100);
    EXPECT_EQ(0u, fixture.fullReport.rfind(run.out, 0)) << "what was read is not the start of the report";
    EXPECT_EQ(fixture.repaired, dir.read("repairedCards.txt"));
    EXPECT_EQ(fixture.scrambled, dir.read("scrambledList.txt"));
  }
}

TEST(HostileInput, ANonBlockingStandardOutputWithASlowReaderGetsTheWholeReport) {
  // The report is several times what the pipe holds, so the tool finds it
  // full again and again.
  const ManyRepairs fixture;
  TempDir dir;
  dir.write("scrambled.txt", fixture.scrambled);
  dir.write("reference.txt", "Cat\n");
  ToolRun run = runToolIntoNonBlockingPipe(dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_TRUE(sameBytes(fixture.fullReport, run.out));
  EXPECT_EQ(fixture.repaired, dir.read("repairedCards.txt"));
  EXPECT_EQ(fixture.scrambled, dir.read("scrambledList.txt"));
}

}  // namespace
