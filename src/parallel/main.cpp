// Entry point of restore-cards-parallel: the tool's job on "scrambled.txt"
// and "reference.txt" in the current directory, cut into chunks of lines run
// by GNU parallel, with the outputs one run of the tool would give.
#include <csignal>
#include <cstdio>
#include <new>

#include "parallel/chunkedRun.h"
#include "parallel/options.h"
#include "parallel/stopSignals.h"

int main(int argc, char** argv) {
  ParallelOptions options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "restore-cards-parallel: %s\n%s", error.c_str(), USAGE);
    return 2;
  }
  if (options.help) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  // As in the tool: a reader that goes away or a file size limit makes a
  // write fail with a reason instead of killing the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  catchStopSignals();
  try {
    return runChunked(options);
  } catch (const std::bad_alloc&) {
    std::fputs("restore-cards: out of memory\n", stderr);
    return 1;
  }
}
