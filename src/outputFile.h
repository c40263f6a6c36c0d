// Writing an output file so that it is whole or untouched. A regular file (or
// a name where none exists yet) is written under a temporary name next to it,
// flushed to the disk and renamed over it only once complete: a failure, a
// full disk or an interrupting signal leaves the previous file as it was. Any
// other file (a FIFO with a reader, /dev/null, a terminal) is written
// directly, and a FIFO that no process reads is refused at once instead of
// blocking the run. Writes go through descriptors, so that a failure keeps
// the system's reason (a full disk says "No space left on device").
#pragma once

#include <string>
#include <string_view>

// Writes all of bytes to the descriptor fd, going on after short writes and
// waiting while a non-blocking descriptor is full. Returns false and sets
// reason to the system's text on the first failure.
bool writeAll(int fd, std::string_view bytes, std::string& reason);

// The part of every temporary name that says what it is:
// ".<name>.restore-cards-tmp.<process id>", in the directory of <name>.
extern const char* const TEMPORARY_MARK;

class OutputFile {
 public:
  // Opens path for writing. A regular file or a missing one is replaced
  // through a temporary file that keeps the previous file's permission bits
  // (and its owner and group where the system allows), or gets 0666 less the
  // umask when there was none; a symbolic link stays and its target is
  // replaced. Temporary files left by an earlier run that was killed are
  // removed first. A socket, a FIFO without a reader, a file that may not be
  // written or any failure leaves the file as it was and this closed, with
  // reason() saying why.
  explicit OutputFile(const std::string& path);
  // A file not finished with close() is left as it was before.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return fd >= 0; }
  // Appends bytes. False, with reason() set, when the file is not open or
  // the write failed.
  bool write(std::string_view bytes);
  // Finishes the file: a replacement is flushed, closed and renamed into
  // place. False, with reason() set and the previous file kept, when any of
  // that fails.
  bool close();
  const std::string& reason() const { return why; }

 private:
  // Opens an existing file that is not a regular one as it is.
  void openDirectly(const std::string& path);
  // Opens the temporary file that is to replace target; previous is the file
  // there now, or nullptr when there is none.
  void openReplacement(const std::string& target, const struct stat* previous);
  // Sets reason(), closes the file and removes a temporary one.
  void fail(const std::string& reason);
  void removeTemporary();

  int fd = -1;
  std::string why;
  std::string target;     // what the temporary file becomes; "" when written directly
  std::string temporary;  // "" once renamed or removed
  int pendingSlot = -1;
};
