#include "outputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool writeAll(int fd, std::string_view bytes, std::string& reason) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs) {
  // O_NONBLOCK makes the open of a FIFO without a reader fail with ENXIO
  // instead of waiting for one. No O_TRUNC: the file may turn out to be an
  // input, and only a regular file is truncated.
  fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    struct stat status;
    const bool fifo = error == ENXIO && stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    why = fifo ? "it is a FIFO with no reader" : std::strerror(error);
    return;
  }
  const std::string refusal = prepare(inputs);
  if (!refusal.empty()) fail(refusal);
}

std::string OutputFile::prepare(const std::vector<std::string>& inputs) {
  struct stat output;
  if (fstat(fd, &output) != 0) return std::strerror(errno);
  if (S_ISREG(output.st_mode)) {
    for (const std::string& input : inputs) {
      struct stat status;
      if (stat(input.c_str(), &status) == 0 && status.st_dev == output.st_dev && status.st_ino == output.st_ino) {
        return "it is the same file as \"" + input + "\"";
      }
    }
    if (ftruncate(fd, 0) != 0) return std::strerror(errno);
  }
  // From here on a write waits, for a FIFO's reader as for a disk.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::strerror(errno);
  return "";
}

OutputFile::~OutputFile() {
  if (fd >= 0) ::close(fd);
}

bool OutputFile::write(std::string_view bytes) {
  if (fd < 0) return false;
  std::string reason;
  if (writeAll(fd, bytes, reason)) return true;
  fail(reason);
  return false;
}

bool OutputFile::close() {
  if (fd < 0) return false;
  const int closed = ::close(fd);
  fd = -1;
  if (closed == 0) return true;
  why = std::strerror(errno);
  return false;
}

void OutputFile::fail(const std::string& reason) {
  why = reason;
  ::close(fd);
  fd = -1;
}
