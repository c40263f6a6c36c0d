#include "lengthScan.h"

#include <algorithm>

#include "costModel.h"
#include "nameSignature.h"

// Every name of a length within the limit, in file order a block of
// positions at a time: each length's names below the block's end, then the
// next block, twice as long, so the walk ends within the block that holds
// the first name that passes, having walked at most twice as far as a walk
// in file order, however many names there are of other lengths.
std::int64_t LengthScan::firstPassing(const Query& query, const ReferenceTables& tables, Patterns& patterns,
                                      bool testEverySignature) {
  using namespace costModel;
  const std::size_t n = query.name.size();
  const std::size_t k = static_cast<std::size_t>(query.limit);
  const ReferenceTables::Reach reach = tables.inReach(n, k);
  const NameList& names = tables.names();
  Verifier verifier(patterns, query.name, query.limit);
  const bool testEvery = testEverySignature;
  const bool fourAtOnce = patterns.wideSteps() && LevenshteinPattern::wideStepsSupported();
  // What the walk tests and verifies is counted in locals, which stay in
  // registers across the distances, and kept once it ends.
  std::uint64_t met = 0;
  std::uint64_t tests = 0;
  std::uint64_t rejections = 0;
  std::uint64_t verified = 0;
  auto keepCounts = [&] { counts = ScanCounts{tests, rejections, verified}; };
  // What verifier.add() returns, counting the tests and the names verified.
  auto addCounted = [&](std::uint32_t id, std::size_t length) {
    if (id < query.tried) return NO_NAME;
    if (testEvery || ++met % SIGNATURE_SAMPLE == 0) {
      ++tests;
      if (provablyFartherThan(query.signature, n, tables.signature(id), length, query.limit)) {
        ++rejections;
        return NO_NAME;
      }
    }
    ++verified;
    return verifier.add(id, tables.nameOf(id));
  };
  const std::size_t shareNumerator = fourAtOnce ? FILE_ORDER_SHARE_NUMERATOR : FILE_ORDER_SHARE_ONE_BY_ONE_NUMERATOR;
  const std::size_t shareDenominator = fourAtOnce ? FILE_ORDER_SHARE_DENOMINATOR : FILE_ORDER_SHARE_ONE_BY_ONE_DENOMINATOR;
  if (shareDenominator * query.window >= shareNumerator * names.size()) {
    const std::size_t longName = ReferenceTables::LONG_NAME;
    const std::uint32_t shortest = static_cast<std::uint32_t>(std::min<std::size_t>(n > k ? n - k : 0, longName));
    const std::uint32_t longest = static_cast<std::uint32_t>(std::min<std::size_t>(n + k, longName));
    const std::uint32_t size = static_cast<std::uint32_t>(names.size());
    std::uint32_t id = query.tried;
    // The next name of a length in reach that its signature leaves open.
    auto next = [&](std::string_view& text) {
      for (; id < size; ++id) {
        const std::uint32_t m = tables.lengthOf(id);
        if (m < shortest || m > longest) continue;
        if (m == longName && (names[id].size() + k < n || names[id].size() > n + k)) continue;
        if (testEvery || ++met % SIGNATURE_SAMPLE == 0) {
          ++tests;
          const std::size_t length = m < longName ? m : names[id].size();
          if (provablyFartherThan(query.signature, n, tables.signature(id), length, query.limit)) {
            ++rejections;
            continue;
          }
        }
        ++verified;
        text = tables.nameOf(id);
        return id++;
      }
      return NO_NAME;
    };
    const std::uint32_t passing = verifier.firstPassing(next);
    keepCounts();
    return passing == NO_NAME ? -1 : std::int64_t{passing};
  }
  // A group may mix lengths: the walk below asks only for the first name
  // that passes, which is the least of the group's.
  const std::vector<std::uint32_t>& byLength = tables.byLength();
  const std::vector<std::size_t>& lengthStart = tables.lengthStart();
  cursors.assign(lengthStart.begin() + static_cast<std::ptrdiff_t>(reach.first),
                 lengthStart.begin() + static_cast<std::ptrdiff_t>(reach.first + reach.count));
  std::uint32_t firstPassingName = NO_NAME;
  for (std::size_t begin = 0, end = FIRST_SCAN_BLOCK; firstPassingName == NO_NAME && begin < names.size(); begin = end, end *= 2) {
    for (std::size_t l = 0; l < reach.count; ++l) {
      const std::size_t length = tables.distinctLengths()[reach.first + l];
      const std::size_t last = lengthStart[reach.first + l + 1];
      std::size_t& i = cursors[l];
      for (; i < last && byLength[i] < std::min<std::size_t>(end, firstPassingName); ++i) {
        firstPassingName = std::min(firstPassingName, addCounted(byLength[i], length));
      }
    }
    firstPassingName = std::min(firstPassingName, verifier.flush());
  }
  keepCounts();
  return firstPassingName == NO_NAME ? -1 : std::int64_t{firstPassingName};
}
