#include "cardLines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Bytes of a field looked at eight a step before memchr takes over.
constexpr std::ptrdiff_t SHORT_FIELD = 32;

// The first byte at or after at, before end, that ends a field: a "|" or a
// zero byte; end if there is none. A card line's fields are a few bytes
// long, and a call of memchr a field, and one more for the zero byte, costs
// more than looking at eight bytes a step, where the byte order allows; past
// SHORT_FIELD bytes memchr's wider steps pay for their calls.
const char* fieldEnd(const char* at, const char* end) {
  const char* const shortEnd = end - at > SHORT_FIELD ? at + SHORT_FIELD : end;
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGHS = 0x8080808080808080u;
    constexpr std::uint64_t BARS = ONES * static_cast<unsigned char>('|');
    while (shortEnd - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      const std::uint64_t bars = word ^ BARS;
      // The high bit of a byte is set where the byte is zero; a false one
      // appears only above a true one, so the lowest set bit is exact.
      const std::uint64_t ends = (((word - ONES) & ~word) | ((bars - ONES) & ~bars)) & HIGHS;
      if (ends != 0) return at + (__builtin_ctzll(ends) >> 3);
      at += 8;
    }
  }
  while (at < shortEnd && *at != '|' && *at != '\0') ++at;
  if (at < shortEnd || at == end) return at;
  const void* const bar = std::memchr(at, '|', static_cast<std::size_t>(end - at));
  const char* const barOrEnd = bar == nullptr ? end : static_cast<const char*>(bar);
  const void* const zero = std::memchr(at, '\0', static_cast<std::size_t>(barOrEnd - at));
  return zero == nullptr ? barOrEnd : static_cast<const char*>(zero);
}

}  // namespace

std::size_t countLines(std::string_view text) {
  std::size_t lines = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    ++lines;
    if (newline == nullptr) break;
    at = static_cast<const char*>(newline) + 1;
  }
  return lines;
}

CardFields splitCardLine(std::string_view line) {
  CardFields fields;
  const char* at = line.data();
  const char* const end = at + line.size();
  for (std::size_t found = 0; found < fields.size();) {
    while (at < end && *at == '|') ++at;
    if (at == end || *at == '\0') break;
    const char* const stop = fieldEnd(at, end);
    fields[found++] = std::string_view(at, static_cast<std::size_t>(stop - at));
    at = stop;
  }
  return fields;
}

std::string_view cardName(std::string_view line) {
  const char* at = line.data();
  const char* const end = at + line.size();
  while (at < end && *at == '|') ++at;
  return std::string_view(at, static_cast<std::size_t>(fieldEnd(at, end) - at));
}

bool isWrittenBackAsIs(std::string_view line, const CardFields& fields) {
  if (fields[0].empty() || fields[0].data() != line.data()) return false;
  for (std::size_t f = 1; f < fields.size(); ++f) {
    // Empty first: where the field before ends the line, one byte past its
    // end may lie beyond the line's buffer, where no pointer may be formed.
    if (fields[f].empty() || fields[f].data() != fields[f - 1].data() + fields[f - 1].size() + 1) return false;
  }
  return fields.back().data() + fields.back().size() == line.data() + line.size();
}

Cards parseCardLine(std::string_view line) {
  const CardFields fields = splitCardLine(line);
  return Cards(fields[0], fields[1], fields[2], fields[3], fields[4]);
}
