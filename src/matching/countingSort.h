// Stable sorts of many items by a small key: a counting sort for the
// reference names by length, and a radix sort with scratch space the caller
// keeps for the pieces of a batch by bucket and the candidates by card name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "costModel.h"

// items sorted by key(item), a number below keys, items of equal key keeping
// their order.
template <typename Item, typename Key>
std::vector<Item> countingSort(const std::vector<Item>& items, std::size_t keys, Key key) {
  std::vector<std::size_t> next(keys + 1, 0);
  for (const Item& item : items) ++next[key(item) + 1];
  for (std::size_t k = 1; k <= keys; ++k) next[k] += next[k - 1];
  std::vector<Item> sorted(items.size());
  for (const Item& item : items) sorted[next[key(item)]++] = item;
  return sorted;
}

// Stable sort of items by key(item), a number below keys, a digit of
// RADIX_DIGIT_BITS at a time, with spare and counts as scratch space the caller keeps:
// unlike countingSort, neither a counter per key nor a new buffer is paid
// for on each call, which matters where keys are the index's buckets and
// the calls one per batch.
template <typename Item, typename Key>
void radixSortByKey(std::vector<Item>& items, std::size_t keys, Key key, std::vector<Item>& spare,
                    std::vector<std::size_t>& counts) {
  const int DIGIT_BITS = costModel::RADIX_DIGIT_BITS;
  const std::size_t largest = keys > 0 ? keys - 1 : 0;
  spare.resize(items.size());
  for (int shift = 0; shift == 0 || (largest >> shift) != 0; shift += DIGIT_BITS) {
    const std::size_t digits = std::min<std::size_t>(std::size_t{1} << DIGIT_BITS, (largest >> shift) + 1);
    const std::size_t mask = (std::size_t{1} << DIGIT_BITS) - 1;
    counts.assign(digits + 1, 0);
    for (const Item& item : items) ++counts[((key(item) >> shift) & mask) + 1];
    for (std::size_t d = 1; d <= digits; ++d) counts[d] += counts[d - 1];
    for (const Item& item : items) spare[counts[(key(item) >> shift) & mask]++] = item;
    items.swap(spare);
  }
}
