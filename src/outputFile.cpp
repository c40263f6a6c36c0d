#include "outputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pendingFiles.h"

const char* const TEMPORARY_MARK = ".restore-cards-tmp.";

bool writeAll(int fd, std::string_view bytes, std::string& reason) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor someone else made non-blocking: wait until it takes
      // more instead of dropping the rest.
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
    }
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

namespace {

// "dir/" for "dir/name", "" for a name in the working directory.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) { return path.substr(directoryOf(path).size()); }

// The name that path's symbolic links lead to, followed one by one, so that
// the link itself is kept and the file it leads to is replaced; "" when they
// go round in a loop.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return "";
    const std::string next(target, static_cast<std::size_t>(length));
    path = next[0] == '/' ? next : directoryOf(path) + next;
  }
  return "";
}

std::string temporaryName(const std::string& target) {
  return directoryOf(target) + "." + baseOf(target) + TEMPORARY_MARK + std::to_string(getpid());
}

// Removes the temporary files for target that a killed run left behind: those
// whose process is gone. A run elsewhere may be writing the same target, and
// its file is left alone; runs in one directory are serialised anyway.
void removeStaleTemporaries(const std::string& target) {
  const std::string directory = directoryOf(target);
  DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
  if (entries == nullptr) return;
  const std::string prefix = "." + baseOf(target) + TEMPORARY_MARK;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = name.substr(prefix.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t owner = static_cast<pid_t>(std::atol(number.c_str()));
    if (owner == getpid() || (kill(owner, 0) != 0 && errno == ESRCH)) unlinkat(dirfd(entries), name.c_str(), 0);
  }
  closedir(entries);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  struct stat previous;
  if (stat(path.c_str(), &previous) != 0) {
    if (errno == ENOENT) {
      openReplacement(followLinks(path), nullptr);
    } else {
      why = std::strerror(errno);
    }
    return;
  }
  if (!S_ISREG(previous.st_mode)) {
    openDirectly(path);
    return;
  }
  const std::string followed = followLinks(path);
  struct stat there;
  if (followed.empty() || stat(followed.c_str(), &there) != 0 || there.st_dev != previous.st_dev ||
      there.st_ino != previous.st_ino) {
    // A link under /proc names no file that a rename could replace.
    why = "its symbolic links lead to no name that can be replaced";
    return;
  }
  openReplacement(followed, &previous);
}

void OutputFile::openDirectly(const std::string& path) {
  // O_NONBLOCK makes the open of a FIFO without a reader fail with ENXIO
  // instead of waiting for one.
  fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat status;
    const bool known = stat(path.c_str(), &status) == 0;
    if (known && S_ISSOCK(status.st_mode)) {
      why = "it is a socket, which cannot be written as a file";
    } else if (known && S_ISFIFO(status.st_mode) && error == ENXIO) {
      why = "it is a FIFO with no reader";
    } else {
      why = std::strerror(error);
    }
    return;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) return fail(std::strerror(errno));
  // Written in place, it would keep its old end.
  if (S_ISREG(status.st_mode)) return fail("it became a regular file while it was opened");
  // From here on a write waits, for a FIFO's reader as for a disk.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(std::strerror(errno));
}

void OutputFile::openReplacement(const std::string& targetName, const struct stat* previous) {
  if (targetName.empty()) {
    why = std::strerror(ELOOP);
    return;
  }
  // The rename would replace even a file that may not be written; a file
  // made read-only or immutable is refused as its own open would be.
  if (previous != nullptr && faccessat(AT_FDCWD, targetName.c_str(), W_OK, AT_EACCESS) != 0) {
    why = std::strerror(errno);
    return;
  }
  removeStaleTemporaries(targetName);
  target = targetName;
  temporary = temporaryName(target);
  pendingSlot = markPending(temporary);
  if (pendingSlot < 0) {
    why = "the temporary name \"" + temporary + "\" is too long";
    temporary.clear();
    return;
  }
  // Readable by no one else until it has the previous file's owner and
  // group: a reader who opened it earlier would keep it open.
  fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            previous == nullptr ? 0666 : previous->st_mode & 0700);
  if (fd < 0) {
    why = "cannot create \"" + temporary + "\": " + std::strerror(errno);
    forgetPending(pendingSlot);
    temporary.clear();
    return;
  }
  if (previous == nullptr) return;
  // Owner and group first: changing them clears the set-user-ID bit. Only
  // root, or an owner moving the file to another of its groups, may change
  // them; otherwise the file is the runner's, as a new one would be.
  if ((previous->st_uid != geteuid() || previous->st_gid != getegid()) &&
      fchown(fd, previous->st_uid, previous->st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), previous->st_gid) != 0) {
    // Neither is allowed: the file stays the runner's.
  }
  if (fchmod(fd, previous->st_mode & 07777) != 0) fail(std::strerror(errno));
}

OutputFile::~OutputFile() {
  if (fd >= 0) ::close(fd);
  removeTemporary();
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
  // Flushed before the rename, so that after a power cut the name holds the
  // previous file or the whole new one.
  if (!temporary.empty() && fsync(fd) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) {
    fail(std::strerror(errno));
    return false;
  }
  if (temporary.empty()) return true;
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  forgetPending(pendingSlot);
  temporary.clear();
  return true;
}

void OutputFile::fail(const std::string& reason) {
  why = reason;
  if (fd >= 0) ::close(fd);
  fd = -1;
  removeTemporary();
}

void OutputFile::removeTemporary() {
  if (temporary.empty()) return;
  unlink(temporary.c_str());
  forgetPending(pendingSlot);
  temporary.clear();
}
