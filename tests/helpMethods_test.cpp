#include <gtest/gtest.h>

#include <fstream>

#include "helpMethods.h"
#include "runTool.h"

namespace {

TEST(EndsWith, TableOfCases) {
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

TEST(IsEmpty, EmptyFileAndUnopenedStreamAreEmptyANewlineIsNot) {
  TempDir dir;
  dir.write("empty.txt", "");
  dir.write("newline.txt", "\n");
  std::ifstream empty(dir.file("empty.txt")), newline(dir.file("newline.txt")), missing(dir.file("missing.txt"));
  EXPECT_TRUE(isEmpty(empty));
  EXPECT_FALSE(isEmpty(newline));
  EXPECT_TRUE(isEmpty(missing));
}

}  // namespace
