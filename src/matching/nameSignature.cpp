#include "nameSignature.h"

#include <array>

namespace {

// Lower-case letters, the bulk of most names, get a class each and the space
// another; upper-case letters share the remaining five, apart from their
// lower-case forms so that a case change is seen. Other bytes are spread over
// all classes.
std::array<std::uint32_t, 256> makeClassBits() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) classes[c] = static_cast<std::uint8_t>((c * 7 + (c >> 5)) % 32);
  for (unsigned c = 'a'; c <= 'z'; ++c) classes[c] = static_cast<std::uint8_t>(c - 'a');
  classes[' '] = 26;
  for (unsigned c = 'A'; c <= 'Z'; ++c) classes[c] = static_cast<std::uint8_t>(27 + (c - 'A') % 5);
  std::array<std::uint32_t, 256> bits{};
  for (unsigned c = 0; c < 256; ++c) bits[c] = std::uint32_t{1} << classes[c];
  return bits;
}

const std::array<std::uint32_t, 256> CLASS_BITS = makeClassBits();

}  // namespace

// The classes seen once in the low half, those seen twice in the high half.
std::uint64_t nameSignature(std::string_view name) {
  std::uint32_t once = 0;
  std::uint32_t twice = 0;
  for (char ch : name) {
    const std::uint32_t bit = CLASS_BITS[static_cast<unsigned char>(ch)];
    twice |= once & bit;
    once |= bit;
  }
  return std::uint64_t{twice} << 32 | once;
}
