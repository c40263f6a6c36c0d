#include "inputWarnings.h"

#include <algorithm>
#include <cstdint>

namespace {

const std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

LineEnds countLineEnds(std::string_view bytes) {
  LineEnds ends;
  if (bytes.empty()) return ends;
  // One branch-free pass, which the compiler turns into vector steps: the
  // scrambled list may be hundreds of megabytes of short lines. Counting in
  // bytes a block at a time lets a step take 16 or more bytes; a block is
  // short enough that a byte cannot overflow.
  const char* const at = bytes.data();
  std::size_t newlines = at[0] == '\n';
  std::size_t crNewlines = 0;
  const std::size_t BLOCK = 255;
  for (std::size_t block = 1; block < bytes.size(); block += BLOCK) {
    const std::size_t end = std::min(bytes.size(), block + BLOCK);
    std::uint8_t blockNewlines = 0;
    std::uint8_t blockCrNewlines = 0;
    for (std::size_t i = block; i < end; ++i) {
      const bool newline = at[i] == '\n';
      blockNewlines += newline;
      blockCrNewlines += newline & (at[i - 1] == '\r');
    }
    newlines += blockNewlines;
    crNewlines += blockCrNewlines;
  }
  // A last line without a newline is a line too, ending in a CR or not.
  const bool openLastLine = bytes.back() != '\n';
  ends.lines = newlines + openLastLine;
  ends.endingInCr = crNewlines + (bytes.back() == '\r');
  return ends;
}

bool hasCrlfLineEnds(const LineEnds& ends) { return 2 * ends.endingInCr > ends.lines; }

bool beginsWithByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK;
}

std::string inputWarning(std::string_view bytes, const std::string& fileName, ListFile kind) {
  const bool mark = beginsWithByteOrderMark(bytes);
  // Most files hold no CR at all, which the library's search tells faster
  // than the count of lines.
  const bool anyCr = bytes.find('\r') != std::string_view::npos;
  const LineEnds ends = anyCr ? countLineEnds(bytes) : LineEnds{};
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
  return "restore-cards: warning: \"" + fileName + "\" " + found + ": " + effect + "; " + fix + "\n";
}
