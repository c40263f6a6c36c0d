/*
 * Computes an edit distance row by row, and scans the reference names in order until one is within
 * the limit for the card name's length.
 */
#include "plainMatching.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "matching/acceptance.h"

int computeLevenshteinDistance(std::string zeile, std::string spalte) {
  // Two rows of the matrix are live at a time, so memory grows with the
  // length of spalte only.
  std::vector<int> above(spalte.size() + 1), row(spalte.size() + 1);
  // Reaching the first SPALTE bytes from an empty string takes SPALTE insertions.
  for (int SPALTE = 0; SPALTE <= static_cast<int>(spalte.size()); ++SPALTE) above[SPALTE] = SPALTE;
  for (int ZEILE = 1; ZEILE <= static_cast<int>(zeile.size()); ++ZEILE) {
    row[0] = ZEILE;
    for (int SPALTE = 1; SPALTE <= static_cast<int>(spalte.size()); ++SPALTE) {
      int cost = zeile[ZEILE - 1] == spalte[SPALTE - 1] ? 0 : 1;
      int rep = above[SPALTE - 1] + cost;
      int ins = row[SPALTE - 1] + 1;
      int del = above[SPALTE] + 1;
      // For "ab" against "b", the last cell has rep 1 + 0, ins 2 + 1 and del 1 + 1, so the
      // distance is 1.
      row[SPALTE] = std::min({rep, ins, del});
    }
    // The finished row becomes above, which is why the result is read from there, even when zeile
    // is empty and no row was computed.
    std::swap(above, row);
  }
  return above[spalte.size()];
}

std::int64_t firstPassingPlain(std::string_view cardName, const std::vector<std::string>& referenceNames,
                               float tolerance) {
  const std::int64_t limit = largestAcceptedDistance(cardName.size(), tolerance);
  for (std::size_t i = 0; i < referenceNames.size(); ++i) {
    if (computeLevenshteinDistance(std::string(cardName), referenceNames[i]) <= limit) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}
