// Folds fuzzer bytes onto a few letters. Random bytes rarely agree, so over
// all 256 values nearly every pair of texts is at distance max(length); over
// two or three letters matches, near misses and ties at the limit are common.
#pragma once

#include <string>

// letters 0 keeps the bytes as they are; otherwise each byte becomes one of
// the first `letters` lower-case letters.
inline void squeezeAlphabet(std::string& text, unsigned letters) {
  if (letters == 0) return;
  for (char& c : text) c = static_cast<char>('a' + static_cast<unsigned char>(c) % letters);
}
