// Two small predicates used by the restorer's checks.
#pragma once

#include <string>
#include <string_view>

// True when the last bytes of str equal suffix, compared bytewise and
// case-sensitively; false when str is shorter than suffix.
bool endsWith(const std::string& str, const std::string& suffix);

// True when a file read whole gave no bytes: an empty file, and also one that
// could not be opened or failed to read before its first byte.
bool isEmpty(std::string_view fileBytes);
