// The plain bounded loop that the tool is measured against on long names and
// on short names that share most of their pieces: the per-pair loop a user of
// a good bit-parallel distance kernel would write, here the tool's own
// kernel. Run in a directory holding "scrambled.txt" and "reference.txt", it
// prints and writes exactly what the tool does. For each card the pattern is
// built once, then the reference names are walked in file order with the
// distance cut off at the card's limit, stopping at the first that passes.
// No index, no filter, no length order and no memo of names already
// answered: every card pays its whole walk.
//
// bench-plain DECISIONS also writes the position of each card's reference
// name (or -1), one line per card, for the I/O floor to replay.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "benchInputs.h"
#include "benchOutputs.h"
#include "matching/acceptance.h"
#include "matching/boundedDistance.h"

namespace {

const float L_TOLERANCE = ACCEPTED_EDITS_PER_BYTE;

// Position of the first reference name within the name's limit, or -1.
std::int64_t firstPassing(std::string_view name, const std::vector<std::string>& referenceList,
                          LevenshteinPattern& pattern) {
  const std::int64_t limit = largestAcceptedDistance(name.size(), L_TOLERANCE);
  if (limit < 0) return -1;
  pattern.assign(name);
  for (std::size_t r = 0; r < referenceList.size(); ++r) {
    if (pattern.boundedDistance(referenceList[r], limit) <= limit) return static_cast<std::int64_t>(r);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: bench-plain [DECISIONS]\n", stderr);
    return 2;
  }
  const std::vector<Cards> cardList = parseCardList(readWholeFile("scrambled.txt"));
  if (cardList.empty()) {
    std::fputs("bench-plain: no cards in scrambled.txt\n", stderr);
    return 1;
  }
  const std::vector<std::string> referenceList = readReferenceNames("reference.txt");

  LevenshteinPattern pattern;
  std::string decisions;
  restoreAndWrite(cardList, referenceList, [&](std::size_t i) {
    const std::int64_t position = firstPassing(cardList[i].nameView(), referenceList, pattern);
    if (argc == 2) decisions += std::to_string(position) + '\n';
    return position;
  });
  if (argc == 2) {
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << decisions;
    file.close();
    if (!file) {
      std::fprintf(stderr, "bench-plain: cannot write %s\n", argv[1]);
      return 1;
    }
  }
  return 0;
}

