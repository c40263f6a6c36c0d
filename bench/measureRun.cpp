// Runs one program and reports what it cost: bench-measure STDOUT PROGRAM
// [ARG...] runs PROGRAM in the current directory with its standard output
// sent to the file STDOUT, and prints "CPU_SECONDS MAX_RSS_KB EXIT_STATUS
// SYSTEM_SECONDS", CPU being user plus system time of the child. The figures are the kernel's
// wait4 accounting, the same source /usr/bin/time reads, but in microseconds
// instead of the hundredths /usr/bin/time prints: the floor runs small
// workloads in a few milliseconds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench-measure STDOUT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  pid_t child = fork();
  if (child < 0) {
    std::perror("bench-measure: fork");
    return 2;
  }
  if (child == 0) {
    int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
      std::perror("bench-measure: cannot open the standard output file");
      _exit(127);
    }
    close(out);
    execv(argv[2], argv + 2);
    std::perror("bench-measure: cannot run the program");
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("bench-measure: wait4");
    return 2;
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  const double system = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d %.6f\n", cpu, usage.ru_maxrss, exitStatus, system);
  return 0;
}
