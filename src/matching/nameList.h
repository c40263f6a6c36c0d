// A list of names held in one buffer: the bytes of all the names one after
// the other and where each begins. A name costs its bytes and 8 more, where a
// std::string each costs 32 and, beyond 15 bytes, an allocation of its own;
// and names read one after the other lie one after the other in memory.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class NameList {
 public:
  NameList() = default;
  explicit NameList(const std::vector<std::string>& names);

  // Room for names names of bytes bytes in all, so that appending them
  // allocates nothing more.
  void reserve(std::size_t names, std::size_t bytes);
  void push_back(std::string_view name);

  std::size_t size() const { return start.size() - 1; }
  bool empty() const { return size() == 0; }
  // Bytes of all the names.
  std::size_t byteCount() const { return bytes.size(); }
  // Name i; the view is valid until the list is changed or destroyed.
  std::string_view operator[](std::size_t i) const {
    return std::string_view(bytes.data() + start[i], start[i + 1] - start[i]);
  }

  // Asks the processor to fetch where name i starts and ends.
  void prefetchStart(std::size_t i) const { __builtin_prefetch(start.data() + i); }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    Iterator(const NameList& names, std::size_t position) : list(&names), at(position) {}
    std::string_view operator*() const { return (*list)[at]; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at == other.at; }
    bool operator!=(const Iterator& other) const { return at != other.at; }

   private:
    const NameList* list;
    std::size_t at;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  std::string bytes;
  std::vector<std::size_t> start{0};
};
