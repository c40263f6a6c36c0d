// The scratch directory of one chunked run: made in the working directory
// (where the outputs go, so on a file system that has room for them; $TMPDIR
// is often a memory file system, where a copy of a large card list would
// cost the memory the chunks are there to save) and removed with all in it
// however the run ends, short of SIGKILL. One left behind by SIGKILL or a
// power cut is removed by the next run in that directory.
#pragma once

#include <string>

class ScratchDirectory {
 public:
  // Makes "./.restore-cards-parallel.<pid>.XXXXXX" with mode 0700, first
  // removing any such directory of a process that no longer runs. Call with
  // the directory lock held. path() is "" when it could not be made, with
  // reason() saying why.
  ScratchDirectory();
  // Removes the directory and everything in it.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Relative to the working directory.
  const std::string& path() const { return dir; }
  const std::string& reason() const { return why; }
  // Removes it now (for a run about to end without unwinding).
  void remove();

 private:
  std::string dir;
  std::string why;
};
