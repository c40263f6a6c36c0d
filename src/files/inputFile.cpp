#include "inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor however the reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

int openRegularFile(const std::string& path, std::string& reason) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it has no
  // effect on the reads of a regular file.
  Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0) {
    reason = std::strerror(errno);
    return -1;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = "it is a directory";
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "it is not a regular file";
    return -1;
  }
  const int fd = file.fd;
  file.fd = -1;
  return fd;
}

bool readRegularFile(const std::string& path, std::string& content, std::string& reason) {
  const Descriptor file{openRegularFile(path, reason)};
  struct stat status;
  if (file.fd < 0) return false;
  if (fstat(file.fd, &status) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  // The reported size only sets the first read's length: files under /proc
  // report 0, and a file may grow while it is read. Only a read that returns
  // nothing is the end.
  const std::size_t CHUNK = 1 << 16;
  content.reserve(content.size() + static_cast<std::size_t>(status.st_size) + CHUNK);
  for (;;) {
    const std::size_t start = content.size();
    const std::size_t room = std::max(CHUNK, content.capacity() - start);
    content.resize(start + room);
    const ssize_t got = read(file.fd, &content[start], room);
    const int error = errno;
    content.resize(start + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return true;
    if (got < 0 && error != EINTR) {
      reason = std::strerror(error);
      return false;
    }
  }
}
