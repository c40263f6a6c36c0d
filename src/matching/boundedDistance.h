// Bounded Levenshtein distance by bit-parallel kernels: the exact distance of
// two byte strings when it is at most a bound, and bound + 1 otherwise, so a
// caller that only asks "within k?" never pays for the full matrix. A
// pattern of up to 64 bytes takes one machine word per text byte. A longer
// one first loses the prefix and suffix it shares with the text; then what
// is left of it takes one word per text byte where it is at most 64 bytes or
// its band of diagonals fits in a word, else a band of 64-row blocks around
// the diagonal, in memory linear in the lengths; four texts at once take four lanes of one
// vector value (wideDistances.h), on any target, 256-bit registers where an
// x86-64 processor has AVX2. Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "blockMasks.h"

// Levenshtein distance of a and b (bytes, unit costs) when it is at most
// bound, otherwise bound + 1. A negative bound gives bound + 1.
std::int64_t boundedLevenshteinDistance(std::string_view a, std::string_view b, std::int64_t bound);

// A pattern prepared once for bounded distances to many texts: the per-byte
// match masks are built when the pattern is assigned, not per text.
class LevenshteinPattern {
 public:
  // Patterns of up to this many bytes take one machine word per text byte;
  // callers price and group their distances by it.
  static constexpr std::size_t ONE_WORD = 64;

  LevenshteinPattern() = default;
  explicit LevenshteinPattern(std::string_view pattern) { assign(pattern); }
  // A temporary string would be gone before the first distance (see assign).
  explicit LevenshteinPattern(std::string&&) = delete;

  // Prepares for a new pattern, reusing the storage of the previous one. A
  // pattern of more than 64 bytes is read again by every distance, for the
  // bytes it shares with a text and its byte counts, where the caller keeps
  // it (a copy would hold a long name twice): its bytes must stay as they
  // are until the next assign.
  void assign(std::string_view pattern);
  void assign(std::string&&) = delete;

  std::size_t size() const { return length; }

  // How a pattern of more than 64 bytes is worked against a text: a band
  // narrower than the bound first, widened while it is not enough, which
  // settles close pairs cheaply; or, for callers whose texts are mostly
  // beyond the bound (a first-fit walk), the band of the bound at once, which
  // spares such texts the narrower tries.
  enum class Expect { CLOSE, FAR };

  // Distance between the pattern and text when it is at most bound,
  // otherwise bound + 1; same contract as boundedLevenshteinDistance.
  std::int64_t boundedDistance(std::string_view text, std::int64_t bound, Expect expect = Expect::CLOSE) const;

  // boundedDistance(texts[l], bound) for each l, four texts at once (WIDE):
  // up to about twice as fast as one text at a time for patterns of up to 64
  // bytes, more for longer ones; those take the full band of the bound, as
  // Expect::FAR does, and suit texts that are mostly beyond it. WIDE takes
  // the widest lanes the processor has; WIDE_BASELINE the target's baseline
  // lanes even where wider ones exist, and ONE_BY_ONE one text at a time,
  // both for tests and measurements.
  static constexpr std::size_t LANES = 4;
  enum class Steps { WIDE, WIDE_BASELINE, ONE_BY_ONE };
  void boundedDistances(const std::array<std::string_view, LANES>& texts, std::int64_t bound,
                        std::array<std::int64_t, LANES>& distances, Steps steps = Steps::WIDE) const;
  // Whether this build has the wide steps (on by default; a build may leave
  // them out, for measuring one text at a time); without them every Steps
  // takes one text at a time.
  static bool wideStepsSupported();

 private:
  // The text with the prefix and the suffix it shares with the pattern
  // stripped, the prefix's length, and what is left of the pattern.
  struct Stripped {
    std::string_view text;
    std::int64_t prefix;
    std::int64_t rows;
  };
  Stripped stripped(std::string_view text) const;
  // What is left of a pattern of more than 64 bytes, where the band of the
  // bound fits in one word (bandFitsOneWord).
  std::int64_t narrowBandDistance(const Stripped& rest, std::int64_t bound) const;
  BlockMasks masks() const { return {blockMasks.data(), slotOf.data(), static_cast<std::int64_t>(blocks),
                                     static_cast<std::int64_t>(blocks) + 2}; }
  // Patterns of more than 64 bytes: a lower bound on the distance to text
  // from the byte counts and the length gap; the text's counts go to
  // countsOut unless it is null.
  std::int64_t countsLowerBound(std::string_view text, std::int64_t gap,
                                std::array<std::uint64_t, 256>* countsOut = nullptr) const;
  std::int64_t blockBandDistance(std::string_view text, std::int64_t bound,
                                 const std::array<std::uint64_t, 256>& textCounts) const;
  void fourAtOnceLong(const std::array<std::string_view, LANES>& texts, std::int64_t bound,
                      std::array<std::int64_t, LANES>& distances, Steps steps) const;

  std::size_t length = 0;
  std::size_t blocks = 0;
  // Patterns up to 64 bytes: bit i of wordMasks[c] is set where pattern[i] == c.
  std::array<std::uint64_t, 256> wordMasks{};
  // Longer patterns: the masks of byte c, in the layout of BlockMasks, in
  // slot slotOf[c]; slot 0 is all zero, for bytes the pattern lacks, so only
  // bytes that occur cost memory.
  std::array<std::uint16_t, 256> slotOf{};
  std::vector<std::uint64_t> blockMasks;
  // The distinct bytes of the current pattern, to clear them on reassignment.
  std::vector<unsigned char> usedBytes;
  // Longer patterns: the bytes themselves (the caller's), and how often each
  // occurs, for lower bounds from byte counts that spare all or part of the
  // band.
  std::string_view bytes;
  std::array<std::uint64_t, 256> byteCounts{};
};
