#include "parallel/parallelRun.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "parallel/stopSignals.h"

namespace {

// Run by parallel's shell (/bin/sh on this machine, the login shell on a
// remote host) in the job's working directory; {} is the chunk number.
// RESTORE_CARDS_SCRATCH and RESTORE_CARDS_TOOL are set for the local jobs
// only: a remote job runs in the directory its files were copied to and
// takes restore-cards from its PATH. The job then prints its chunk number
// whatever the tool's status: the tool says every trouble on standard error,
// which the merge relays.
const char* const JOB =
    "cd \"${RESTORE_CARDS_SCRATCH:-.}\"/{} && \"${RESTORE_CARDS_TOOL:-restore-cards}\" >report 2>errors; echo {}";

}  // namespace

std::vector<std::string> parallelArguments(const WorkerSetup& setup) {
  std::vector<std::string> args = {"--will-cite", "--halt", "never", "--keep-order"};
  if (setup.workers > 0) {
    args.push_back("-j");
    args.push_back(std::to_string(setup.workers));
  }
  if (!setup.hostOptions.empty()) {
    args.insert(args.end(), setup.hostOptions.begin(), setup.hostOptions.end());
    // -L: the link to reference.txt arrives as the file it leads to.
    for (const char* option : {"--workdir", "...", "--cleanup", "--rsync-opts", "-rLDzR", "--transferfile",
                               "{}/scrambled.txt", "--transferfile", "{}/reference.txt", "--return", "{}/report",
                               "--return", "{}/errors", "--return", "{}/repairedCards.txt", "--return",
                               "{}/scrambledList.txt"}) {
      args.push_back(option);
    }
  }
  args.push_back(JOB);
  return args;
}

ParallelRun::ParallelRun(const WorkerSetup& setup) {
  const std::string finishedPath = setup.scratch + "/finished";
  const int finishedOut = open(finishedPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
  finished = open(finishedPath.c_str(), O_RDONLY | O_CLOEXEC);
  int ends[2];
  if (finishedOut < 0 || finished < 0 || pipe2(ends, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    if (finishedOut >= 0) close(finishedOut);
    return;
  }
  std::vector<std::string> args = parallelArguments(setup);
  args.insert(args.begin(), "parallel");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Set here, before the fork: the child only calls what is safe after one.
  setenv("RESTORE_CARDS_TOOL", setup.tool.c_str(), 1);
  setenv("RESTORE_CARDS_SCRATCH", setup.scratch.c_str(), 1);
  // The job is written for a POSIX shell, whatever the user's shell is.
  setenv("PARALLEL_SHELL", "/bin/sh", 1);
  const pid_t parent = getpid();
  child = fork();
  if (child < 0) {
    why = std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    close(finishedOut);
    return;
  }
  if (child == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
    for (const int signal : {SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    if (dup2(ends[0], STDIN_FILENO) < 0 || dup2(finishedOut, STDOUT_FILENO) < 0 ||
        chdir(setup.scratch.c_str()) != 0) {
      _exit(126);
    }
    execvp("parallel", argv.data());
    const char* reason = std::strerror(errno);
    const char* prefix = "restore-cards-parallel: cannot run GNU parallel: ";
    if (write(STDERR_FILENO, prefix, std::strlen(prefix)) > 0 && write(STDERR_FILENO, reason, std::strlen(reason)) > 0) {
      (void)!write(STDERR_FILENO, "\n", 1);
    }
    _exit(127);
  }
  setpgid(child, child);
  close(ends[0]);
  close(finishedOut);
  input = ends[1];
}

ParallelRun::~ParallelRun() {
  closeInput();
  if (child > 0) stop();
  if (finished >= 0) close(finished);
}

std::vector<std::size_t> ParallelRun::takeFinished() {
  std::vector<std::size_t> chunks;
  char block[4096];
  ssize_t got;
  while ((got = read(finished, block, sizeof block)) > 0) unfinishedLine.append(block, static_cast<std::size_t>(got));
  std::size_t begin = 0;
  for (std::size_t end; (end = unfinishedLine.find('\n', begin)) != std::string::npos; begin = end + 1) {
    chunks.push_back(std::strtoull(unfinishedLine.c_str() + begin, nullptr, 10));
  }
  unfinishedLine.erase(0, begin);
  return chunks;
}

bool ParallelRun::running() {
  if (!ended && child > 0 && waitpid(child, &status, WNOHANG) == child) ended = true;
  return !ended;
}

bool ParallelRun::submit(std::size_t chunk) {
  const std::string line = std::to_string(chunk) + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    if (caughtSignal() != 0) return false;
    const ssize_t put = write(input, line.data() + done, line.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void ParallelRun::finishInput() { closeInput(); }

void ParallelRun::closeInput() {
  if (input >= 0) close(input);
  input = -1;
}

int ParallelRun::wait() {
  closeInput();
  while (!ended) {
    if (caughtSignal() != 0) {
      stop();
      return -1;
    }
    const pid_t gone = waitpid(child, &status, 0);
    if (gone == child) ended = true;
    if (gone < 0 && errno != EINTR) return 126;
  }
  child = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ParallelRun::stop() {
  closeInput();
  if (child <= 0 || ended) {
    child = -1;
    return;
  }
  // parallel takes the first SIGTERM as "start no new job", the second as
  // "kill the running ones" (by its --termseq, SIGTERM first).
  kill(child, SIGTERM);
  const timespec pause{0, 200 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  kill(child, SIGTERM);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ended = true;
  child = -1;
}
