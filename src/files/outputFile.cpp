#include "outputFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "fileAttributes.h"
#include "pendingFiles.h"
#include "temporaryFile.h"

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

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The process's umask, which can only be read by setting it: put back at
// once. No other thread of the run makes files.
mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A directory in which names can be made but never removed or renamed.
bool appendOnly(int directory) {
  const FileDescriptor opened(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  return opened.isOpen() && ioctl(opened.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// A file mounted over its name (a bind mount), which a rename cannot replace.
bool mountedOver(int directory, const std::string& name, const struct stat& directoryStatus) {
  struct statx status;
  if (statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO, &status) != 0) return false;
  if ((status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  // An older kernel: a mount from another file system at least shows.
  return makedev(status.stx_dev_major, status.stx_dev_minor) != directoryStatus.st_dev;
}

}  // namespace

OutputFile::OutputFile(OutputTarget output) : target(std::move(output)) {
  if (!target.refusal.empty()) {
    why = target.refusal;
    return;
  }
  if (target.exists && !S_ISREG(target.status.st_mode)) {
    openDirectly();
    return;
  }
  // The rename would replace even a file that may not be written; a file
  // made read-only or immutable is refused as its own open would be.
  if (target.exists && faccessat(target.directory.get(), target.name.c_str(), W_OK, AT_EACCESS) != 0) {
    why = std::strerror(errno);
    return;
  }
  if (replacementImpossible()) {
    openInPlace();
  } else {
    openReplacement();
  }
}

bool OutputFile::replacementImpossible() const {
  // Tested before anything is made: a temporary file in an append-only
  // directory could never be removed.
  return target.name.size() > longestNameWithTemporary() || appendOnly(target.directory.get()) ||
         (target.exists && mountedOver(target.directory.get(), target.name, target.directoryStatus));
}

void OutputFile::openDirectly() {
  // O_NONBLOCK makes the open of a FIFO without a reader fail with ENXIO
  // instead of waiting for one.
  fd = FileDescriptor(open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) {
    const int error = errno;
    struct stat status;
    const bool known = stat(target.path.c_str(), &status) == 0;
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
  if (fstat(fd.get(), &status) != 0) return fail(std::strerror(errno));
  // Written directly, it would keep its old end.
  if (S_ISREG(status.st_mode)) return fail("it became a regular file while it was opened");
  // From here on a write waits, for a FIFO's reader as for a disk.
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) fail(std::strerror(errno));
}

void OutputFile::openReplacement() {
  const int directory = target.directory.get();
  removeLeftoverTemporaries(directory, target.name);
  // The previous file is read for its attributes; one the runner may not
  // read keeps them by being written in place.
  FileDescriptor previous;
  if (target.exists) {
    previous = FileDescriptor(openat(directory, target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!previous.isOpen() || fstat(previous.get(), &status) != 0 || !sameFile(status, target.status)) {
      return openInPlace();
    }
  }
  {
    const SignalsHeldBack held;
    // Readable by no one else until it has the previous file's owner, group
    // and access list: a reader who opened it earlier would keep it open.
    fd = createTemporary(directory, target.name, temporary);
    if (!fd.isOpen()) {
      const int error = errno;
      if (error == EACCES || error == EPERM || error == ENAMETOOLONG) return openInPlace();
      why = "cannot create a temporary file beside it: " + std::string(std::strerror(error));
      return;
    }
    pendingSlot = markPending(directory, temporary);
  }
  if (!target.exists) {
    // A new file gets what the umask leaves of 0666, as a plain open would.
    if (fchmod(fd.get(), 0666 & ~currentUmask()) != 0) fail(std::strerror(errno));
    return;
  }
  if (!copyFileAttributes(previous.get(), target.status, fd.get())) {
    removeTemporary();
    fd.close();
    openInPlace();
  }
}

void OutputFile::openInPlace() {
  inPlace = true;
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (target.exists ? 0 : O_CREAT | O_EXCL);
  fd = FileDescriptor(openat(target.directory.get(), target.name.c_str(), flags, 0666));
  if (!fd.isOpen()) {
    why = std::strerror(errno);
    return;
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0) return fail(std::strerror(errno));
  if (target.exists && !sameFile(status, target.status)) fail("it was replaced by another file meanwhile");
}

OutputFile::~OutputFile() {
  fd.close();
  removeTemporary();
}

bool OutputFile::reserve(std::uint64_t size) {
  if (!fd.isOpen()) return false;
  if (!inPlace || size == 0) return true;
  // The size limit of `ulimit -f` is not checked by fallocate: a write that
  // passes it fails part way, over the previous text.
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
    fail(std::strerror(EFBIG));
    return false;
  }
  // FALLOC_FL_KEEP_SIZE: the blocks are the file's, its text and size stay
  // as they are until it is written. A file system that cannot reserve is
  // written as a plain write would.
  if (fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS) {
    fail(std::strerror(errno));
    return false;
  }
  return true;
}

bool OutputFile::write(std::string_view bytes) {
  if (!fd.isOpen()) return false;
  std::string reason;
  if (writeAll(fd.get(), bytes, reason)) {
    written += bytes.size();
    return true;
  }
  fail(reason);
  return false;
}

bool OutputFile::close() {
  if (!fd.isOpen()) return false;
  // A previous text longer than the new one loses its end.
  if (inPlace && ftruncate(fd.get(), static_cast<off_t>(written)) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  // Flushed before the rename, so that after a power cut the name holds the
  // previous file or the whole new one.
  if (!temporary.empty() && fsync(fd.get()) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  if (temporary.empty()) {
    if (fd.close() == 0) return true;
    fail(std::strerror(errno));
    return false;
  }
  // Renamed while it is still open, and so still locked: a clean-up by
  // another run can never take the lock of a finished file and remove it.
  if (renameat(target.directory.get(), temporary.c_str(), target.directory.get(), target.name.c_str()) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  forgetPending(pendingSlot);
  temporary.clear();
  // Its bytes are on the disk already (fsync): a failed close after the
  // rename is still reported.
  if (fd.close() == 0) return true;
  why = std::strerror(errno);
  return false;
}

void OutputFile::fail(const std::string& reason) {
  why = reason;
  fd.close();
  removeTemporary();
}

void OutputFile::removeTemporary() {
  if (temporary.empty()) return;
  unlinkat(target.directory.get(), temporary.c_str(), 0);
  forgetPending(pendingSlot);
  pendingSlot = -1;
  temporary.clear();
}
