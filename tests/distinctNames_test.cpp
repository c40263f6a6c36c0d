// Distinct names are numbered in order of first appearance; a repeat gets
// its first number back, however full the table has grown.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "matching/distinctNames.h"

namespace {

// Both tests feed names to one DistinctNames and check the pair that insert returns, the name's
// number and whether it was new, then that size counts distinct names and not calls.
TEST(DistinctNames, NumbersInOrderOfFirstAppearance) {
  // The explicit length 9 keeps the zero byte and what follows it; without it the string would end
  // at "Grey".
  const std::string names[] = {"Tiny Robot", "Grey Wolf", "Tiny Robot", "", "tiny robot", "",
                               std::string("Grey\0Wolf", 9), std::string("Grey\0Wolf", 9), "Grey Wolf"};
  const struct {
    std::size_t number;
    bool isNew;
  } expected[] = {{0, true},  {1, true}, {0, false}, {2, true}, {3, true},
                  {2, false}, {4, true}, {4, false}, {1, false}};
  DistinctNames distinct;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE("name " + std::to_string(i));
    const auto [number, isNew] = distinct.insert(names[i]);
    EXPECT_EQ(expected[i].number, number);
    EXPECT_EQ(expected[i].isNew, isNew);
  }
  EXPECT_EQ(5u, distinct.size());
}

TEST(DistinctNames, KeepsNumbersAcrossGrowth) {
  std::vector<std::string> names;
  // Entries 2500 apart differ only in a trailing space: 7 is "Card 7" and 2507 is "Card 7 ", so
  // all 5000 are new.
  for (int i = 0; i < 5000; ++i) names.push_back("Card " + std::to_string(i % 2500) + (i < 2500 ? "" : " "));
  DistinctNames distinct;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto [number, isNew] = distinct.insert(names[i]);
    ASSERT_TRUE(isNew);
    ASSERT_EQ(i, number);
  }
  for (std::size_t i = names.size(); i-- > 0;) {
    const auto [number, isNew] = distinct.insert(names[i]);
    ASSERT_FALSE(isNew);
    ASSERT_EQ(i, number);
  }
  EXPECT_EQ(names.size(), distinct.size());
}

}  // namespace
