/*
 * Checks the five-field card record through its setters, getters and equality. listLine() shows
 * all the fields at once, as name, mana, cmc, type and count joined by separators, with empty
 * fields kept in place.
 */
#include <gtest/gtest.h>

#include "lists/Cards.h"

namespace {

TEST(Cards, EachSetterChangesOnlyItsFieldWhateverTheLengths) {
  Cards card;
  EXPECT_EQ("||||", card.listLine());
  card.setCount("4");
  card.setName("Tiny Robto");
  card.setType("Spell");
  card.setMana("A");
  card.setCmc("3");
  EXPECT_EQ("Tiny Robto|A|3|Spell|4", card.listLine());
  card.setName("Tiny Robot, the Long");  // grows
  card.setType("");                       // shrinks to nothing
  card.setMana("a|b");                    // a separator inside a field stays text
  EXPECT_EQ("Tiny Robot, the Long", card.getName());
  EXPECT_EQ("a|b", card.getMana());
  EXPECT_EQ("3", card.getCmc());
  EXPECT_EQ("", card.getType());
  EXPECT_EQ("4", card.getCount());
  // The "|" inside the mana is written unescaped, so this line holds five separators, and
  // splitting it again would give "a" as the mana and "b" as the cmc.
  EXPECT_EQ("Tiny Robot, the Long|a|b|3||4", card.listLine());

  Cards copy = card;
  // Renaming the copy must leave the original's name alone.
  copy.setName("X");
  EXPECT_EQ("Tiny Robot, the Long", card.getName());
  EXPECT_EQ("X|a|b|3||4", copy.listLine());
}

TEST(Cards, FiveFieldConstructorEqualsTheSetters) {
  Cards bySetters;
  bySetters.setName("Tiny Robto");
  bySetters.setMana("");
  bySetters.setCmc("3");
  bySetters.setType("Spell");
  bySetters.setCount("");
  Cards atOnce("Tiny Robto", "", "3", "Spell", "");
  EXPECT_EQ(bySetters, atOnce);
  EXPECT_EQ("Tiny Robto||3|Spell|", atOnce.listLine());
  EXPECT_EQ(Cards(), Cards("", "", "", "", ""));
}

}  // namespace
