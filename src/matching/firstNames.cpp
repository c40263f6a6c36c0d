#include "firstNames.h"

#include <algorithm>

#include "nameSignature.h"

namespace {

// Whether a name of length m and signature b is provably more than limit
// edits from a card name of length n and signature a: its length alone
// settles most names of a list whose signatures tell little apart (few
// distinct bytes), which the walk, unlike the lookups, meets at every length.
bool ruledOut(std::size_t n, std::uint64_t a, std::size_t m, std::uint64_t b, std::int64_t limit) {
  const std::size_t gap = n > m ? n - m : m - n;
  return gap > static_cast<std::size_t>(limit) || provablyFartherThan(a, n, b, m, limit);
}

}  // namespace

FirstNames::FirstNames(const NameList& referenceNames, std::size_t first)
    : names(referenceNames), firstCount(std::min(referenceNames.size(), first)) {
  for (std::size_t id = 0; id < firstCount; ++id) signatures.push_back(nameSignature(names[id]));
}

bool FirstNames::settle(std::string_view cardName, std::int64_t limit, Patterns& patterns,
                        std::int64_t& answer) const {
  answer = -1;
  if (limit < 0) return true;
  const std::uint64_t signature = nameSignature(cardName);
  Verifier verifier(patterns, cardName, limit);
  std::uint32_t passing = NO_NAME;
  for (std::size_t id = 0; id < firstCount && passing == NO_NAME; ++id) {
    if (ruledOut(cardName.size(), signature, names[id].size(), signatures[id], limit)) continue;
    passing = verifier.add(static_cast<std::uint32_t>(id), names[id]);
  }
  if (passing == NO_NAME) passing = verifier.flush();
  if (passing != NO_NAME) {
    answer = static_cast<std::int64_t>(passing);
    return true;
  }
  return firstCount == names.size();
}

std::uint32_t FirstNames::walk(std::string_view cardName, std::int64_t limit, Patterns& patterns, std::size_t from,
                               std::size_t to) {
  const std::size_t end = std::min(to, names.size());
  for (std::size_t id = signatures.size(); id < end; ++id) signatures.push_back(nameSignature(names[id]));
  const std::uint64_t signature = nameSignature(cardName);
  Verifier verifier(patterns, cardName, limit);
  std::uint64_t tests = 0;
  std::uint64_t verified = 0;
  std::size_t id = from;
  auto next = [&](std::string_view& text) {
    for (; id < end; ++id) {
      ++tests;
      if (ruledOut(cardName.size(), signature, names[id].size(), signatures[id], limit)) continue;
      ++verified;
      text = names[id];
      return static_cast<std::uint32_t>(id++);
    }
    return NO_NAME;
  };
  const std::uint32_t passing = verifier.firstPassing(next);
  counts = ScanCounts{tests, tests - verified, verified};
  return passing;
}
