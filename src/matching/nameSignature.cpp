#include "nameSignature.h"

#include "costModel.h"

namespace {

// The bits of class c of a code of bitsPerClass (at most 32) bits per class.
std::uint64_t field(unsigned c, unsigned bitsPerClass) {
  return ((std::uint64_t{1} << bitsPerClass) - 1) << (c * bitsPerClass);
}

}  // namespace

// Lower-case letters, the bulk of most names, get a class each and the space
// another; upper-case letters share the remaining five, apart from their
// lower-case forms so that a case change is seen. Other bytes are spread over
// all classes.
SignatureCode::SignatureCode() {
  for (unsigned c = 0; c < 256; ++c) {
    unsigned byteClass = (c * 7 + (c >> 5)) % 32;
    if (c >= 'a' && c <= 'z') byteClass = c - 'a';
    if (c == ' ') byteClass = 26;
    if (c >= 'A' && c <= 'Z') byteClass = 27 + (c - 'A') % 5;
    fields[c] = field(byteClass, 2);
  }
}

// The fewest classes, a power of two, that give every present byte one of its
// own; bytes not present share the spare class where there is one, and are
// spread over all otherwise (a card name may hold them).
SignatureCode::SignatureCode(const std::array<bool, 256>& present) : SignatureCode() {
  unsigned count = 0;
  for (const bool p : present) count += p;
  if (count > costModel::SIGNATURE_OWN_CLASSES) return;
  unsigned classes = 2;
  while (classes < count) classes *= 2;
  const unsigned bitsPerClass = 64 / classes;
  unsigned next = 0;
  for (unsigned c = 0; c < 256; ++c) {
    if (present[c]) fields[c] = field(next++, bitsPerClass);
  }
  for (unsigned c = 0; c < 256; ++c) {
    if (!present[c]) fields[c] = field(next < classes ? classes - 1 : c % classes, bitsPerClass);
  }
}

std::uint64_t nameSignature(std::string_view name) {
  static const SignatureCode general;
  return general.signature(name);
}
