#include "directoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// How long a run waits before it says so, and how often it tries again:
// short enough that the second run starts soon after the first ends.
const std::chrono::milliseconds SAY_AFTER(1000);
const std::chrono::milliseconds RETRY_EVERY(20);

}  // namespace

DirectoryLock::DirectoryLock() : fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd.isOpen()) {
    std::fprintf(stderr,
                 "restore-cards: warning: cannot open the working directory to lock it (%s): other runs here are "
                 "not kept out, and temporary files that killed runs left here are not removed\n",
                 std::strerror(errno));
    return;
  }
  // Tried again and again rather than waited for in flock, so that the wait
  // can be told.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;  // a file system that cannot lock
    if (!told && std::chrono::steady_clock::now() - start >= SAY_AFTER) {
      std::fputs("restore-cards: waiting for another run in this directory to finish\n", stderr);
      told = true;
    }
    std::this_thread::sleep_for(RETRY_EVERY);
  }
}
