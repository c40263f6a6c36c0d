#include "fileAttributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The attribute names of the file (each ends in a zero byte), or false with
// errno set.
bool listAttributes(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
}

bool readAttribute(int fd, const char* name, std::string& value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : fgetxattr(fd, name, &value[0], value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

std::vector<std::string> namesIn(const std::vector<char>& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    names.emplace_back(&list[start]);
    start += names.back().size() + 1;
  }
  return names;
}

bool isSecurityLabel(const std::string& name) { return name.compare(0, 9, "security.") == 0; }

bool copyExtendedAttributes(int from, int to) {
  std::vector<char> fromList, toList;
  if (!listAttributes(from, fromList)) return errno == ENOTSUP;  // a file system without attributes
  if (!listAttributes(to, toList)) return false;
  const std::vector<std::string> kept = namesIn(fromList);
  // What the new file got from the directory's default access list and the
  // previous file did not have goes; a security label stays, as the system
  // gives every new file one.
  for (const std::string& name : namesIn(toList)) {
    bool previousHasIt = false;
    for (const std::string& other : kept) previousHasIt = previousHasIt || other == name;
    if (!previousHasIt && !isSecurityLabel(name) && fremovexattr(to, name.c_str()) != 0) return false;
  }
  std::string value, present;
  for (const std::string& name : kept) {
    if (!readAttribute(from, name.c_str(), value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    // A label the new file has already needs no right to set it.
    if (readAttribute(to, name.c_str(), present) && present == value) continue;
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

bool copyFileAttributes(int from, const struct stat& previous, int to) {
  // Owner and group first: changing them clears the set-user-ID bit. Only
  // root, or an owner moving the file to another of its groups, may change
  // them.
  // The new file's group is the directory's where that has the set-group-ID
  // bit: compared with what the new file has, not with the runner's.
  struct stat made;
  if (fstat(to, &made) != 0) return false;
  if ((previous.st_uid != made.st_uid || previous.st_gid != made.st_gid) &&
      fchown(to, previous.st_uid, previous.st_gid) != 0) {
    return false;
  }
  // Before the attributes: an access list sets the group's bits as it
  // comes, and fchmod would change its mask.
  if (fchmod(to, previous.st_mode & 07777) != 0) return false;
  return copyExtendedAttributes(from, to);
}
