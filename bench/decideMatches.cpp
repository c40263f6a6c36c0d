// Writes the matching decisions the I/O floor replays: bench-decide DECISIONS
// in a directory holding "scrambled.txt" and "reference.txt" writes one line
// per card, the position of the reference name that repairs it or -1. The
// decisions come from the tool's matcher (NameMatcher), once per distinct
// card name; the benchmark then checks that the floor's output is
// byte-identical to the tool's.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "benchInputs.h"
#include "cardLines.h"
#include "matching/nameMatcher.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-decide DECISIONS\n", stderr);
    return 2;
  }
  const std::vector<std::string> referenceList = readReferenceNames("reference.txt");
  NameMatcher matcher(referenceList, ACCEPTED_EDITS_PER_BYTE);

  std::unordered_map<std::string, std::int64_t> decided;
  std::string out;
  forEachLine(readWholeFile("scrambled.txt"), [&](std::string_view line) {
    const std::string name = parseCardLine(line).getName();
    auto [entry, isNew] = decided.try_emplace(name, -1);
    if (isNew) entry->second = matcher.firstPassing(name);
    out += std::to_string(entry->second) + '\n';
  });
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  return file ? 0 : 1;
}
