/*
 * Builds texts and expected report lines, reads the wide-step switch, and looks at or changes
 * directories on disk. The functions share no state of their own.
 */
#include "testSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

std::string randomText(std::mt19937& rng, std::size_t length, std::string_view alphabet) {
  std::string s(length, ' ');
  // alphabet must not be empty, or the remainder divides by zero. The generator is the caller's,
  // so the same seed repeats the text.
  for (char& ch : s) ch = alphabet[rng() % alphabet.size()];
  return s;
}

std::string firstLetters(int count) {
  std::string letters;
  for (int i = 0; i < count; ++i) letters += static_cast<char>('a' + i);
  return letters;
}

std::string counts(std::size_t scrambled, std::size_t repaired) {
  return "scrambled cards: " + std::to_string(scrambled) + "\nrepaired cards: " + std::to_string(repaired) + "\n";
}

bool wideStepsInTests() {
  const char* steps = std::getenv("RESTORE_CARDS_TEST_STEPS");
  return steps == nullptr || std::string_view(steps) != "one-by-one";
}

std::vector<std::string> temporaries(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".restore-cards-tmp.") != std::string::npos) found.push_back(name);
  }
  return found;
}

bool setInodeFlag(const std::string& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // FS_IOC_SETFLAGS replaces the whole set, so the current flags are read first and one bit
  // changed. If reading fails, done stops the write.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}
