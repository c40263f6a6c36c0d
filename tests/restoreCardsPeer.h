// Gives the tests the restorer's private edit distance.
#pragma once

#include <string>

#include "restoreCards.h"

class restoreCardsPeer {
 public:
  static int distance(const std::string& zeile, const std::string& spalte) {
    return restoreCards::computeLevenshteinDistance(zeile, spalte);
  }
};
