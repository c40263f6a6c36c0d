// A name list gives back every name byte for byte, in order, empty and
// repeated names too, whether built from strings or appended one by one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "matching/nameList.h"

namespace {

TEST(NameList, GivesBackEveryNameInOrder) {
  const std::vector<std::string> names = {"Tiny Robot", "", "Grey Wolf", "", std::string("a\0b", 3),
                                          "Tiny Robot", std::string(300, 'x'), "\r"};
  NameList appended;
  appended.reserve(2, 4);  // too little: appending must still grow
  for (const std::string& name : names) appended.push_back(name);
  for (const NameList& list : {NameList(names), appended}) {
    ASSERT_EQ(names.size(), list.size());
    std::vector<std::string> walked;
    for (const std::string_view name : list) walked.emplace_back(name);
    EXPECT_EQ(names, walked);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], list[i]);
  }
  EXPECT_TRUE(NameList().empty());
  EXPECT_EQ(NameList().begin(), NameList().end());
}

}  // namespace
