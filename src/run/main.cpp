// Entry point: repairs the cards of "scrambled.txt" in the current directory
// against the names of "reference.txt". Command-line arguments are ignored.
#include <csignal>
#include <cstdio>
#include <new>

#include "files/pendingFiles.h"
#include "restoreCards.h"

int main() {
  // A reader that goes away (`restore-cards | head -1`) must not kill the run
  // before the files are written: the write then fails with EPIPE and is
  // reported like any other failed write.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file larger than the process may write (ulimit -f) is a write
  // that fails with "File too large", not a kill that leaves the temporary
  // file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // An interrupted run leaves every output as it was and no temporary file.
  removePendingFilesOnSignals();
  try {
    restoreCards restorer("scrambled.txt", "reference.txt");
    return restorer.restore() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    std::fputs("restore-cards: out of memory\n", stderr);
    return 1;
  }
}
