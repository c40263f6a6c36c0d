// Fuzzes the matcher through NameMatcher::answerInOrder, the call the tool
// makes, against the plain first-fit walk, firstPassingPlain, on the tool's
// route (first names, then the planner's choice), on the same route with
// every index built at once, weighing never paused and batches of a few
// names, with each lookup wherever it fits after the first names, and with
// the walk from the top from a short reach, and in chunks of a few cards
// (MatcherOptions, coordinator.h);
// the wide steps on or off as the input says.
// Each route is asked one card at a time on one matcher, and for all cards at
// once, each name asked again in reverse order, on a fresh one: the answers
// come in card order, once per card, and a repeated name gets its first
// answer. The reference list is grown from a few fuzzed names by near
// copies, so it is long enough for the indexes and most names lie within
// reach of each other's length; card names are near copies too, so the
// answers sit at the edge of the limit instead of far beyond it, some of them
// shifted by the whole limit to the edge of what a lookup must cover.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzCheck.h"
#include "matching/acceptance.h"
#include "matching/coordinator.h"
#include "matching/nameList.h"
#include "matching/nameMatcher.h"
#include "plain/plainMatching.h"
#include "smallAlphabet.h"

namespace {

const float TOLERANCE = ACCEPTED_EDITS_PER_BYTE;
const std::size_t MAX_NAME = 100;
const std::size_t MAX_LONG_NAME = 300;
const int MAX_SEEDS = 6;
const int MAX_NAMES = 60;
const int MAX_CARDS = 8;

// A name with a few insertions, deletions and substitutions, often bunched
// at the front, where they shift the rest of the name furthest.
std::string nearCopy(FuzzedDataProvider& input, std::string name) {
  const int edits = input.ConsumeIntegralInRange(0, 16);
  const bool atFront = input.ConsumeBool();
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = atFront ? 0 : input.ConsumeIntegralInRange<std::size_t>(0, name.size());
    const char byte = input.ConsumeIntegral<char>();
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0: name.insert(name.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
      case 1: if (at < name.size()) name.erase(at, 1); break;
      case 2: if (at < name.size()) name[at] = byte; break;
    }
  }
  return name;
}

// The name with as many bytes cut from its front, or put in front of it, as
// still let the result pass: every piece and gram of the rest moves by the
// whole limit, to the very edge of the positions a lookup must cover.
std::string shiftedToTheEdge(FuzzedDataProvider& input, const std::string& name) {
  auto limitOf = [](std::size_t n) {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, largestAcceptedDistance(n)));
  };
  if (input.ConsumeBool()) {
    std::size_t cut = limitOf(name.size());
    while (cut > 0 && limitOf(name.size() - cut) < cut) --cut;
    return name.substr(cut);
  }
  std::size_t added = 0;
  while (limitOf(name.size() + added + 1) >= added + 1) ++added;
  std::string front = input.ConsumeBytesAsString(added);
  front.resize(added, 'x');
  return front + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const unsigned letters = input.ConsumeIntegralInRange(0u, 8u);
  const std::size_t longest = input.ConsumeBool() ? MAX_LONG_NAME : MAX_NAME;
  std::vector<std::string> names(input.ConsumeIntegralInRange(0, MAX_SEEDS));
  for (std::string& name : names) name = input.ConsumeRandomLengthString(longest);
  const int copies = names.empty() ? 0 : input.ConsumeIntegralInRange(0, MAX_NAMES);
  for (int i = 0; i < copies; ++i) {
    names.push_back(nearCopy(input, names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]));
  }
  for (std::string& name : names) squeezeAlphabet(name, letters);

  std::vector<std::string> cardNames;
  for (int c = 0; c < MAX_CARDS && input.remaining_bytes() > 0; ++c) {
    if (!names.empty() && input.ConsumeBool()) {
      const std::string& name = names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
      cardNames.push_back(input.ConsumeBool() ? shiftedToTheEdge(input, name) : nearCopy(input, name));
    } else {
      cardNames.push_back(input.ConsumeRandomLengthString(longest));
    }
    squeezeAlphabet(cardNames.back(), letters);
  }
  std::vector<std::int64_t> expected;
  for (const std::string& cardName : cardNames) expected.push_back(firstPassingPlain(cardName, names, TOLERANCE));

  MatcherOptions tool;
  tool.wideSteps = input.ConsumeBool();
  MatcherOptions eager = tool;
  eager.planner.buildAtOnce = true;
  eager.planner.keepWeighing = true;
  eager.piecesBatch = 8;
  eager.growingBatchIndexBytes = 0;
  std::vector<MatcherOptions> routes{tool, eager};
  for (const Lookup force : {Lookup::SCAN, Lookup::PIECES, Lookup::COUNTS}) {
    routes.push_back(eager);
    routes.back().force = force;
  }
  // The pieces' positions one group at a time, and with a threshold from
  // the list, so that spans and groups meet in one lookup.
  for (const std::size_t perGroup : {std::size_t{0}, names.size() % 5}) {
    routes.push_back(eager);
    routes.back().force = Lookup::PIECES;
    routes.back().spanPostingsPerGroup = perGroup;
  }
  // The first names asked no more once the index is built: the lookups
  // then answer from the top of the list.
  for (const Lookup force : {Lookup::NONE, Lookup::PIECES}) {
    routes.push_back(eager);
    routes.back().force = force;
    routes.back().firstNamesTrial = 0;
  }
  // The walk from the top from a short reach, so that it grows, gives up and
  // hands over within the few names of a fuzzed list; the reach comes from
  // the list, not from the input, which keeps the seeds' meaning.
  routes.push_back(tool);
  routes.back().walkReach = costModel::FIRST_NAMES + 1 + names.size() % 8;
  // answerInOrder in chunks of one to three cards or of a few bytes of new
  // names, so that the repeated names of the second pass fall in later
  // chunks than their first answers.
  routes.push_back(tool);
  routes.back().chunkCards = 1 + names.size() % 3;
  routes.back().chunkNameBytes = 1 + names.size() % 64;
  // Every card, then every card again backwards: copies, so that a repeat is
  // known by its bytes alone.
  std::vector<std::string> asked(cardNames.begin(), cardNames.end());
  asked.insert(asked.end(), cardNames.rbegin(), cardNames.rend());
  std::vector<std::int64_t> expectedAsked(expected.begin(), expected.end());
  expectedAsked.insert(expectedAsked.end(), expected.rbegin(), expected.rend());

  const NameList list(names);
  for (const MatcherOptions& options : routes) {
    // One matcher answers every card, as in a run: whatever it keeps between
    // questions must not leak from one card into the next.
    NameMatcher oneByOne(list, TOLERANCE, options);
    for (std::size_t c = 0; c < cardNames.size(); ++c) {
      std::size_t answers = 0;
      oneByOne.answerInOrder(
          1, [&](std::size_t) { return std::string_view(cardNames[c]); },
          [&](std::size_t i, std::int64_t position) {
            FUZZ_CHECK(i == 0);
            FUZZ_CHECK(position == expected[c]);
            ++answers;
          });
      FUZZ_CHECK(answers == 1);
    }
    NameMatcher allAtOnce(list, TOLERANCE, options);
    std::size_t next = 0;
    allAtOnce.answerInOrder(
        asked.size(), [&](std::size_t i) { return std::string_view(asked[i]); },
        [&](std::size_t i, std::int64_t position) {
          FUZZ_CHECK(i == next);
          FUZZ_CHECK(position == expectedAsked[i]);
          ++next;
        });
    FUZZ_CHECK(next == asked.size());
  }
  return 0;
}
