#include "temporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// The part of every temporary name that says what it is.
const char* const TEMPORARY_MARK = ".restore-cards-tmp.";
const std::size_t RANDOM_DIGITS = 16;
// Names taken by others before one is free: a directory filled with guesses
// of random names fails after this many, not never.
const int ATTEMPTS = 100;

std::string prefixFor(const std::string& name) { return "." + name + TEMPORARY_MARK; }

std::string randomDigits(std::random_device& random) {
  char digits[RANDOM_DIGITS + 1];
  std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(random()), static_cast<unsigned>(random()));
  return std::string(digits, RANDOM_DIGITS);
}

bool isTemporaryOf(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + RANDOM_DIGITS || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return entry.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether name in the directory is still the file open as fd.
bool stillNamed(int directory, const std::string& name, int fd) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(opened, named);
}

// Opens a file for its lock alone: for reading, or for writing where it keeps
// the previous file's mode and that lets its owner only write. O_NOFOLLOW,
// O_NONBLOCK and O_NOCTTY: whatever was put under that name meanwhile is
// opened as nothing else, never waited for, and never becomes a terminal.
FileDescriptor openToLock(int directory, const std::string& name) {
  FileDescriptor fd(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.isOpen() || errno != EACCES) return fd;
  return FileDescriptor(openat(directory, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

}  // namespace

std::size_t longestNameWithTemporary() { return NAME_MAX - prefixFor("").size() - RANDOM_DIGITS; }

FileDescriptor createTemporary(int directory, const std::string& name, std::string& temporaryName) {
  std::random_device random;
  const std::string prefix = prefixFor(name);
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    const std::string candidate = prefix + randomDigits(random);
    // 0600: no other account may open it, and so none may hold its lock.
    FileDescriptor fd(openat(directory, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
      if (errno == EEXIST) continue;
      return fd;
    }
    // Never waited for: a lock someone took between the creation and now
    // (a clean-up, or root) gives the name up for another. On a file system
    // that cannot lock, the file goes unlocked: no clean-up can take a lock
    // there, so none removes it.
    int locked;
    while ((locked = flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool taken = locked != 0 && errno == EWOULDBLOCK;
    if (taken || !stillNamed(directory, candidate, fd.get())) {
      if (taken && stillNamed(directory, candidate, fd.get())) unlinkat(directory, candidate.c_str(), 0);
      continue;
    }
    temporaryName = candidate;
    return fd;
  }
  errno = EEXIST;
  return FileDescriptor();
}

void removeLeftoverTemporaries(int directory, const std::string& name) {
  const int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  const std::string prefix = prefixFor(name);
  while (const dirent* entry = readdir(entries)) {
    const std::string candidate = entry->d_name;
    if (!isTemporaryOf(candidate, prefix)) continue;
    // Looked at before it is opened: a device linked in under that name is
    // never opened.
    struct stat named;
    if (fstatat(directory, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != geteuid()) {
      continue;
    }
    FileDescriptor fd = openToLock(directory, candidate);
    struct stat opened;
    if (!fd.isOpen() || fstat(fd.get(), &opened) != 0 || !sameFile(opened, named)) continue;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (stillNamed(directory, candidate, fd.get())) unlinkat(directory, candidate.c_str(), 0);
  }
  closedir(entries);
}
