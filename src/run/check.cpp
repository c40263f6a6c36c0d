/*
 * Reports a failed check and exits; std::exit skips the destructors of live local objects.
 */
#include "check.h"

#include <cstdio>
#include <cstdlib>

void failedCheck(const std::string& what, const char* condition) {
  std::fprintf(stderr, "restore-cards: %s (check failed: %s)\n", what.c_str(), condition);
  std::exit(1);
}
