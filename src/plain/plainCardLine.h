// The plain definition of how a card line splits into its fields, that the
// line splitter (lists/cardLines.h) is checked against by the tests and the
// fuzzers: the line is cut at its first zero byte, its fields are the
// maximal runs of bytes other than "|", and the first five count (missing
// ones are empty). One byte at a time, on purpose; the tool never calls it.
#pragma once

#include <array>
#include <string>
#include <string_view>

std::array<std::string, 5> splitCardLinePlainly(std::string_view line);
