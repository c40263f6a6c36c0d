#include "nameSignature.h"

#include <array>

namespace {

// Lower-case letters, the bulk of most names, get a class each and the space
// another; upper-case letters share the remaining five, apart from their
// lower-case forms so that a case change is seen. Other bytes are spread over
// all classes.
std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned c = 0; c < 256; ++c) classes[c] = static_cast<std::uint8_t>((c * 7 + (c >> 5)) % 32);
  for (unsigned c = 'a'; c <= 'z'; ++c) classes[c] = static_cast<std::uint8_t>(c - 'a');
  classes[' '] = 26;
  for (unsigned c = 'A'; c <= 'Z'; ++c) classes[c] = static_cast<std::uint8_t>(27 + (c - 'A') % 5);
  return classes;
}

const std::array<std::uint8_t, 256> CLASSES = makeClasses();

}  // namespace

std::uint64_t nameSignature(std::string_view name) {
  std::uint64_t signature = 0;
  for (char ch : name) {
    const std::uint64_t once = std::uint64_t{1} << (2u * CLASSES[static_cast<unsigned char>(ch)]);
    // A second byte of the class sets the upper bit of its pair.
    signature |= ((signature & once) << 1) | once;
  }
  return signature;
}
