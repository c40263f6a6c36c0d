// Runs the real binary in a fresh directory per case and compares standard
// output, both output files, the exit status and a piece of standard error
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "run/restoreCards.h"
#include "runTool.h"
#include "testSupport.h"

namespace {

// Most tests hold a table of Case rows and pass them one by one to check, which lays out the
// inputs in a new temporary directory, lets the row alter it, runs the tool there and compares
// what the run left behind. The tables go from the repair rules, through warnings that change no
// result, to failed preconditions that stop the run before any output, and to trouble that costs
// the exit status but not the remaining work. Two tests stand outside the tables: one sends
// standard output to a full device, the other calls restoreCards directly.
const char* const ABSENT = "<absent>";

// Rows fill the fields by position, so a field added in the middle would shift the values of the
// existing rows. The last three have defaults, and a row may stop before them.
struct Case {
  const char* what;
  std::string scrambled;  // ABSENT: no such file
  std::string reference;  // ABSENT: no such file
  std::string out;
  // This and scrambledList can also hold a marker that dir.read gives instead of contents, such as
  // ABSENT, "<directory>" or "<symlink>". An empty string is a different claim: the file exists
  // and holds nothing.
  std::string repaired;       // contents of repairedCards.txt
  std::string scrambledList;  // contents of scrambledList.txt
  int status = 0;
  // "" means standard error must be empty, a text ending in a newline is the
  // whole of it, any other text a piece of its one line.
  std::string errPiece = "";
  // Runs once the inputs are written and before the tool starts. A row that puts a directory, link
  // or FIFO under an input's name sets that input to ABSENT, or check would already have written a
  // file there.
  std::function<void(const TempDir&)> prepare = nullptr;
};

// Differences are reported with EXPECT, so one run shows all that a row got wrong. A failed ASSERT
// inside prepare leaves only prepare: the test is marked failed, but the tool still runs.
void check(const Case& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  // The comparison is between a std::string and a C string, so it goes by content and not by
  // pointer.
  if (c.scrambled != ABSENT) dir.write("scrambled.txt", c.scrambled);
  if (c.reference != ABSENT) dir.write("reference.txt", c.reference);
  if (c.prepare) c.prepare(dir);
  ToolRun run = runTool(dir.path());
  EXPECT_EQ(c.status, run.status);
  EXPECT_EQ(c.out, run.out);
  // The test for empty has to come first, as back() is undefined on an empty string.
  if (c.errPiece.empty() || c.errPiece.back() == '\n') {
    EXPECT_EQ(c.errPiece, run.err);
  } else {
    EXPECT_NE(std::string::npos, run.err.find(c.errPiece)) << run.err;
    // A piece alone would let a second message slip through, so exactly one newline is demanded as
    // well.
    EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
  }
  EXPECT_EQ(c.repaired, dir.read("repairedCards.txt"));
  EXPECT_EQ(c.scrambledList, dir.read("scrambledList.txt"));
  // An ABSENT input is not read back, because prepare may have put something other than a file
  // under its name.
  if (c.scrambled != ABSENT) {
    EXPECT_EQ(c.scrambled, dir.read("scrambled.txt")) << "an input was changed";
  }
  if (c.reference != ABSENT) {
    EXPECT_EQ(c.reference, dir.read("reference.txt")) << "an input was changed";
  }
}

TEST(EndToEnd, Repairs) {
  // Expected outputs have five fields and so four separators. Empty fields are dropped before the
  // padding: "Tiny Robto||3|Spell|4" leaves four fields, and the missing fifth becomes the
  // trailing separator. A zero byte cuts its line before the split, so "Tiny Robto|A", a zero and
  // "|junk|3" come out as "Tiny Robto|A|||". That row passes an explicit length, or the literal
  // would end at the zero and lose its second card.
  const Case cases[] = {
      {"a swapped pair is repaired, the list keeps the scrambled name", "Tiny Robto|A|3|Spell|4\n", "Tiny Robot\n",
       "Repaired card: Tiny Robot\n" + counts(1, 1), "Tiny Robot|A|3|Spell|4\n", "Tiny Robto|A|3|Spell|4\n"},
      {"empty reference list repairs nothing", "Tiny Robto|A|3|Spell|4\nCat|B|1|Beast|2\n", "", counts(2, 0), "",
       "Tiny Robto|A|3|Spell|4\nCat|B|1|Beast|2\n"},
      {"three bytes allow no edit, an exact match repairs", "Cat|B|1|Beast|2\n", "Cut\nCat\n",
       "Repaired card: Cat\n" + counts(1, 1), "Cat|B|1|Beast|2\n", "Cat|B|1|Beast|2\n"},
      {"four bytes allow one edit, case counts as one", "Bolt|R|1|Spell|1\n", "bolt\n",
       "Repaired card: bolt\n" + counts(1, 1), "bolt|R|1|Spell|1\n", "Bolt|R|1|Spell|1\n"},
      {"the first passing reference wins over a later exact match", "Bolt|R|1|Spell|1\n", "Bold\nBolt\n",
       "Repaired card: Bold\n" + counts(1, 1), "Bold|R|1|Spell|1\n", "Bolt|R|1|Spell|1\n"},
      {"duplicates are each repaired, misses are left out, order is kept",
       "Tiny Robto|A|3|Spell|4\nZzzzzz|Q|9|Odd|1\nTiny Robto|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\n",
       "Grey Wolf\nTiny Robot\n",
       "Repaired card: Tiny Robot\nRepaired card: Tiny Robot\nRepaired card: Grey Wolf\n" + counts(4, 3),
       "Tiny Robot|A|3|Spell|4\nTiny Robot|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\n",
       "Tiny Robto|A|3|Spell|4\nZzzzzz|Q|9|Odd|1\nTiny Robto|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\n"},
      {"an empty line counts, is never repaired and is written with four separators", "Cat|B|1|Beast|2\n\nDog\n",
       "\nCat\n", "Repaired card: Cat\n" + counts(3, 1), "Cat|B|1|Beast|2\n", "Cat|B|1|Beast|2\n||||\nDog||||\n"},
      {"a file holding only a newline is one empty card", "\n", "x\n", counts(1, 0), "", "||||\n"},
      {"empty fields collapse and later fields move up", "Tiny Robto||3|Spell|4", "Tiny Robot",
       "Repaired card: Tiny Robot\n" + counts(1, 1), "Tiny Robot|3|Spell|4|\n", "Tiny Robto|3|Spell|4|\n"},
      {"only bytes before a zero byte count, more than five fields are ignored",
       std::string("Tiny Robto|A\0|junk|3\nGrey Wolf|G|2|Beast|3|extra|more\n", 53), "Tiny Robot\nGrey Wolf\n",
       "Repaired card: Tiny Robot\nRepaired card: Grey Wolf\n" + counts(2, 2),
       "Tiny Robot|A|||\nGrey Wolf|G|2|Beast|3\n", "Tiny Robto|A|||\nGrey Wolf|G|2|Beast|3\n"},
      {"an empty reference line never repairs an empty name", "||||\n|\n", "\n\n", counts(2, 0), "",
       "||||\n||||\n"},
  };
  for (const auto& c : cases) check(c);
}

// A CR or a byte-order mark that the eye cannot see is warned of on standard
// error, one line a file; the run is the same as without the warning, the
// bytes read as they are.
TEST(EndToEnd, WarnsOfCrlfLineEndsAndByteOrderMarks) {
  // The doubled backslashes make the expected message show the escapes as text instead of the
  // three bytes. It ends in a space because each row appends its own file name.
  const std::string fixMark = "remove it with sed -i '1s/^\\xEF\\xBB\\xBF//' ";
  // This text and namesCrlf end in a newline, which makes check compare the whole of standard
  // error. They can therefore be joined for the row where both files are warned of, cards first.
  const std::string cardsCrlf =
      "restore-cards: warning: \"scrambled.txt\" has CRLF line ends (2 of 2 lines end in a CR): the CR is part of "
      "each card's last field (its name where it has no other field); convert it with dos2unix scrambled.txt\n";
  const std::string namesCrlf =
      "restore-cards: warning: \"reference.txt\" has CRLF line ends (2 of 2 lines end in a CR): the CR is part of "
      "each name it ends; convert it with dos2unix reference.txt\n";
  // One extra CR still lets "Grey Wolf" match, and the repaired name then carries the CR; the
  // mark's three extra bytes put the same name out of reach. Literals with the mark before "Bolt"
  // are split in two because B is a hexadecimal digit and would be taken into the escape. The last
  // two rows leave out status and errPiece, so their defaults demand exit status 0 and silence.
  const Case cases[] = {
      {"CRLF reference names: the CR is one more byte of each name", "Tiny Robto|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\n",
       "Tiny Robot\r\nGrey Wolf\r\n", "Repaired card: Tiny Robot\r\nRepaired card: Grey Wolf\r\n" + counts(2, 2),
       "Tiny Robot\r|A|3|Spell|4\nGrey Wolf\r|G|2|Beast|3\n", "Tiny Robto|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\n", 0,
       namesCrlf},
      {"CRLF cards: the CR stays in the last field", "Tiny Robto|A|3|Spell|4\r\nGrey Wolf\r\n",
       "Tiny Robot\nGrey Wolf\n", "Repaired card: Tiny Robot\nRepaired card: Grey Wolf\n" + counts(2, 2),
       "Tiny Robot|A|3|Spell|4\r\nGrey Wolf||||\n", "Tiny Robto|A|3|Spell|4\r\nGrey Wolf\r||||\n", 0, cardsCrlf},
      {"CRLF in both files, warned of in the order they are read", "Tiny Robto|A|3|Spell|4\r\nGrey Wolf\r\n",
       "Tiny Robot\r\nGrey Wolf\r\n", "Repaired card: Tiny Robot\r\nRepaired card: Grey Wolf\r\n" + counts(2, 2),
       "Tiny Robot\r|A|3|Spell|4\r\nGrey Wolf\r||||\n", "Tiny Robto|A|3|Spell|4\r\nGrey Wolf\r||||\n", 0,
       cardsCrlf + namesCrlf},
      {"a byte-order mark keeps the first reference name from a card it would repair",
       "Grey Wolf|G|2|Beast|3\nTiny Robto|A|3|Spell|4\n", "\xEF\xBB\xBFGrey Wolf\nTiny Robot\n",
       "Repaired card: Tiny Robot\n" + counts(2, 1), "Tiny Robot|A|3|Spell|4\n",
       "Grey Wolf|G|2|Beast|3\nTiny Robto|A|3|Spell|4\n", 0,
       "restore-cards: warning: \"reference.txt\" begins with a UTF-8 byte-order mark: the mark's 3 bytes are part "
       "of the first name; " + fixMark + "reference.txt or dos2unix reference.txt\n"},
      {"a byte-order mark stays in the first card's name", "\xEF\xBB\xBF" "Bolt|R|1|Spell|1\nBolt|R|1|Spell|1\n",
       "Bolt\n", "Repaired card: Bolt\n" + counts(2, 1), "Bolt|R|1|Spell|1\n",
       "\xEF\xBB\xBF" "Bolt|R|1|Spell|1\nBolt|R|1|Spell|1\n", 0,
       "restore-cards: warning: \"scrambled.txt\" begins with a UTF-8 byte-order mark: the mark's 3 bytes are part "
       "of the first card's name; " + fixMark + "scrambled.txt or dos2unix scrambled.txt\n"},
      {"a mark and CRLF line ends in one file, in one line", "Grey Wolf|G|2|Beast|3\n",
       "\xEF\xBB\xBFGrey Wolf\r\nGrey Wolf\r\n", "Repaired card: Grey Wolf\r\n" + counts(1, 1),
       "Grey Wolf\r|G|2|Beast|3\n", "Grey Wolf|G|2|Beast|3\n", 0,
       "restore-cards: warning: \"reference.txt\" begins with a UTF-8 byte-order mark and has CRLF line ends (2 of 2 "
       "lines end in a CR): the mark's 3 bytes are part of the first name, and the CR is part of each name it ends; "
       "convert it with dos2unix reference.txt\n"},
      {"no warning for CRs inside names or a lone CR line among cards", "Ti\rny|A|3|Spell|4\n\r\nCat|B|1|Beast|2\n",
       "Ti\rny\nCat\nDo\rg\n", "Repaired card: Ti\rny\nRepaired card: Cat\n" + counts(3, 2),
       "Ti\rny|A|3|Spell|4\nCat|B|1|Beast|2\n", "Ti\rny|A|3|Spell|4\n\r||||\nCat|B|1|Beast|2\n"},
      {"no warning for a lone CR line among names or a CR inside a card's name", "Do\rg|C|2|Beast|1\n",
       "Cat\n\r\nDog\n", "Repaired card: Dog\n" + counts(1, 1), "Dog|C|2|Beast|1\n", "Do\rg|C|2|Beast|1\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EndToEnd, FailedPreconditionWritesNothing) {
  // A text the tool would not write itself, so finding it afterwards shows that neither output was
  // touched.
  const std::string existing = "earlier output\n";
  auto keepOutputs = [&](const TempDir& dir) {
    dir.write("repairedCards.txt", existing);
    dir.write("scrambledList.txt", existing);
  };
  // ABSENT for both outputs shows that the check fails before either file is created, and the
  // empty report that nothing was printed. The FIFO row also needs the tool not to wait: a plain
  // blocking open for reading would hang until a writer came.
  const Case cases[] = {
      {"missing scrambled list", ABSENT, "Cat\n", "", ABSENT, ABSENT, 1,
       "\"scrambled.txt\": No such file or directory (check failed: !isEmpty(scrambledFile))"},
      {"empty scrambled list", "", "Cat\n", "", ABSENT, ABSENT, 1,
       "\"scrambled.txt\": the file is empty (check failed: !isEmpty(scrambledFile))"},
      {"earlier outputs are left as they were", "", "Cat\n", "", existing, existing, 1, "!isEmpty(scrambledFile)",
       keepOutputs},
      {"scrambled list is a directory", ABSENT, "Cat\n", "", ABSENT, ABSENT, 1,
       "\"scrambled.txt\": it is a directory (check failed: !isEmpty(scrambledFile))",
       [](const TempDir& dir) { std::filesystem::create_directory(dir.file("scrambled.txt")); }},
      {"scrambled list is a dangling symbolic link", ABSENT, "Cat\n", "", ABSENT, ABSENT, 1,
       "\"scrambled.txt\": No such file or directory (check failed: !isEmpty(scrambledFile))",
       [](const TempDir& dir) { std::filesystem::create_symlink("nowhere.txt", dir.file("scrambled.txt")); }},
      {"scrambled list is a FIFO without a writer", ABSENT, "Cat\n", "", ABSENT, ABSENT, 1,
       "\"scrambled.txt\": it is not a regular file (check failed: !isEmpty(scrambledFile))",
       [](const TempDir& dir) { ASSERT_EQ(0, mkfifo(dir.file("scrambled.txt").c_str(), 0644)); }},
  };
  for (const auto& c : cases) check(c);
}

TEST(EndToEnd, TroubleThatLetsTheRunGoOn) {
  // Already in the form the tool writes, five fields and a newline, so the same text serves as
  // input and as the expected list.
  const std::string cards = "Cat|B|1|Beast|2\n";
  // Without usable reference names the repaired file is still made, but empty, hence "" and not
  // ABSENT. Writes to /dev/full fail with "No space left on device", which gives a full disk
  // without filling one; the link stays in place and reads back as "<symlink>".
  const Case cases[] = {
      {"missing reference list", cards, ABSENT, counts(1, 0), "", cards, 1,
       "cannot read reference names from \"reference.txt\": No such file or directory"},
      {"reference list is a directory", cards, ABSENT, counts(1, 0), "", cards, 1,
       "cannot read reference names from \"reference.txt\": it is a directory",
       [](const TempDir& dir) { std::filesystem::create_directory(dir.file("reference.txt")); }},
      {"reference list is a FIFO without a writer", cards, ABSENT, counts(1, 0), "", cards, 1,
       "\"reference.txt\": it is not a regular file",
       [](const TempDir& dir) { ASSERT_EQ(0, mkfifo(dir.file("reference.txt").c_str(), 0644)); }},
      {"reference list is a dangling symbolic link", cards, ABSENT, counts(1, 0), "", cards, 1,
       "\"reference.txt\": No such file or directory",
       [](const TempDir& dir) { std::filesystem::create_symlink("nowhere.txt", dir.file("reference.txt")); }},
      {"an output path is a directory: the other file and the counts still come", cards, "Cat\n",
       "Repaired card: Cat\n" + counts(1, 1), "<directory>", cards, 1, "cannot write \"repairedCards.txt\": Is a directory",
       [](const TempDir& dir) { std::filesystem::create_directory(dir.file("repairedCards.txt")); }},
      {"an output on a full disk", cards, "Cat\n", "Repaired card: Cat\n" + counts(1, 1), cards, "<symlink>", 1,
       "cannot write \"scrambledList.txt\": No space left on device",
       [](const TempDir& dir) { std::filesystem::create_symlink("/dev/full", dir.file("scrambledList.txt")); }},
  };
  for (const auto& c : cases) check(c);
}

TEST(EndToEnd, ReportOnAFullDiskIsNotLostSilently) {
  TempDir dir;
  dir.write("scrambled.txt", "Cat|B|1|Beast|2\nDog|C|2|Beast|1\n");
  dir.write("reference.txt", "Cat\nDog\n");
  // The second argument sends standard output to the full device, so there is no report to compare
  // and run.out is not looked at.
  ToolRun run = runTool(dir.path(), "/dev/full");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("restore-cards: cannot write the report to standard output: No space left on device\n", run.err);
  // Both files must be complete although the report failed. They are equal here because both names
  // match exactly and the card order is kept.
  EXPECT_EQ("Cat|B|1|Beast|2\nDog|C|2|Beast|1\n", dir.read("repairedCards.txt"));
  EXPECT_EQ("Cat|B|1|Beast|2\nDog|C|2|Beast|1\n", dir.read("scrambledList.txt"));
}

TEST(Constructor, FileNamesMustEndInTxt) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
  // matches the pattern against the child's standard error. Dots and parentheses are escaped to be
  // taken literally.
  EXPECT_EXIT(restoreCards("cards.csv", "reference.txt"), testing::ExitedWithCode(1),
              "restore-cards: .*\"cards.csv\".*\\(check failed: endsWith\\(fileName, \"\\.txt\"\\)\\)");
  // The first name is valid here, so the failure can only come from the second. The upper-case
  // ending shows that the comparison respects case.
  EXPECT_EXIT(restoreCards("scrambled.txt", "reference.TXT"), testing::ExitedWithCode(1),
              "\\(check failed: endsWith\\(referenceFileName, \"\\.txt\"\\)\\)");
}

}  // namespace
