// The verifier: the one place where a candidate name is settled, by an exact
// bounded distance (boundedDistance.h). A walk adds its names in the order it
// walks them and learns the first that passes; names are verified in groups of
// four that the wide steps compute together where the processor has them and
// the caller allows them, else one at a time.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boundedDistance.h"
#include "nameList.h"
#include "query.h"
#include "referenceTables.h"

// What the verifiers of one matcher share: the first names as patterns,
// prepared once, and the card name's pattern, assigned on the first distance
// it is needed for, so a long card name far from every name in length costs
// no pattern at all, and the first names and the walk after them share it.
class Patterns {
 public:
  // The first firstCount names of up to 64 bytes become patterns; wideSteps
  // false verifies one name at a time even where the processor has the wide
  // steps.
  Patterns(const NameList& names, std::size_t firstCount, bool wideSteps);

  // Forgets the card name held, whose text may be gone.
  void forget() { held = false; }
  const LevenshteinPattern& of(std::string_view name);
  // The pattern of first name id, or null where there is none.
  const LevenshteinPattern* ofFirstName(std::uint32_t id, std::size_t length) const;
  bool wideSteps() const { return wide; }

 private:
  std::vector<LevenshteinPattern> firstNames;
  bool wide;
  LevenshteinPattern card;
  // The card name card holds, while held.
  std::string_view cardName;
  bool held = false;
};

class Verifier {
 public:
  // Verifies names against name within maxDistance edits, with the patterns
  // of shared.
  Verifier(Patterns& shared, std::string_view name, std::int64_t maxDistance);
  // Adds a name; once the group is full, returns the least position of
  // those in it that pass, or NO_NAME.
  std::uint32_t add(std::uint32_t id, std::string_view text);
  // The same for the names added since the last full group.
  std::uint32_t flush();

  // Verifies the names next(text) yields, in order, until one passes or
  // next returns NO_NAME, and returns the least position that passes, or
  // NO_NAME. One name at a time, past the walk's first name, the loop is
  // the plain loop's: the next name, its distance, nothing more.
  template <typename Next>
  std::uint32_t firstPassing(Next&& next);

 private:
  Patterns& patterns;
  std::string_view cardName;
  std::int64_t limit;
  LevenshteinPattern::Expect expect;
  std::size_t fullGroup;
  // The first name of a walk is verified alone: where it answers most card
  // names (lists of near duplicates), no group is paid for.
  std::size_t groupSize = 1;
  bool atWalkStart = true;
  std::size_t count = 0;
  std::array<std::uint32_t, LevenshteinPattern::LANES> ids{};
  std::array<std::string_view, LevenshteinPattern::LANES> texts{};
};

template <typename Next>
std::uint32_t Verifier::firstPassing(Next&& next) {
  std::string_view text;
  std::uint32_t id = NO_NAME;
  if (fullGroup == 1) {
    if ((id = next(text)) == NO_NAME) return NO_NAME;
    if (add(id, text) != NO_NAME) return id;
    const LevenshteinPattern& pattern = patterns.of(cardName);
    while ((id = next(text)) != NO_NAME) {
      if (pattern.boundedDistance(text, limit, expect) <= limit) return id;
    }
    return NO_NAME;
  }
  while ((id = next(text)) != NO_NAME) {
    const std::uint32_t passing = add(id, text);
    if (passing != NO_NAME) return passing;
  }
  return flush();
}

// Whether candidates come with their signatures tested against the card
// name's already, as the piece lookup's filter tests them.
enum class Signatures { UNTESTED, TESTED };

// The first name in file order among the ascending positions [first, last),
// at or after query.tried, within the query's limit; -1 when none is. Names
// the signature rules out are not verified; their signatures are not tested
// again where they were.
std::int64_t firstVerified(const Query& query, const ReferenceTables& tables, Patterns& patterns,
                           const std::uint32_t* first, const std::uint32_t* last, Signatures signatures);
