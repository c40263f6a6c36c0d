// Two small predicates used by the restorer's checks.
#pragma once

#include <fstream>
#include <string>

// True when the last bytes of str equal suffix, compared bytewise and
// case-sensitively; false when str is shorter than suffix.
bool endsWith(const std::string& str, const std::string& suffix);

// True when the next byte of pFile, looked at without consuming it, is end of
// file: an empty file, and also a stream that failed to open or to read.
bool isEmpty(std::ifstream& pFile);
