// The progress line through the real binary, with standard error on a
// pseudo-terminal, a file or a pipe. A run is made long by its reader, not by
// its input: standard output goes into a pipe (or onto the terminal) that the
// test leaves unread for a while, so the tool waits part way through its
// report, and so part way through matching, for as long as the test chooses
// on any machine, at no cost in CPU time.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "runTool.h"
#include "testSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the report is left unread: past the second after which the line
// is drawn, with room for a loaded machine.
const milliseconds STALL(1800);

// More report than a pipe or a terminal holds, so that the tool waits.
const std::size_t CARDS = 8000;

enum class ErrorTo { TERMINAL, FILE, PIPE };

struct StalledRun {
  int status = -1;
  std::string out, err;
  bool stalled = false;  // still running when the stall ended
  milliseconds firstErr{-1};  // when the first byte of standard error came, -1 if none did
  std::string skipped;  // why the run could not be made, "" when it was
};

// Reads what fd has now into to; false at its end.
bool readSome(int fd, std::string& to) {
  char block[4096];
  const ssize_t got = read(fd, block, sizeof block);
  if (got > 0) to.append(block, static_cast<std::size_t>(got));
  // A terminal whose other end is closed by all reads as EIO.
  return got > 0 || (got < 0 && errno == EINTR);
}

