// Exact Levenshtein distance (bytes, unit costs) from one name of at most 64
// bytes to many others, used by the generator to certify that a name of the
// misses workload is beyond its limit from every reference name. Bit-parallel,
// by the tool's own step (src/matching/bitParallelStep.h): one 64-bit word
// holds a column of the matrix as vertical deltas VP/VN.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class ShortPattern {
 public:
  // pattern must hold at most 64 bytes.
  explicit ShortPattern(std::string_view pattern);

  // Levenshtein distance between the pattern and text.
  int distanceTo(std::string_view text) const;

 private:
  std::array<std::uint64_t, 256> peq{};  // bit i set where pattern[i] is the byte
  int length;
};
