// The warnings an input list's bytes call for: CRLF line ends and a UTF-8
// byte-order mark, which a user cannot see in an editor but which change
// what matches, since every byte of a line is part of it. A warning changes
// nothing of the run: the bytes are read as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Which of the two input lists a file is: a CR or a mark does something else
// to each.
enum class ListFile { CARDS, NAMES };

// How many lines the bytes hold (cardLines.h: a newline at the very end
// opens no further line) and how many of them end in a CR.
struct LineEnds {
  std::size_t lines = 0;
  std::size_t endingInCr = 0;
};
LineEnds countLineEnds(std::string_view bytes);

// Counts the line ends and tells the mark of a file's bytes handed over a
// block at a time, in order, as countLineEnds and beginsWithByteOrderMark
// tell them of the bytes in one piece: for a file that is never held whole.
class LineEndCounter {
 public:
  void count(std::string_view block);
  LineEnds ends() const;
  bool beginsWithByteOrderMark() const;

 private:
  std::size_t newlines = 0;
  std::size_t crNewlines = 0;
  bool empty = true;
  char last = '\0';   // the last byte so far
  std::string start;  // the first three bytes
};

// True when more than half of the lines end in a CR: a file saved with CRLF
// line ends, not one with a few CRs inside names or one CR line among others.
bool hasCrlfLineEnds(const LineEnds& ends);

// True when the bytes begin with the UTF-8 byte-order mark EF BB BF.
bool beginsWithByteOrderMark(std::string_view bytes);

// The warning for the file fileName holding bytes, one line in the form
// "restore-cards: warning: ...\n" saying what was found, what it does to
// matching and how to fix the file; "" when there is nothing to warn of.
std::string inputWarning(std::string_view bytes, const std::string& fileName, ListFile kind);

// The same warning, from what a LineEndCounter told of the file.
std::string inputWarning(const LineEndCounter& counted, const std::string& fileName, ListFile kind);

// Whether line (without its newline) is a warning, or one about fileName.
bool isWarning(std::string_view line);
bool isWarningAbout(std::string_view line, const std::string& fileName);
