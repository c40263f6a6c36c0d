// The Levenshtein distance computed the plain way, over the whole matrix, as
// the yardstick the fuzz targets hold the tool's fast code against. Kept
// deliberately naive: no bound, no band, no early exit, no row reuse.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Unit-cost insertions, deletions and substitutions over bytes.
inline std::int64_t plainLevenshteinDistance(std::string_view a, std::string_view b) {
  const std::size_t rows = a.size() + 1, columns = b.size() + 1;
  std::vector<std::int64_t> matrix(rows * columns);
  auto at = [&](std::size_t i, std::size_t j) -> std::int64_t& { return matrix[i * columns + j]; };
  for (std::size_t i = 0; i < rows; ++i) at(i, 0) = static_cast<std::int64_t>(i);
  for (std::size_t j = 0; j < columns; ++j) at(0, j) = static_cast<std::int64_t>(j);
  for (std::size_t i = 1; i < rows; ++i) {
    for (std::size_t j = 1; j < columns; ++j) {
      const std::int64_t substitution = at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1);
      at(i, j) = std::min({substitution, at(i - 1, j) + 1, at(i, j - 1) + 1});
    }
  }
  return at(rows - 1, columns - 1);
}
