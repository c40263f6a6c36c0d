#include "outputTarget.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

namespace {

// As many links as the kernel follows in one path before it gives up.
const int MOST_LINKS = 40;

// The components of path, without the empty ones and ".".
std::deque<std::string> componentsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The rule the kernel's protected_symlinks applies in sticky directories that
// everyone may write, here for every directory its group or everyone may
// write: only the runner's own links and the directory owner's are trusted.
bool plantedByAnother(const struct stat& link, const struct stat& directory) {
  const bool othersMayWrite = (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return othersMayWrite && link.st_uid != geteuid() && link.st_uid != directory.st_uid;
}

OutputTarget refused(OutputTarget target, std::string why) {
  target.refusal = std::move(why);
  return target;
}

// Follows the links of target.path by hand; fills directory, name, exists
// and status, or the refusal.
OutputTarget walk(OutputTarget target) {
  const std::string& path = target.path;
  const bool absolute = !path.empty() && path[0] == '/';
  target.directory = FileDescriptor(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!target.directory.isOpen()) return refused(std::move(target), std::strerror(errno));
  std::string walked = absolute ? "/" : "";  // the directory's path, for messages
  std::deque<std::string> left = componentsOf(path);
  int links = 0;
  while (!left.empty()) {
    const std::string part = std::move(left.front());
    left.pop_front();
    struct stat status;
    if (fstatat(target.directory.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !left.empty()) return refused(std::move(target), std::strerror(errno));
      target.name = part;
      return target;
    }
    if (S_ISLNK(status.st_mode)) {
      struct stat directory;
      if (fstat(target.directory.get(), &directory) != 0) return refused(std::move(target), std::strerror(errno));
      if (plantedByAnother(status, directory)) {
        return refused(std::move(target), "the symbolic link \"" + walked + part + "\" belongs to user " +
                                              std::to_string(status.st_uid) +
                                              ", in a directory that others may write, and is not followed");
      }
      if (++links > MOST_LINKS) return refused(std::move(target), std::strerror(ELOOP));
      char text[PATH_MAX];
      const ssize_t length = readlinkat(target.directory.get(), part.c_str(), text, sizeof text);
      if (length < 0) return refused(std::move(target), std::strerror(errno));
      if (static_cast<std::size_t>(length) >= sizeof text) return refused(std::move(target), std::strerror(ENAMETOOLONG));
      const std::string next(text, static_cast<std::size_t>(length));
      if (!next.empty() && next[0] == '/') {
        target.directory = FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!target.directory.isOpen()) return refused(std::move(target), std::strerror(errno));
        walked = "/";
      }
      const std::deque<std::string> more = componentsOf(next);
      left.insert(left.begin(), more.begin(), more.end());
      continue;
    }
    if (left.empty()) {
      target.name = part;
      target.exists = true;
      target.status = status;
      return target;
    }
    if (!S_ISDIR(status.st_mode)) return refused(std::move(target), std::strerror(ENOTDIR));
    FileDescriptor next(openat(target.directory.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.isOpen()) return refused(std::move(target), std::strerror(errno));
    target.directory = std::move(next);
    walked += part + "/";
  }
  // The path, or a link, names a directory by "/" or "." alone.
  return refused(std::move(target), std::strerror(EISDIR));
}

}  // namespace

OutputTarget resolveOutput(const std::string& path) {
  OutputTarget target;
  target.path = path;
  target = walk(std::move(target));
  if (!target.refusal.empty()) return target;
  if (fstat(target.directory.get(), &target.directoryStatus) != 0) {
    return refused(std::move(target), std::strerror(errno));
  }
  // The kernel's own view: the links under /proc (/proc/self/fd/1) are no
  // text to follow but the open file itself, which is written as it is when
  // it is no regular file, and never replaced by a file of the same name.
  struct stat seen;
  if (stat(path.c_str(), &seen) != 0) {
    if (errno == ENOENT && !target.exists) return target;
    return refused(std::move(target), std::strerror(errno));
  }
  if (!S_ISREG(seen.st_mode)) {
    target.exists = true;
    target.status = seen;
    return target;
  }
  if (!target.exists || seen.st_dev != target.status.st_dev || seen.st_ino != target.status.st_ino) {
    return refused(std::move(target), "its symbolic links lead to no name that can be replaced");
  }
  return target;
}

bool sameLanding(const OutputTarget& a, const OutputTarget& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.status.st_dev == b.status.st_dev && a.status.st_ino == b.status.st_ino;
  return a.directoryStatus.st_dev == b.directoryStatus.st_dev && a.directoryStatus.st_ino == b.directoryStatus.st_ino &&
         a.name == b.name;
}
