// The one fatal path of the tool. CHECK_OR_EXIT stays active in every build
// type (unlike assert, which NDEBUG removes) and prints the condition as
// written, so the message can never drift from the code.
#pragma once

#include <string>

// Writes "restore-cards: <what> (check failed: <condition>)" to standard error
// and exits with status 1.
[[noreturn]] void failedCheck(const std::string& what, const char* condition);

#define CHECK_OR_EXIT(cond, what) \
  do {                            \
    if (!(cond)) failedCheck((what), #cond); \
  } while (false)
