#include "progress.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

const std::chrono::milliseconds FIRST_DRAW(1000);
const std::chrono::milliseconds REDRAW(250);
const std::size_t LONGEST_LINE = 160;

// Standard error is a terminal, and standard output is not that terminal.
bool onOwnTerminal() {
  if (!isatty(STDERR_FILENO)) return false;
  if (!isatty(STDOUT_FILENO)) return true;
  struct stat out, err;
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_rdev != err.st_rdev;
}

// Columns the line may take: one less than the terminal's width, so that the
// cursor never wraps to a line the next CR would not return to.
std::size_t usableColumns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return LONGEST_LINE;
  return std::min<std::size_t>(LONGEST_LINE, size.ws_col - 1u);
}

// Writes the first length bytes of what snprintf made in bytes. The line is
// advice: a failed write of it is not worth reporting.
template <std::size_t N>
void writeToTerminal(const char (&bytes)[N], int length) {
  const std::size_t size = std::min(N - 1, static_cast<std::size_t>(std::max(length, 0)));
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(STDERR_FILENO, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

Progress::Progress() : drawable(onOwnTerminal()) {
  // Drawing then never allocates, so the timer cannot fail when memory runs
  // out.
  shown.reserve(LONGEST_LINE);
}

Progress::~Progress() {
  if (!timer.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(lock);
    stopping = true;
  }
  wake.notify_one();
  timer.join();
  erase();
}

void Progress::enter(Phase next, std::size_t cards) {
  const std::lock_guard<std::mutex> held(lock);
  phase = next;
  if (next == Phase::MATCHING) totalCards = cards;
  if (started) return;
  started = true;
  start = std::chrono::steady_clock::now();
  if (!drawable) return;
  try {
    timer = std::thread(&Progress::drawUntilStopped, this);
  } catch (const std::system_error&) {
    // No thread to be had: the run goes on without its progress line.
  }
}

void Progress::say(const std::string& text) {
  const std::lock_guard<std::mutex> held(lock);
  erase();
  std::fputs(text.c_str(), stderr);
}

void Progress::drawUntilStopped() {
  std::unique_lock<std::mutex> held(lock);
  auto next = start + FIRST_DRAW;
  while (!wake.wait_until(held, next, [this] { return stopping; })) {
    char line[LONGEST_LINE + 1];
    describe(line, std::min(sizeof line, usableColumns() + 1));
    draw(line);
    // From now, not from the last turn: a machine that held the timer back
    // gets no burst of draws.
    next = std::chrono::steady_clock::now() + REDRAW;
  }
}

void Progress::describe(char* line, std::size_t size) const {
  switch (phase) {
    case Phase::READING:
      std::snprintf(line, size, "restore-cards: reading the lists");
      break;
    case Phase::MATCHING: {
      const std::size_t done = answeredCards.load(std::memory_order_relaxed);
      const unsigned long long percent = totalCards == 0 ? 100 : 100ull * done / totalCards;
      std::snprintf(line, size, "restore-cards: matching cards: %3llu%% (%zu/%zu)", percent, done, totalCards);
      break;
    }
    case Phase::WRITING:
      std::snprintf(line, size, "restore-cards: writing the files");
      break;
  }
}

void Progress::draw(const char* line) {
  if (shown == line) return;
  // Spaces cover what is left of a longer line drawn before.
  const std::size_t length = std::strlen(line);
  const int cover = static_cast<int>(shown.size() > length ? shown.size() - length : 0);
  char bytes[2 * LONGEST_LINE + 2];
  writeToTerminal(bytes, std::snprintf(bytes, sizeof bytes, "\r%s%*s", line, cover, ""));
  shown.assign(line);
}

void Progress::erase() {
  if (shown.empty()) return;
  char bytes[LONGEST_LINE + 3];
  writeToTerminal(bytes, std::snprintf(bytes, sizeof bytes, "\r%*s\r", static_cast<int>(shown.size()), ""));
  shown.clear();
}
