// Entry point: repairs the cards of "scrambled.txt" in the current directory
// against the names of "reference.txt". Command-line arguments are ignored.
#include <csignal>
#include <cstdio>
#include <new>

#include "restoreCards.h"

int main() {
  // A reader that goes away (`restore-cards | head -1`) must not kill the run
  // before the files are written: the write then fails with EPIPE and is
  // reported like any other failed write.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    restoreCards restorer("scrambled.txt", "reference.txt");
    return restorer.restore() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    std::fputs("restore-cards: out of memory\n", stderr);
    return 1;
  }
}
