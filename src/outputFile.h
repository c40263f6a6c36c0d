// Writing through descriptors, so that a failure keeps the system's reason
// (a full disk says "No space left on device"). An output file is opened so
// that it can neither block the run nor destroy an input: a FIFO that no
// process reads is refused at once, and a file that is one of the inputs is
// refused before anything in it is changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes all of bytes to the descriptor fd, going on after short writes.
// Returns false and sets reason to the system's text on the first failure.
bool writeAll(int fd, std::string_view bytes, std::string& reason);

class OutputFile {
 public:
  // Opens path for writing: creates it (mode 0666 less the umask) or, when it
  // is a regular file, truncates it; symbolic links are written through. A
  // FIFO without a reader, a path that is the same file as one of inputs, or
  // any failure leaves it closed, with reason() saying why.
  OutputFile(const std::string& path, const std::vector<std::string>& inputs);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return fd >= 0; }
  // Appends bytes. False, with reason() set, when the file is not open or
  // the write failed.
  bool write(std::string_view bytes);
  // Closes the file; false, with reason() set, when closing fails.
  bool close();
  const std::string& reason() const { return why; }

 private:
  // Refuses the open file when it is one of inputs, else truncates a regular
  // file and lets writes block again; returns the reason for a refusal or a
  // failure, or "".
  std::string prepare(const std::vector<std::string>& inputs);
  // Closes the file and sets reason().
  void fail(const std::string& reason);

  int fd = -1;
  std::string why;
};
