// Reading the workload files for the floor, the plain loop and the decision
// writer, with the tool's own file and line code so they read exactly what
// the tool reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/Cards.h"
#include "lists/cardLines.h"
#include "files/inputFile.h"

// The whole file, or what could be read of it.
inline std::string readWholeFile(const std::string& path) {
  std::string content, reason;
  readRegularFile(path, content, reason);
  return content;
}

// The lines of the file, one reference name each.
inline std::vector<std::string> readReferenceNames(const std::string& path) {
  const std::string content = readWholeFile(path);
  std::vector<std::string> names;
  names.reserve(countLines(content));
  forEachLine(content, [&names](std::string_view line) { names.emplace_back(line); });
  return names;
}

// The cards of a scrambled list's text, one a line.
inline std::vector<Cards> parseCardList(std::string_view content) {
  std::vector<Cards> cards;
  cards.reserve(countLines(content));
  forEachLine(content, [&cards](std::string_view line) { cards.push_back(parseCardLine(line)); });
  return cards;
}