// Runs the tool in directory with standard error to errTo and standard output
// into a pipe, or onto the terminal when outOnTerminal; leaves standard output
// unread for STALL, reading standard error meanwhile, then reads both to their
// ends.
StalledRun runStalled(const std::string& directory, ErrorTo errTo, bool outOnTerminal) {
  StalledRun run;
  int master = -1, terminal = -1;
  if (errTo == ErrorTo::TERMINAL || outOnTerminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      run.skipped = std::string("no pseudo-terminal to be had: ") + std::strerror(errno);
      return run;
    }
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios mode;
    if (terminal < 0 || tcgetattr(terminal, &mode) != 0) {
      run.skipped = std::string("cannot open the pseudo-terminal: ") + std::strerror(errno);
      return run;
    }
    // Bytes as the tool writes them, no newline turned into CR LF.
    cfmakeraw(&mode);
    tcsetattr(terminal, TCSANOW, &mode);
  }
  TempDir capture;
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (!outOnTerminal && pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (errTo == ErrorTo::PIPE && pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string errPath = capture.file("err");
  const int errFile = errTo == ErrorTo::FILE ? open(errPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  const int childOut = outOnTerminal ? terminal : outPipe[1];
  const int childErr = errTo == ErrorTo::TERMINAL ? terminal : errTo == ErrorTo::PIPE ? errPipe[1] : errFile;

  const auto started = Clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(childOut, 1);
    dup2(childErr, 2);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    execl(RESTORE_CARDS_BINARY, RESTORE_CARDS_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  // Only the child holds the writing ends now, so each read ends when it does.
  for (const int fd : {terminal, outPipe[1], errPipe[1], errFile}) {
    if (fd >= 0) close(fd);
  }
  const int outFrom = outOnTerminal ? master : outPipe[0];
  const int errFrom = errTo == ErrorTo::TERMINAL ? master : errPipe[0];

  // The stall: standard error is read (unless it shares the terminal with
  // the unread report), standard output is not.
  const bool errReadable = errFrom >= 0 && !(outOnTerminal && errFrom == master);
  for (auto now = Clock::now(); now < started + STALL; now = Clock::now()) {
    if (!errReadable) {
      usleep(10000);
      continue;
    }
    struct pollfd wait = {errFrom, POLLIN, 0};
    const int left = static_cast<int>(std::chrono::duration_cast<milliseconds>(started + STALL - now).count());
    if (poll(&wait, 1, std::max(left, 1)) > 0) {
      const std::size_t before = run.err.size();
      if (!readSome(errFrom, run.err)) break;
      if (before == 0 && !run.err.empty()) {
        run.firstErr = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
      }
    }
  }
  int wstatus = 0;
  run.stalled = waitpid(child, &wstatus, WNOHANG) == 0;

  // Then everything, until every reader is at its end.
  std::vector<struct pollfd> readers = {{outFrom, POLLIN, 0}};
  if (errFrom >= 0 && errFrom != outFrom) readers.push_back({errFrom, POLLIN, 0});
  while (!readers.empty()) {
    if (poll(readers.data(), readers.size(), 10000) <= 0) break;
    for (std::size_t i = readers.size(); i-- > 0;) {
      if (readers[i].revents == 0) continue;
      // On a shared terminal the report and standard error come as one.
      std::string& to = readers[i].fd == outFrom ? run.out : run.err;
      if (!readSome(readers[i].fd, to)) {
        close(readers[i].fd);
        readers.erase(readers.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  if (run.stalled) waitpid(child, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (errTo == ErrorTo::FILE) run.err = capture.read("err");
  return run;
}

// The lines a terminal shows after text is written on it from the start of
// an empty line: a CR goes back to the line's start, a newline to the next
// line's; trailing spaces and empty lines at the end are dropped.
std::vector<std::string> screen(const std::string& text) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string report() {
  std::string out;
  for (std::size_t i = 0; i < CARDS; ++i) out += "Repaired card: Cat\n";
  return out + counts(CARDS, CARDS);
}

void writeCards(const TempDir& dir) {
  std::string cards;
  for (std::size_t i = 0; i < CARDS; ++i) cards += "Cat|B|1|Beast|2\n";
  dir.write("scrambled.txt", cards);
  dir.write("reference.txt", "Cat\n");
}

TEST(ProgressLine, DrawnOnTheTerminalOfALongRunAndErasedAtItsEnd) {
  const struct {
    const char* what;
    bool trouble;  // repairedCards.txt cannot be written
  } cases[] = {{"a run without trouble leaves the terminal as it was", false},
               {"a message is written on a line of its own, the progress line erased first", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeCards(dir);
    if (c.trouble) {
      ASSERT_EQ(0, mkdir(dir.file("repairedCards.txt").c_str(), 0755));
    }
    const StalledRun run = runStalled(dir.path(), ErrorTo::TERMINAL, false);
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    ASSERT_TRUE(run.stalled) << "the tool ended before its report was read";

    // Not before a second has passed, then drawn over itself with a CR,
    // counting the cards answered while the report waits.
    EXPECT_GE(run.firstErr.count(), 950) << run.err;
    const std::regex drawn("\rrestore-cards: matching cards: +([0-9]+)% \\(([0-9]+)/8000\\)");
    std::smatch line;
    ASSERT_TRUE(std::regex_search(run.err, line, drawn)) << run.err;
    EXPECT_LT(std::stoul(line[2]), CARDS);
    EXPECT_EQ(std::stoul(line[2]) * 100 / CARDS, std::stoul(line[1]));

    const std::vector<std::string> expected =
        c.trouble ? std::vector<std::string>{"restore-cards: cannot write \"repairedCards.txt\": Is a directory"}
                  : std::vector<std::string>{};
    EXPECT_EQ(expected, screen(run.err)) << run.err;
    EXPECT_EQ(c.trouble ? 1 : 0, run.status);
    EXPECT_EQ(report(), run.out);
    EXPECT_EQ(c.trouble ? "<directory>" : dir.read("scrambledList.txt"), dir.read("repairedCards.txt"));
  }
}

TEST(ProgressLine, NotDrawnWhereItWouldNotBeSeenAlone) {
  const struct {
    const char* what;
    ErrorTo err;
    bool outOnTerminal;
  } cases[] = {{"standard error is a file", ErrorTo::FILE, false},
               {"standard error is a pipe", ErrorTo::PIPE, false},
               {"the report goes to the same terminal", ErrorTo::TERMINAL, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeCards(dir);
    const StalledRun run = runStalled(dir.path(), c.err, c.outOnTerminal);
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    ASSERT_TRUE(run.stalled) << "the tool ended before its report was read";
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    // On the shared terminal the report is all there is, byte for byte.
    EXPECT_EQ(report(), run.out);
    EXPECT_EQ(dir.read("scrambledList.txt"), dir.read("repairedCards.txt"));
  }
}

}  // namespace
