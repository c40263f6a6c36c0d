// A 64-bit summary of a name for rejecting far pairs before any distance is
// computed: the bytes fall into byte classes, and each class has a few bits
// that count its bytes in the name, one bit set per byte up to the class's
// last bit. One edit changes these bits by at most 2 in total, counting a
// change of length as 1 more, so the number of differing bits plus the length
// difference, halved, is a lower bound on the distance; it costs a handful of
// word operations.
//
// General text has 32 classes of 2 bits: whether a name has at least one and
// at least two bytes of the class. A list of names over a few bytes gives
// each of them a class of its own and more bits to count with (4 bytes: 16
// bits each), since there every name has two of every byte and only the
// counts tell names apart.
// Pure: no I/O, no printing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class SignatureCode {
 public:
  // The code of general text.
  SignatureCode();
  // The code for names made of the bytes present[b] marks: that of general
  // text unless they are at most SIGNATURE_OWN_CLASSES (costModel.h).
  explicit SignatureCode(const std::array<bool, 256>& present);

  std::uint64_t signature(std::string_view name) const {
    std::uint64_t bits = 0;
    for (const char ch : name) {
      // The class's next bit: its set bits, all at the bottom of its field,
      // shifted up by one, and its lowest, kept within the field.
      const std::uint64_t field = fields[static_cast<unsigned char>(ch)];
      bits |= ((bits & field) << 1 | (field & (0 - field))) & field;
    }
    return bits;
  }

 private:
  // The bits of each byte's class.
  std::array<std::uint64_t, 256> fields{};
};

// The signature of general text.
std::uint64_t nameSignature(std::string_view name);

// Number of bits in which two signatures differ.
inline unsigned signatureDifference(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a ^ b;
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// True when names of these signatures (of one code) and lengths (bytes) are
// provably more than limit edits apart.
inline bool provablyFartherThan(std::uint64_t signatureA, std::size_t lengthA, std::uint64_t signatureB,
                                std::size_t lengthB, std::int64_t limit) {
  const std::uint64_t gap = lengthA > lengthB ? lengthA - lengthB : lengthB - lengthA;
  return signatureDifference(signatureA, signatureB) + gap > static_cast<std::uint64_t>(2 * limit);
}
