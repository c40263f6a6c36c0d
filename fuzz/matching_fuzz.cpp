// Fuzzes NameMatcher::firstPassing against the plain first-fit walk,
// firstPassingPlain, over a small reference list. Card names are often near
// copies of a reference name, so the inputs sit at the edge of the limit
// instead of far beyond it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzCheck.h"
#include "nameMatcher.h"
#include "plainMatching.h"
#include "smallAlphabet.h"

namespace {

const float TOLERANCE = 0.2675f;
const std::size_t MAX_NAME = 160;
const int MAX_NAMES = 8;
const int MAX_CARDS = 8;

// A reference name with a few insertions, deletions and substitutions.
std::string nearCopy(FuzzedDataProvider& input, std::string name) {
  const int edits = input.ConsumeIntegralInRange(0, 12);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, name.size());
    const char byte = input.ConsumeIntegral<char>();
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0: name.insert(name.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
      case 1: if (at < name.size()) name.erase(at, 1); break;
      case 2: if (at < name.size()) name[at] = byte; break;
    }
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const unsigned letters = input.ConsumeIntegralInRange(0u, 4u);
  std::vector<std::string> names(input.ConsumeIntegralInRange(0, MAX_NAMES));
  for (std::string& name : names) {
    name = input.ConsumeRandomLengthString(MAX_NAME);
    squeezeAlphabet(name, letters);
  }
  // One matcher answers every card, as in a run: whatever it keeps between
  // questions must not leak from one card into the next.
  const NameMatcher matcher(names, TOLERANCE);
  for (int c = 0; c < MAX_CARDS && input.remaining_bytes() > 0; ++c) {
    std::string cardName;
    if (!names.empty() && input.ConsumeBool()) {
      cardName = nearCopy(input, names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]);
    } else {
      cardName = input.ConsumeRandomLengthString(MAX_NAME);
    }
    squeezeAlphabet(cardName, letters);
    FUZZ_CHECK(matcher.firstPassing(cardName) == firstPassingPlain(cardName, names, TOLERANCE));
  }
  return 0;
}
