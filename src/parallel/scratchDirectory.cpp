/*
 * Clears out scratch directories whose owning process is gone, then makes a fresh one named after
 * this process. An empty dir means there is nothing to delete, so the destructor may follow an
 * explicit remove().
 */
#include "parallel/scratchDirectory.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

const std::string PREFIX = ".restore-cards-parallel.";

// True for the scratch directory of a process that no longer runs.
bool isStale(const std::string& name) {
  if (name.rfind(PREFIX, 0) != 0) return false;
  const std::string rest = name.substr(PREFIX.size());
  const std::size_t dot = rest.find('.');
  // The owner's number must be all digits up to a dot: "123.ab" gives 3 and 3 and passes, "12x.ab"
  // gives dot 3 but first non-digit 2 and is refused.
  if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot) return false;
  const pid_t owner = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
  // Signal 0 only probes. ESRCH alone proves the owner gone; EPERM would mean it runs under
  // another user.
  return owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    std::error_code ignored;
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored) && isStale(entry.path().filename().string())) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  std::string pattern = PREFIX + std::to_string(getpid()) + ".XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    why = "cannot make a scratch directory in the current directory: " + std::string(std::strerror(errno));
    return;
  }
  dir = pattern;
}

ScratchDirectory::~ScratchDirectory() { remove(); }

void ScratchDirectory::remove() {
  if (dir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  dir.clear();
}
