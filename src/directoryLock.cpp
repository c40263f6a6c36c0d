/*
 * Holds an exclusive flock on the working directory from construction until the destructor closes
 * the descriptor.
 */
#include "directoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

DirectoryLock::DirectoryLock() : fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd < 0) return;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd >= 0) close(fd);
}
