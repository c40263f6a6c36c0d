// The tables of the whole reference list that every lookup reads: each name's
// signature and length, the names ordered by length, and the figures the
// planner prices the indexes' builds with. Built once, for the first card name
// the first names leave open, then read only.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "nameList.h"
#include "nameSignature.h"

class ReferenceTables {
 public:
  // Lengths are kept in 32 bits, this one standing for all longer ones.
  static constexpr std::size_t LONG_NAME = std::numeric_limits<std::uint32_t>::max();

  // Keeps a reference to names, which must outlive the tables unchanged;
  // fewer than 2^32 names.
  ReferenceTables(const NameList& names, float tolerance);

  const NameList& names() const { return referenceNames; }
  std::size_t size() const { return referenceNames.size(); }
  // names()[id], from the list's one buffer.
  std::string_view nameOf(std::uint32_t id) const { return referenceNames[id]; }
  std::uint64_t signature(std::uint32_t id) const { return signatures[id]; }
  // The signature of a card name, in the code of the list's (one fitted to
  // the bytes the names use).
  std::uint64_t signatureOf(std::string_view name) const { return code.signature(name); }
  // Asks the processor to fetch what verifying name id reads: its signature
  // and where it starts, then its bytes.
  void prefetchRecord(std::uint32_t id) const {
    __builtin_prefetch(signatures.data() + id);
    referenceNames.prefetchStart(id);
  }
  void prefetchBytes(std::uint32_t id) const { __builtin_prefetch(referenceNames[id].data()); }
  const std::vector<std::uint64_t>& allSignatures() const { return signatures; }
  // min(names()[id].size(), LONG_NAME).
  std::uint32_t lengthOf(std::uint32_t id) const { return lengths[id]; }

  // Positions of the names ordered by length, then by position; the names
  // of length distinctLengths()[i] are byLength()[lengthStart()[i] ..
  // lengthStart()[i + 1]).
  const std::vector<std::uint32_t>& byLength() const { return namesByLength; }
  const std::vector<std::size_t>& distinctLengths() const { return lengthsPresent; }
  const std::vector<std::size_t>& lengthStart() const { return lengthStarts; }

  // The distinct lengths within k of n: lengthsPresent[first .. first + count),
  // holding window names in all.
  struct Reach {
    std::size_t first;
    std::size_t count;
    std::size_t window;
  };
  Reach inReach(std::size_t n, std::size_t k) const;

  // Card names of up to this many bytes take 2-byte pieces from names of up
  // to this many bytes, as 3-byte ones would not give them limit + 1 pieces.
  std::size_t bigramNameLength() const { return bigramLength; }
  // Grams per name of the gram counts (GramCounts::meanGrams).
  double meanGrams() const { return gramsPerName; }
  // Bytes of all names, postings of the piece index and grams of the gram
  // counts: what the planner prices their builds by.
  std::uint64_t totalBytes() const { return bytes; }
  // What the names take in memory: their bytes and a record each.
  std::uint64_t heldBytes() const { return bytes + referenceNames.size() * sizeof(std::size_t); }
  std::uint64_t postingCount() const { return postings; }
  std::uint64_t gramCount() const { return grams; }
  // The grams of the gram counts over the 3-byte grams that the bytes the
  // names use can make: how many names a gram is in, on the mean. Near 0
  // for names of many bytes; in the thousands for names of a few letters,
  // where every gram is in a good share of the names.
  std::uint64_t gramsPerPossibleGram() const { return gramsPerGram; }

 private:
  const NameList& referenceNames;
  SignatureCode code;
  std::vector<std::uint64_t> signatures;
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint32_t> namesByLength;
  std::vector<std::size_t> lengthsPresent;
  std::vector<std::size_t> lengthStarts;
  std::size_t bigramLength = 0;
  double gramsPerName = 1.0;
  std::uint64_t bytes = 0;
  std::uint64_t postings = 0;
  std::uint64_t grams = 0;
  std::uint64_t gramsPerGram = 0;
};
