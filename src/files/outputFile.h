// Writing an output file so that it is whole or untouched wherever the
// system lets a file be replaced. A regular file (or a name where none
// exists yet) is written under a temporary name beside it, flushed to the
// disk and renamed over it only once complete: a failure, a full disk or an
// interrupting signal leaves the previous file as it was. The replacement
// takes over the previous file's owner, group, permission bits, access list
// and extended attributes. Where it could not (the runner may not give it
// the owner or group, or an attribute), or no temporary file can be made or
// renamed there (a directory the runner may not write, an append-only
// directory, a bind-mounted file, a name too long to have a temporary name
// beside it), the file is written in place, as a plain write would, after its
// space has been reserved, so that a full disk is found before the previous
// text is touched. Any other file (a FIFO with a reader, /dev/null, a
// terminal) is written directly, and a FIFO that no process reads is refused
// at once instead of blocking the run. Writes go through descriptors, so that
// a failure keeps the system's reason ("No space left on device").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileDescriptor.h"
#include "outputTarget.h"

// Writes all of bytes to the descriptor fd, going on after short writes and
// waiting while a non-blocking descriptor is full. Returns false and sets
// reason to the system's text on the first failure.
bool writeAll(int fd, std::string_view bytes, std::string& reason);

class OutputFile {
 public:
  // Opens the output for writing; a refused target, a socket, a FIFO without
  // a reader, a file that may not be written or any failure leaves the file
  // as it was and this closed, with reason() saying why. Temporary files that
  // killed runs left beside it are removed first.
  explicit OutputFile(OutputTarget output);
  // A file not finished with close() is left as it was before, unless it is
  // written in place.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return fd.isOpen(); }
  // Whether the file is written in place, which wants reserve() before the
  // first write.
  bool writesInPlace() const { return inPlace; }
  // Reserves the size in bytes of all that will be written, without changing
  // the file. False, with reason() set, when the disk or the file size limit
  // has no room. Does nothing for a file that is not written in place.
  bool reserve(std::uint64_t size);
  // Appends bytes. False, with reason() set, when the file is not open or
  // the write failed.
  bool write(std::string_view bytes);
  // Finishes the file: a replacement is flushed, closed and renamed into
  // place, a file written in place is cut to what was written. False, with
  // reason() set and a replaced file kept, when any of that fails.
  bool close();
  const std::string& reason() const { return why; }

 private:
  // An existing file that is not a regular one, opened as it is.
  void openDirectly();
  // The temporary file that is to replace the target.
  void openReplacement();
  void openInPlace();
  // Where the system would not let a temporary file be made or renamed.
  bool replacementImpossible() const;
  // Sets reason(), closes the file and removes a temporary one.
  void fail(const std::string& reason);
  void removeTemporary();

  OutputTarget target;
  FileDescriptor fd;
  std::string why;
  std::string temporary;  // its name in target.directory; "" once renamed or removed
  int pendingSlot = -1;
  bool inPlace = false;
  std::uint64_t written = 0;
};
