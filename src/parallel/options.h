// The command line of restore-cards-parallel: how many workers, how many
// lines a chunk holds, and GNU parallel's own host options, each checked
// here so that only well-formed values reach parallel, as separate arguments.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ParallelOptions {
  std::size_t workers = 0;     // -j N; 0: every local core, or parallel's choice per host
  std::size_t chunkLines = 0;  // --chunk-lines N; 0: sized from the file and the workers
  // "--sshlogin=X" and "--sshloginfile=F" as given, in order, a file name
  // made absolute against the working directory.
  std::vector<std::string> hostOptions;
  bool help = false;
};

// Parses argv[1..argc). On a bad command line returns false with error set to
// one line saying what is wrong.
bool parseOptions(int argc, const char* const* argv, ParallelOptions& options, std::string& error);

// The usage text that --help prints.
extern const char* const USAGE;
