/*
 * Checks endsWith against a table of literal strings, and isEmpty on bytes that readRegularFile
 * loads from a temporary directory.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/helpMethods.h"
#include "files/inputFile.h"
#include "runTool.h"

namespace {

TEST(EndsWith, TableOfCases) {
  // A suffix longer than the string gives false ("txt" against ".txt"), and letter case counts.
  const struct {
    const char* str;
    const char* suffix;
    bool expected;
  } cases[] = {
      {"scrambled.txt", ".txt", true}, {".txt", ".txt", true},       {"txt", ".txt", false},
      {"list.TXT", ".txt", false},     {"list.txt.bak", ".txt", false}, {"", "", true},
      {"", ".txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, endsWith(c.str, c.suffix)) << c.str << " / " << c.suffix;
  }
}

TEST(IsEmpty, EmptyFileAndUnreadableFileAreEmptyANewlineIsNot) {
  TempDir dir;
  dir.write("empty.txt", "");
  dir.write("newline.txt", "\n");
  const struct {
    const char* name;
    bool empty;
  } cases[] = {{"empty.txt", true}, {"newline.txt", false}, {"missing.txt", true}};
  for (const auto& c : cases) {
    // Fresh strings on each pass, so missing.txt, which is never written, cannot be judged on the
    // newline read just before it.
    std::string bytes, reason;
    readRegularFile(dir.file(c.name), bytes, reason);
    EXPECT_EQ(c.empty, isEmpty(bytes)) << c.name;
  }
}

}  // namespace
