#include "inputWarnings.h"

#include <algorithm>
#include <cstdint>

namespace {

const std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
const std::string_view WARNING = "restore-cards: warning: ";

}  // namespace

void LineEndCounter::count(std::string_view block) {
  if (block.empty()) return;
  if (start.size() < BYTE_ORDER_MARK.size()) start.append(block.substr(0, BYTE_ORDER_MARK.size() - start.size()));
  const char* const at = block.data();
  newlines += at[0] == '\n';
  crNewlines += at[0] == '\n' && !empty && last == '\r';
  // One branch-free pass, which the compiler turns into vector steps: the
  // scrambled list may be hundreds of megabytes of short lines. Counting in
  // bytes a block at a time lets a step take 16 or more bytes; a block is
  // short enough that a byte cannot overflow.
  const std::size_t BLOCK = 255;
  for (std::size_t from = 1; from < block.size(); from += BLOCK) {
    const std::size_t end = std::min(block.size(), from + BLOCK);
    std::uint8_t blockNewlines = 0;
    std::uint8_t blockCrNewlines = 0;
    for (std::size_t i = from; i < end; ++i) {
      const bool newline = at[i] == '\n';
      blockNewlines += newline;
      blockCrNewlines += newline & (at[i - 1] == '\r');
    }
    newlines += blockNewlines;
    crNewlines += blockCrNewlines;
  }
  empty = false;
  last = block.back();
}

LineEnds LineEndCounter::ends() const {
  LineEnds ends;
  if (empty) return ends;
  // A last line without a newline is a line too, ending in a CR or not.
  ends.lines = newlines + (last != '\n');
  ends.endingInCr = crNewlines + (last == '\r');
  return ends;
}

bool LineEndCounter::beginsWithByteOrderMark() const { return ::beginsWithByteOrderMark(start); }

LineEnds countLineEnds(std::string_view bytes) {
  LineEndCounter counter;
  counter.count(bytes);
  return counter.ends();
}

bool hasCrlfLineEnds(const LineEnds& ends) { return 2 * ends.endingInCr > ends.lines; }

bool beginsWithByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK;
}

namespace {

std::string warningFor(bool mark, const LineEnds& ends, const std::string& fileName, ListFile kind) {
  const bool crlf = hasCrlfLineEnds(ends);
  if (!mark && !crlf) return "";

  const bool cards = kind == ListFile::CARDS;
  std::string found;
  std::string effect;
  if (mark) {
    found = "begins with a UTF-8 byte-order mark";
    effect = cards ? "the mark's 3 bytes are part of the first card's name" : "the mark's 3 bytes are part of the first name";
  }
  if (crlf) {
    if (mark) {
      found += " and ";
      effect += ", and ";
    }
    found += "has CRLF line ends (" + std::to_string(ends.endingInCr) + " of " + std::to_string(ends.lines) +
             " lines end in a CR)";
    effect += cards ? "the CR is part of each card's last field (its name where it has no other field)"
                    : "the CR is part of each name it ends";
  }
  // dos2unix removes a mark too; sed is there where dos2unix is not.
  const std::string fix = crlf ? "convert it with dos2unix " + fileName
                               : "remove it with sed -i '1s/^\\xEF\\xBB\\xBF//' " + fileName + " or dos2unix " +
                                     fileName;
  return std::string(WARNING) + "\"" + fileName + "\" " + found + ": " + effect + "; " + fix + "\n";
}

}  // namespace

std::string inputWarning(std::string_view bytes, const std::string& fileName, ListFile kind) {
  // Most files hold no CR at all, which the library's search tells faster
  // than the count of lines.
  const bool anyCr = bytes.find('\r') != std::string_view::npos;
  return warningFor(beginsWithByteOrderMark(bytes), anyCr ? countLineEnds(bytes) : LineEnds{}, fileName, kind);
}

std::string inputWarning(const LineEndCounter& counted, const std::string& fileName, ListFile kind) {
  return warningFor(counted.beginsWithByteOrderMark(), counted.ends(), fileName, kind);
}

bool isWarning(std::string_view line) { return line.substr(0, WARNING.size()) == WARNING; }

bool isWarningAbout(std::string_view line, const std::string& fileName) {
  const std::string about = std::string(WARNING) + "\"" + fileName + "\" ";
  return line.substr(0, about.size()) == about;
}
