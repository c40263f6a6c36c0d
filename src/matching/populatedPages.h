// Large buffers whose pages the kernel maps all at once. A fresh page of
// memory is otherwise mapped on its first write, one fault of the processor
// each: of the 16,500 faults of a run against a 348,000-word list, the piece
// index's postings took 9,500. Asking the kernel to map a buffer's pages
// before they are written (MADV_POPULATE_WRITE, Linux 5.14 on) does the same
// work in one call. Where the kernel does not know the request, the pages
// fault in as before.
// Pure: no I/O, no printing.
#pragma once

#include <cstddef>
#include <vector>

// Buffers smaller than this are not worth the call.
inline constexpr std::size_t POPULATED_BYTES = std::size_t{1} << 20;

// Asks the kernel to map now the pages that lie within [data, data + bytes).
void populatePages(void* data, std::size_t bytes);

// Sets v to n value-initialised elements, the pages of the storage it
// allocates for them mapped at once where they are at least POPULATED_BYTES.
template <typename T>
void resizePopulated(std::vector<T>& v, std::size_t n) {
  if (n * sizeof(T) >= POPULATED_BYTES && v.capacity() < n) {
    v.reserve(n);
    populatePages(v.data(), n * sizeof(T));
  }
  v.resize(n);
}
