/*
 * Runs the tool, or a shell script that uses it, as a child process and gathers its exit status,
 * standard output and standard error for the tests. Each kind of run forks, and the child goes
 * through execTool, which never returns, while the parent reads or waits and then fills a ToolRun.
 * Standard error is captured in a file inside a temporary directory of the run; standard output
 * goes to a file or, to test how the tool copes with its reader, into a pipe. Apart from errSoFar,
 * the capture files are read after the child has been reaped, when it can add nothing more.
 */
#include "runTool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "restore-cards-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so dir is taken from pattern afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write test fixture " + name);
}

std::string TempDir::read(const std::string& name) const {
  std::error_code ignored;
  // The link itself is looked at, not its target, and before anything is opened: opening a fifo to
  // read would block until a writer came.
  auto type = std::filesystem::symlink_status(file(name), ignored).type();
  if (type == std::filesystem::file_type::directory) return "<directory>";
  if (type == std::filesystem::file_type::symlink) return "<symlink>";
  if (type == std::filesystem::file_type::fifo) return "<fifo>";
  if (type == std::filesystem::file_type::socket) return "<socket>";
  std::ifstream in(file(name), std::ios::binary);
  if (!in) return "<absent>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the child: standard input from /dev/null, standard output on out,
// standard error into errPath, then the tool in directory, or /bin/sh running
// script when it is given.
[[noreturn]] static void execTool(const std::string& directory, int out, const std::string& errPath,
                                  const std::string& binary, const char* script = nullptr) {
  // The files are opened before chdir, so a relative errPath counts from the test's own directory,
  // while a relative binary counts from the new one. A failed setup ends as 126, a failed exec as
  // 127.
  int in = open("/dev/null", O_RDONLY);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
  dup2(in, 0);
  // The copy made by dup2 lacks the close-on-exec flag, so it outlives the exec while a pipe's
  // original ends close.
  dup2(out, 1);
  dup2(err, 2);
  // As a user's shell starts it, whatever the test runner was started with
  // (a background job ignores SIGINT).
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  if (script != nullptr) {
    execl("/bin/sh", "sh", "-c", script, static_cast<char*>(nullptr));
  } else {
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  }
  _exit(127);
}

// An exit gives its own code, a death by signal 128 plus its number: SIGKILL, 9, gives 137.
static int statusOf(int wstatus) { return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus); }

static int waitForTool(pid_t child) {
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  return statusOf(wstatus);
}

// runTool, or runShell when script is given.
static ToolRun runToEnd(const std::string& directory, const std::string& stdoutPath, const std::string& binary,
                        const char* script) {
  // The captures live outside the directory so the tool sees only its files.
  TempDir capture;
  const std::string outPath = stdoutPath.empty() ? capture.file("out") : stdoutPath;
  const std::string errPath = capture.file("err");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // If this open fails, execTool gets -1 and exits with 126.
    execTool(directory, open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), errPath, binary, script);
  }
  ToolRun run;
  run.status = waitForTool(child);
  run.out = stdoutPath.empty() ? slurp(outPath) : "";
  run.err = slurp(errPath);
  return run;
}

ToolRun runTool(const std::string& directory, const std::string& stdoutPath, const std::string& binary) {
  return runToEnd(directory, stdoutPath, binary, nullptr);
}

// The path stands between single quotes in the script, so spaces in it do no harm, but it must not
// contain a single quote.
ToolRun runShell(const std::string& directory, const std::string& script, const std::string& binary) {
  // Set in the script, not in the environment: the test may run threads.
  const std::string withTool = "TOOL='" + binary + "'\n" + script;
  return runToEnd(directory, "", binary, withTool.c_str());
}

ToolRun runToolIntoNonBlockingPipe(const std::string& directory, const std::string& binary) {
  TempDir capture;
  const std::string errPath = capture.file("err");
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The flag belongs to the open pipe, so the tool inherits it.
  if (fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK) != 0) throw std::runtime_error("fcntl failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) execTool(directory, pipeEnds[1], errPath, binary);
  // While the parent held this end too, read would never return 0 and the loop would not finish.
  close(pipeEnds[1]);
  ToolRun run;
  char block[4096];
  for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("read failed");
    }
    run.out.append(block, static_cast<std::size_t>(got));
    // The pause after each block of at most 4096 bytes lets a fast writer fill the pipe and meet
    // EAGAIN.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(pipeEnds[0]);
  run.status = waitForTool(child);
  run.err = slurp(errPath);
  return run;
}

ToolRun runToolIntoHead(const std::string& directory, bool ignoreSigpipe, const std::string& binary) {
  TempDir capture;
  const std::string errPath = capture.file("err");
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // An ignored signal stays ignored across exec, and execTool resets only three others, so this
    // choice reaches the tool.
    std::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
    execTool(directory, pipeEnds[1], errPath, binary);
  }
  close(pipeEnds[1]);
  // Like head: read in blocks until a newline has come, then stop reading.
  ToolRun run;
  char block[4096];
  ssize_t got = 0;
  while (run.out.find('\n') == std::string::npos && (got = read(pipeEnds[0], block, sizeof block)) > 0) {
    run.out.append(block, static_cast<std::size_t>(got));
  }
  // Closed before the wait: a tool with more to write would otherwise block on a full pipe, and
  // the wait with it.
  close(pipeEnds[0]);
  run.status = waitForTool(child);
  run.err = slurp(errPath);
  return run;
}

ToolProcess::ToolProcess(const std::string& directory, const std::string& binary)
    : outPath(capture.file("out")), errPath(capture.file("err")), child(fork()) {
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) execTool(directory, open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), errPath, binary);
}

ToolProcess::~ToolProcess() {
  if (ended) return;
  kill(child, SIGKILL);
  reap(0);
}

bool ToolProcess::reap(int options) {
  // Once the child is reaped, ended prevents another waitpid and keeps wstatus. With WNOHANG a
  // running child yields 0, which leaves ended false.
  if (!ended && waitpid(child, &wstatus, options) == child) ended = true;
  return ended;
}

bool ToolProcess::running() { return !reap(WNOHANG); }

std::string ToolProcess::errSoFar() const { return slurp(errPath); }

// The limit counts from this call, not from the start of the tool. A child that has already ended
// is never marked as overran, even with a limit of zero, because running is asked first.
ToolRun ToolProcess::finish(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  ToolRun run;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      reap(0);
      run.overran = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.status = statusOf(wstatus);
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  return run;
}
