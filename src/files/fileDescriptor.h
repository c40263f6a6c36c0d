// An owned file descriptor, closed when its owner goes away.
#pragma once

#include <unistd.h>

#include <utility>

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }

  int get() const { return fd; }
  bool isOpen() const { return fd >= 0; }
  // Closes it now; 0, or -1 with errno set when the close itself failed.
  int close() { return fd >= 0 ? ::close(std::exchange(fd, -1)) : 0; }

 private:
  int fd = -1;
};
