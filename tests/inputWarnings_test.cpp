// What counts as CRLF line ends and as a byte-order mark; the warnings' texts
// are checked end to end (endToEnd_test.cpp).
#include "lists/inputWarnings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InputWarnings, LinesEndingInACr) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t lines, endingInCr;
    bool crlf;
  } cases[] = {
      {"an empty file has no lines", "", 0, 0, false},
      {"a last line without a newline is a line", "Cat", 1, 0, false},
      {"a final newline opens no further line", "Cat\n", 1, 0, false},
      {"one CRLF line", "Cat\r\n", 1, 1, true},
      {"a last line without a newline ends in its CR", "Cat\nDog\r", 2, 1, false},
      {"a file of a lone CR", "\r", 1, 1, true},
      {"CRs inside names end no line", "Ti\rny\nGr\rey\n", 2, 0, false},
      {"a CR before a CR ends no line", "Cat\r\r\n", 1, 1, true},
      {"a lone CR line among others", "Cat\nDog\n\r\nBird\n", 4, 1, false},
      {"half the lines are not most", "Cat\r\nDog\n", 2, 1, false},
      {"two of three are", "Cat\r\nDog\nBird\r\n", 3, 2, true},
      {"an empty line first", "\nCat\r\n", 2, 1, false},
      {"a CR at the very start", "\r\nCat\r\n", 2, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LineEnds ends = countLineEnds(c.bytes);
    EXPECT_EQ(c.lines, ends.lines);
    EXPECT_EQ(c.endingInCr, ends.endingInCr);
    EXPECT_EQ(c.crlf, hasCrlfLineEnds(ends));
    EXPECT_EQ(c.crlf, !inputWarning(c.bytes, "reference.txt", ListFile::NAMES).empty());
    // Handed over in two blocks, cut at every place (a CR and its newline
    // apart, too), the bytes count the same and warn the same.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      LineEndCounter counter;
      counter.count(std::string_view(c.bytes).substr(0, cut));
      counter.count(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(c.lines, counter.ends().lines) << "cut at " << cut;
      EXPECT_EQ(c.endingInCr, counter.ends().endingInCr) << "cut at " << cut;
      EXPECT_EQ(inputWarning(c.bytes, "reference.txt", ListFile::NAMES),
                inputWarning(counter, "reference.txt", ListFile::NAMES));
    }
  }
}

// Longer than any vector step, with lines of every length up to it, so that
// the counting loop's steps and its tail are all crossed.
TEST(InputWarnings, CountsOverManyLinesOfEveryLength) {
  std::string bytes;
  std::size_t lines = 0, endingInCr = 0;
  for (std::size_t length = 0; length < 200; ++length) {
    const bool cr = length % 3 != 0;
    bytes += std::string(length, 'a');
    if (cr) bytes += '\r';
    bytes += '\n';
    ++lines;
    endingInCr += cr;
  }
  const LineEnds ends = countLineEnds(bytes);
  EXPECT_EQ(lines, ends.lines);
  EXPECT_EQ(endingInCr, ends.endingInCr);
  EXPECT_TRUE(hasCrlfLineEnds(ends));
}

TEST(InputWarnings, ByteOrderMark) {
  const struct {
    std::string bytes;
    bool mark;
  } cases[] = {
      {"\xEF\xBB\xBFGrey Wolf\n", true}, {"\xEF\xBB\xBF", true},     {"\xEF\xBB", false},
      {"Grey \xEF\xBB\xBFWolf", false},  {"\xBB\xEF\xBF", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.mark, beginsWithByteOrderMark(c.bytes));
    EXPECT_EQ(c.mark, !inputWarning(c.bytes, "scrambled.txt", ListFile::CARDS).empty());
    // A byte at a time: the mark's bytes come in three blocks.
    LineEndCounter counter;
    for (const char byte : c.bytes) counter.count(std::string_view(&byte, 1));
    EXPECT_EQ(c.mark, counter.beginsWithByteOrderMark());
  }
}

}  // namespace
