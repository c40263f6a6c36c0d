// Entry point: repairs the cards of "scrambled.txt" in the current directory
// against the names of "reference.txt". Command-line arguments are ignored.
#include <cstdio>
#include <new>

#include "restoreCards.h"

int main() {
  try {
    restoreCards restorer("scrambled.txt", "reference.txt");
    return restorer.restore() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    std::fputs("restore-cards: out of memory\n", stderr);
    return 1;
  }
}
