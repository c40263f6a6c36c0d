// Fuzzes boundedLevenshteinDistance against the plain distance: for
// every bound from -1 to past the true distance d, and for both argument
// orders, the answer is d once the bound reaches d and bound + 1 below it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzCheck.h"
#include "nameMatcher.h"
#include "plainMatching.h"
#include "smallAlphabet.h"

namespace {

// Long enough to cross several 64-byte word edges of a bit-parallel kernel,
// short enough that the full matrix for every bound stays quick.
const std::size_t MAX_TEXT = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const unsigned letters = input.ConsumeIntegralInRange(0u, 4u);
  std::string a = input.ConsumeRandomLengthString(MAX_TEXT);
  std::string b = input.ConsumeRemainingBytesAsString();
  if (b.size() > MAX_TEXT) b.resize(MAX_TEXT);
  squeezeAlphabet(a, letters);
  squeezeAlphabet(b, letters);

  const std::int64_t d = computeLevenshteinDistance(a, b);
  auto check = [&](std::int64_t bound) {
    const std::int64_t expected = bound >= d ? d : bound + 1;
    FUZZ_CHECK(boundedLevenshteinDistance(a, b, bound) == expected);
    FUZZ_CHECK(boundedLevenshteinDistance(b, a, bound) == expected);
  };
  for (std::int64_t bound = -1; bound <= d + 2; ++bound) check(bound);
  check(static_cast<std::int64_t>(a.size() + b.size()) + 2);
  return 0;
}
