// Runs the unchanged tool once per chunk through GNU parallel. parallel is
// started with execvp and an argument vector; its one command is fixed text
// whose only variable parts are the chunk numbers it is given and two
// environment variables that the shell expands inside double quotes, never
// interpreting them: no file name or user input becomes shell syntax.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct WorkerSetup {
  std::string tool;     // the tool run on this machine: the one beside the companion
  std::string scratch;  // the scratch directory, absolute
  std::size_t workers = 0;               // -j; 0 leaves parallel's default (a job per core of each host)
  std::vector<std::string> hostOptions;  // "--sshlogin=..." and "--sshloginfile=..."
};

// parallel's arguments (without the program name). Every job runs the tool
// in dir/k with standard output into dir/k/report and standard error into
// dir/k/errors, then prints k; parallel prints those lines in chunk order
// (-k), each once its job has ended. With host options each remote job gets a working directory
// of its own (removed after it), chunk k's scrambled.txt and reference.txt
// (the file the link leads to) are copied there and its four files back,
// and the tool is the restore-cards found on the host's PATH.
std::vector<std::string> parallelArguments(const WorkerSetup& setup);

class ParallelRun {
 public:
  // Starts parallel in setup.scratch, in a process group of its own (so that
  // a terminal's ^C reaches the companion only, which stops it) and ended
  // with SIGTERM should the companion die; its standard input is the pipe of
  // chunk numbers, its standard output the file setup.scratch/finished (a
  // file, which never makes parallel wait for its reader), its standard
  // error the companion's.
  explicit ParallelRun(const WorkerSetup& setup);
  // Stops parallel if it still runs.
  ~ParallelRun();
  ParallelRun(const ParallelRun&) = delete;
  ParallelRun& operator=(const ParallelRun&) = delete;

  // False when parallel could not be started, with reason() saying why.
  bool started() const { return child > 0; }
  const std::string& reason() const { return why; }

  // Hands chunk k to parallel. False when parallel no longer reads (it
  // ended) or a stop signal came.
  bool submit(std::size_t chunk);
  // No more chunks come: parallel ends once the last job has.
  void finishInput();
  // The chunks whose jobs have ended since the last call, in chunk order.
  std::vector<std::size_t> takeFinished();
  // False once parallel has ended (its status is kept for wait()).
  bool running();
  // Waits for parallel to end and returns its exit status (128 + the
  // signal that ended it), or -1 when a stop signal came first: parallel is
  // then stopped first.
  int wait();
  // Ends parallel and its jobs (SIGTERM twice: parallel's way to kill the
  // running jobs, which then remove their temporary files) and waits.
  void stop();

 private:
  void closeInput();

  pid_t child = -1;
  int input = -1;     // the pipe's writing end
  int finished = -1;  // setup.scratch/finished, read as parallel writes it
  std::string unfinishedLine;
  bool ended = false;
  int status = 0;  // parallel's wait status once ended
  std::string why;
};
