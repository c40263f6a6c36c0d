// Stable sorts of many items by a small key, with scratch space the caller
// keeps: a counting sort for the reference names by length and the pieces of
// a batch by the part they are answered in, and a radix sort for the pieces
// of a batch by bucket and the candidates by card name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "costModel.h"

// Stable sort of items[first, last) by key(item), a number below keys, in
// place, with spare as scratch space; starts[k] is then where the items of
// key k begin, counted from first, and starts[keys] where they all end.
template <typename Item, typename Key>
void countingSort(std::vector<Item>& items, std::size_t first, std::size_t last, std::size_t keys, Key key,
                  std::vector<Item>& spare, std::vector<std::size_t>& starts) {
  starts.assign(keys + 1, 0);
  for (std::size_t i = first; i < last; ++i) ++starts[key(items[i])];
  for (std::size_t k = 1; k <= keys; ++k) starts[k] += starts[k - 1];
  spare.resize(last - first);
  // Each key's end moves back over its items, last first, to its start.
  for (std::size_t i = last; i > first; --i) spare[--starts[key(items[i - 1])]] = items[i - 1];
  std::copy(spare.begin(), spare.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
}

// Stable sort of items by key(item), a number below keys, a digit of
// RADIX_DIGIT_BITS at a time, with spare and counts as scratch space the caller keeps:
// unlike countingSort, no counter per key is paid for on each call, which
// matters where keys are the index's buckets and the calls one per batch.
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
