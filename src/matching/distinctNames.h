// Numbers the distinct names of a list in order of first appearance, so that
// each name is matched once however often it recurs. An open-addressing
// table of hashes: no allocation per name, unlike a node-based map.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class DistinctNames {
 public:
  // The number of name (0, 1, 2, ... in order of first appearance) and
  // whether name is new. Keeps the view, so the bytes it points to must
  // outlive the table unchanged.
  std::pair<std::size_t, bool> insert(std::string_view name);

  std::size_t size() const { return names.size(); }
  // Room for count names at once, of which only the pages written are
  // taken, instead of copies as the list of names doubles.
  void reserve(std::size_t count) { names.reserve(count); }

 private:
  // 8 bytes, as the table holds two to four slots per distinct name and
  // millions of cards may be distinct: 32 bits of the hash, which also pick
  // the slot, and the number. Numbers from EMPTY on are never stored, so
  // names beyond them all count as new: still right, only matched again.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t number;  // EMPTY when free
  };
  static constexpr std::uint32_t EMPTY = ~std::uint32_t{0};

  void grow();

  std::vector<Slot> slots;
  std::vector<std::string_view> names;
};
