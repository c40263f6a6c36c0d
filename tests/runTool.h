// Runs the built restore-cards binary in a fresh temporary directory, the way a
// user runs it, and captures what it prints.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return dir; }
  std::string file(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  // Contents of the file; "<absent>", "<directory>", "<fifo>", "<socket>" or
  // "<symlink>" (never followed: it may point at a device) when it is no
  // regular file.
  std::string read(const std::string& name) const;

 private:
  std::string dir;
};

struct ToolRun {
  int status;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  bool overran = false;  // killed for not ending in time (see ToolProcess)
};

// Runs binary with directory as its working directory, standard output going to
// stdoutPath when given (otherwise captured), and standard input closed.
ToolRun runTool(const std::string& directory, const std::string& stdoutPath = "",
                const std::string& binary = RESTORE_CARDS_BINARY);

// Runs script with /bin/sh in directory as runTool runs the tool, with the
// shell variable TOOL naming binary: a user's command line such as
// '"$TOOL" >> scrambledList.txt' or 'ulimit -f 100; exec "$TOOL"'.
ToolRun runShell(const std::string& directory, const std::string& script,
                 const std::string& binary = RESTORE_CARDS_BINARY);

// Runs binary like runTool, but with standard output into a pipe left
// non-blocking, as a caller may leave it, whose reader takes a block at a time
// with a pause after each; out holds all that was read.
ToolRun runToolIntoNonBlockingPipe(const std::string& directory, const std::string& binary = RESTORE_CARDS_BINARY);

// Runs binary like runTool, but with standard output into a pipe that is read
// until the first newline and then closed, as in `restore-cards | head -1`;
// out holds what was read. The tool starts with the system's default action
// for SIGPIPE (killed by it), or with SIGPIPE ignored when ignoreSigpipe is set
// (writes then fail with EPIPE).
ToolRun runToolIntoHead(const std::string& directory, bool ignoreSigpipe = false,
                        const std::string& binary = RESTORE_CARDS_BINARY);

// The binary started like runTool in directory, running while the test goes
// on; killed, if it still runs, when the object goes away.
class ToolProcess {
 public:
  explicit ToolProcess(const std::string& directory, const std::string& binary = RESTORE_CARDS_BINARY);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  pid_t pid() const { return child; }
  bool running();
  // What the tool has written to standard error so far.
  std::string errSoFar() const;
  // Waits for the tool to end, at most limit, and kills it when it has not
  // ended by then: a run that blocks ends the test instead of hanging it.
  ToolRun finish(std::chrono::milliseconds limit);

 private:
  bool reap(int options);  // true once the tool has ended

  TempDir capture;
  const std::string outPath, errPath;  // made before the fork: the test may run threads
  pid_t child;
  bool ended = false;
  int wstatus = 0;
};
