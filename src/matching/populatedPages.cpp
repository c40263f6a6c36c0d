/*
 * Rounds a buffer inward to whole pages and requests their mapping in one call.
 */
#include "populatedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void populatePages(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // madvise takes whole pages: those that lie inside the buffer.
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
  // With 4096-byte pages, start 5000 and 10000 bytes give 8192 to 12288.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  // With no whole page inside, the unsigned end - first could wrap.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}
