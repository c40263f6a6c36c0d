#include "firstNames.h"

#include <algorithm>

#include "nameSignature.h"

FirstNames::FirstNames(const NameList& referenceNames, std::size_t firstCount)
    : names(referenceNames) {
  for (std::size_t id = 0; id < std::min(names.size(), firstCount); ++id) {
    signatures.push_back(nameSignature(names[id]));
  }
}

bool FirstNames::settle(std::string_view cardName, std::int64_t limit, Patterns& patterns,
                        std::int64_t& answer) const {
  answer = -1;
  if (limit < 0) return true;
  const std::uint64_t signature = nameSignature(cardName);
  Verifier verifier(patterns, cardName, limit);
  std::uint32_t passing = NO_NAME;
  for (std::size_t id = 0; id < signatures.size() && passing == NO_NAME; ++id) {
    if (provablyFartherThan(signature, cardName.size(), signatures[id], names[id].size(), limit)) continue;
    passing = verifier.add(static_cast<std::uint32_t>(id), names[id]);
  }
  if (passing == NO_NAME) passing = verifier.flush();
  if (passing != NO_NAME) {
    answer = static_cast<std::int64_t>(passing);
    return true;
  }
  return signatures.size() == names.size();
}
