// Where an output file will land. Its symbolic links are followed one path
// component at a time, as the kernel would follow them, with one rule more:
// a link in a directory that others may write (its group or everyone, sticky
// or not) is followed only when it belongs to the runner or to the
// directory's owner, so that another account cannot plant a link that makes
// a run replace a file of the runner's. The directory is held open, so that
// the file made, renamed or opened there later is in the directory that was
// checked, whatever is renamed meanwhile.
#pragma once

#include <sys/stat.h>

#include <string>

#include "fileDescriptor.h"

struct OutputTarget {
  std::string path;          // as the run names it: "repairedCards.txt"
  FileDescriptor directory;  // the directory it lands in
  std::string name;          // its name there
  bool exists = false;
  struct stat status {};     // of the file there when it exists; never a link
  struct stat directoryStatus {};
  std::string refusal;       // why it must not be written; "" when it may
};

// Resolves path, relative to the working directory. A refusal names the
// link and why it was not followed, or the system's reason when a component
// cannot be looked up.
OutputTarget resolveOutput(const std::string& path);

// Whether two resolved outputs would be written into one file: the same
// existing file, or the same name in the same directory.
bool sameLanding(const OutputTarget& a, const OutputTarget& b);
