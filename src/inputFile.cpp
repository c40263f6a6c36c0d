/*
 * Opens an input once stat shows a regular file, then appends all from the stream's position to
 * the caller's string; failures return false with a reason.
 */
#include "inputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool openRegularFile(const std::string& path, std::ifstream& file, std::string& reason) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = "it is a directory";
    return false;
  }
  // Tested before the open, which would wait on a FIFO without a writer.
  if (!S_ISREG(status.st_mode)) {
    reason = "it is not a regular file";
    return false;
  }
  errno = 0;
  file.open(path, std::ios::binary);
  if (!file.is_open()) {
    reason = errno ? std::strerror(errno) : "cannot open it";
    return false;
  }
  return true;
}

bool readRest(std::ifstream& file, std::string& content, std::string& reason) {
  errno = 0;
  // Read what the file holds now in one go, then go on in chunks in case it
  // grew meanwhile.
  const std::streampos here = file.tellg();
  const std::streampos end = file.seekg(0, std::ios::end).tellg();
  file.seekg(here);
  // With 3 bytes held and 10 left, content grows to 13; if only 8 arrive, it is cut to 11, leaving
  // no zero padding.
  if (here >= 0 && end > here) {
    const std::size_t start = content.size();
    content.resize(start + static_cast<std::size_t>(end - here));
    file.read(&content[start], end - here);
    content.resize(start + static_cast<std::size_t>(file.gcount()));
  }
  char chunk[1 << 16];
  // A short last chunk fails the read but still has its bytes counted; the next pass counts 0 and
  // ends.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    content.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  if (file.bad()) {
    reason = errno ? std::strerror(errno) : "read error";
    return false;
  }
  return true;
}
