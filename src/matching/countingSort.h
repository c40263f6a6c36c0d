// Stable counting sort, for sorting many items by a small key: the reference
// names by length, the pieces of a batch by bucket, the candidates by card name.
#pragma once

#include <cstddef>
#include <vector>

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
