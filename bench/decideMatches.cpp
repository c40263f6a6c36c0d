// Writes the matching decisions the I/O floor replays: bench-decide DECISIONS
// in a directory holding "scrambled.txt" and "reference.txt" writes one line
// per card, the position of the reference name that repairs it or -1. The
// decisions come from the tool's matcher (NameMatcher::answerInOrder, which
// matches each distinct card name once); the benchmark then checks that the floor's output is
// byte-identical to the tool's.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "benchInputs.h"
#include "lists/cardLines.h"
#include "matching/acceptance.h"
#include "matching/nameList.h"
#include "matching/nameMatcher.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-decide DECISIONS\n", stderr);
    return 2;
  }
  const std::vector<std::string> referenceList = readReferenceNames("reference.txt");
  const NameList names(referenceList);
  NameMatcher matcher(names, ACCEPTED_EDITS_PER_BYTE);

  std::vector<std::string> cardNames;
  forEachLine(readWholeFile("scrambled.txt"),
              [&](std::string_view line) { cardNames.push_back(parseCardLine(line).getName()); });
  std::string out;
  matcher.answerInOrder(
      cardNames.size(), [&](std::size_t i) { return std::string_view(cardNames[i]); },
      [&](std::size_t, std::int64_t position) { out += std::to_string(position) + '\n'; });
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  return file ? 0 : 1;
}
