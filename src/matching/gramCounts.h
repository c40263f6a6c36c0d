// The positional 3-gram count filter of Ukkonen, "Approximate string-matching
// with q-grams and maximal matches" (Theor. Comp. Sci. 92, 1992), counted
// through an inverted index as in the merge of Li, Lu and Lu (ICDE 2008). An
// edit destroys at most 3 of a name's 3-grams and shifts the others by at most
// one byte, so two names of n and m bytes within k edits share, one to one, at
// least max(n, m) - 2 - 3k grams whose positions differ by at most k. This is
// what still prunes where every short piece of a name is common (long names,
// high error rates), and the pigeonhole pieces of referenceIndex.h find most of
// the list.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "costModel.h"
#include "nameList.h"

class GramCounts {
 public:
  // Longest name whose grams are indexed, and longest card name counted.
  static constexpr std::size_t MAX_NAME_LENGTH = 65535;

  // Indexes the 3-grams of every name of 3 to MAX_NAME_LENGTH bytes. Fewer
  // than 2^32 names and grams.
  explicit GramCounts(const NameList& names);

  // How many grams such an index holds (what building it costs) and over
  // how many names.
  struct Size {
    std::uint64_t grams = 0;
    std::uint64_t names = 0;
  };
  static Size sizeOf(const NameList& names);
  // Grams per indexed name, at least 1: over how many positions a name's
  // postings spread.
  static double meanGrams(const Size& size);

  // Smallest number of grams shared by a name of at least cardLength bytes
  // within limit edits of a card name of cardLength bytes; 0 or less when
  // the count rules nothing out.
  static std::int64_t leastShared(std::size_t cardLength, std::int64_t limit) {
    return static_cast<std::int64_t>(cardLength) - 2 - 3 * limit;
  }

  // How many grams of a card name candidates() counts: all but the s of the
  // longest posting lists (see candidates). leastShared(cardLength, limit)
  // >= 1.
  static std::size_t countedGrams(std::size_t cardLength, std::int64_t limit) {
    return cardLength - 2 -
           static_cast<std::size_t>(leastShared(cardLength, limit) - 1) * costModel::COUNTS_SKIPPED_EIGHTHS / 8;
  }

  // The postings of the grams candidates() counts for this card name, all
  // positions (pricing.h tells how many of them it reads).
  std::uint64_t countedPostings(std::string_view cardName, std::int64_t limit);

  // Counts, for every indexed name, the grams of cardName that it holds at
  // a shift from their own position that an alignment within limit edits
  // allows at its length (at least the one-to-one count above), leaving out
  // the s grams of cardName with the longest posting lists,
  // s = (leastShared(cardName.size(), limit) - 1) * COUNTS_SKIPPED_EIGHTHS / 8
  // (costModel.h), and returns in
  // ascending order the names of a length within limit whose count reaches
  // max(cardName.size(), their length) - 2 - 3 * limit - s: every name
  // within limit edits is among them. cardName has at most MAX_NAME_LENGTH
  // bytes and leastShared(cardName.size(), limit) >= 1.
  // Reuses internal scratch space, so one index serves one search at a time.
  const std::vector<std::uint32_t>& candidates(std::string_view cardName, std::int64_t limit);

 private:
  // The name lengths, shortest and longest, a gram of the card name (n
  // bytes, limit k) may count for when the name holds it shift bytes before
  // the card name's own position (after it when shift < 0).
  struct LengthRange {
    std::int64_t shortest;
    std::int64_t longest;
  };
  static LengthRange lengthsAt(std::size_t n, std::size_t k, std::int64_t shift);
  // How far before (back) and after (ahead) its own position a gram of the
  // card name is looked for: the shifts for which lengthsAt holds the length
  // of some indexed name.
  struct Reach {
    std::size_t back;
    std::size_t ahead;
  };
  Reach reachOf(std::size_t n, std::size_t k) const;
  std::size_t bucketOf(const char* gram) const;
  std::uint64_t bucketPostings(const char* gram) const;
  std::size_t chooseGrams(std::string_view cardName, std::int64_t limit);
  std::uint64_t chosenPostings() const;

  const NameList& names;
  int bucketBits;
  double gramsPerName;
  // Postings are grouped by bucket, then by position; the groups of bucket b
  // are groupPosition/groupStart[bucketGroups[b] .. bucketGroups[b + 1]),
  // group g holding the names postingNames[groupStart[g] .. groupStart[g + 1]).
  std::vector<std::uint32_t> bucketGroups;
  std::vector<std::uint16_t> groupPosition;
  std::vector<std::uint32_t> groupStart;
  std::vector<std::uint32_t> postingNames;
  // The length of every indexed name, and the shortest and longest of them.
  std::vector<std::uint16_t> nameLength;
  std::size_t shortestName = 0;
  std::size_t longestName = 0;

  // Both fit 16 bits as card names have at most MAX_NAME_LENGTH bytes; kept
  // small so the counts of a long list stay in cache.
  struct Count {
    std::uint16_t shared;
    std::uint16_t lastGram;  // 1 + the position of the last gram counted, 0 for none
  };
  std::vector<Count> counts;
  std::vector<std::uint32_t> reached;
  std::vector<std::uint32_t> touched;
  // The grams of the card name that are counted.
  struct Gram {
    std::uint64_t postings;
    std::size_t position;
  };
  std::vector<Gram> chosen;
};
