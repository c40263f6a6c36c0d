#include "parallel/chunkedRun.h"

#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "files/directoryLock.h"
#include "files/fileDescriptor.h"
#include "files/inputFile.h"
#include "files/outputClashes.h"
#include "lists/inputWarnings.h"
#include "parallel/chunkMerge.h"
#include "parallel/chunkSplitter.h"
#include "parallel/parallelRun.h"
#include "parallel/scratchDirectory.h"
#include "parallel/stopSignals.h"
#include "run/restoreCards.h"

namespace {

const std::string CARDS = "scrambled.txt";
const std::string REFERENCE = "reference.txt";

int fail(const std::string& message) {
  std::fprintf(stderr, "restore-cards-parallel: %s\n", message.c_str());
  return 1;
}

// The tool beside this program's own file.
std::string toolBeside() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "restore-cards";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "restore-cards";
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t begin = 0; begin <= directories.size();) {
    std::size_t end = directories.find(':', begin);
    if (end == std::string::npos) end = directories.size();
    const std::string directory = end == begin ? "." : directories.substr(begin, end - begin);
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
    begin = end + 1;
  }
  return false;
}

// The cores this process may run on (taskset counts).
std::size_t localCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&cores));
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

std::string workingDirectory() {
  char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) != nullptr ? directory : ".";
}

}  // namespace

int runChunked(const ParallelOptions& options) {
  // As for the tool, before anything is written, the lock's messages
  // included: standard error into an input would take even the message.
  if (!inputBehind(STDERR_FILENO, {CARDS, REFERENCE}).empty()) return 1;
  const std::string input = inputBehind(STDOUT_FILENO, {CARDS, REFERENCE});
  if (!input.empty()) return fail("standard output is the same file as \"" + input + "\": nothing is run");
  // Held for the whole run, as the tool holds it: no run of either in this
  // directory can mix its files with this one's.
  const DirectoryLock lock;
  std::string reason;
  const FileDescriptor cards(openRegularFile(CARDS, reason));
  if (cards.get() < 0) checkCardsRead(CARDS, "", false, reason);
  // The first block settles what the tool would say of an empty list.
  std::string first(1 << 20, '\0');
  ssize_t got;
  while ((got = read(cards.get(), first.data(), first.size())) < 0 && errno == EINTR) {
    if (caughtSignal() != 0) dieOfCaughtSignal();
  }
  if (got < 0) checkCardsRead(CARDS, "", false, std::strerror(errno));
  first.resize(static_cast<std::size_t>(got));
  checkCardsRead(CARDS, first, true, "");

  WorkerSetup setup;
  setup.tool = toolBeside();
  if (access(setup.tool.c_str(), X_OK) != 0) {
    return fail("cannot run \"" + setup.tool + "\": " + std::strerror(errno));
  }
  if (!onPath("parallel")) return fail("cannot find GNU parallel (the program parallel) on PATH");

  struct stat status;
  const std::uint64_t fileBytes = fstat(cards.get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  const bool remote = !options.hostOptions.empty();
  // Without hosts, parallel is told the cores counted here, so that the
  // chunks are sized for the workers that run them.
  setup.workers = options.workers > 0 ? options.workers : (remote ? 0 : localCores());
  setup.hostOptions = options.hostOptions;
  const ChunkSize size =
      chooseChunkSize(fileBytes, setup.workers > 0 ? setup.workers : localCores(), options.chunkLines);

  ScratchDirectory scratch;
  if (scratch.path().empty()) return fail(scratch.reason());
  setup.scratch = workingDirectory() + "/" + scratch.path();
  ParallelRun run(setup);
  if (!run.started()) return fail("cannot start GNU parallel: " + run.reason());

  // Each chunk goes to parallel as soon as it is complete. Nothing is merged
  // before the whole list has been read: a read error part way then stops
  // the run with nothing printed or written, as it stops the tool.
  LineEndCounter lineEnds;
  const SplitOutcome split =
      splitCards(cards.get(), first, scratch.path(), size, [&run](std::size_t chunk) { return run.submit(chunk); },
                 [] { return caughtSignal() == 0; }, lineEnds);
  run.finishInput();
  if (caughtSignal() != 0) {
    run.stop();
    scratch.remove();
    dieOfCaughtSignal();
  }
  if (split.kind == SplitOutcome::READ_FAILED) {
    run.stop();
    scratch.remove();
    checkCardsRead(CARDS, first, false, split.reason);
  }
  if (split.kind == SplitOutcome::WRITE_FAILED) {
    run.stop();
    return fail(split.reason);
  }

  // The card list's warning is the whole list's, as the tool gives it first;
  // the chunks' own, of their part, are not relayed.
  std::fputs(inputWarning(lineEnds, CARDS, ListFile::CARDS).c_str(), stderr);

  // Then the chunks are merged as their jobs end, in chunk order, while the
  // later jobs go on.
  ChunkMerge merge(scratch.path());
  merge.begin();
  bool broken = false;  // a chunk did not finish: nothing more is merged
  const auto mergeFinished = [&] {
    for (const std::size_t chunk : run.takeFinished()) {
      if (broken || caughtSignal() != 0) break;
      if (chunk != merge.merged() + 1) {
        std::fprintf(stderr, "restore-cards-parallel: GNU parallel reported chunk %zu out of order\n", chunk);
        broken = true;
      } else {
        broken = !merge.add(chunk);
      }
    }
    return !broken && caughtSignal() == 0;
  };
  const timespec pause{0, 2 * 1000 * 1000};
  while (mergeFinished() && run.running()) nanosleep(&pause, nullptr);
  mergeFinished();
  if (caughtSignal() != 0) {
    run.stop();
    merge.abandon();
    scratch.remove();
    dieOfCaughtSignal();
  }
  if (broken) {
    run.stop();
    return 1;
  }
  // Every job ends with status 0 (the tool's trouble is on its standard
  // error, relayed): any other status is parallel's own failure.
  const int parallelStatus = run.wait();
  if (parallelStatus != 0) std::fprintf(stderr, "restore-cards-parallel: GNU parallel ended with status %d\n", parallelStatus);
  if (merge.merged() < split.chunks) {
    return fail("the run of chunk " + std::to_string(merge.merged() + 1) +
                " did not finish; the output files are left as they were");
  }
  if (split.kind == SplitOutcome::STOPPED) {
    return fail("GNU parallel stopped taking chunks after chunk " + std::to_string(split.chunks) +
                "; the output files are left as they were");
  }
  const bool merged = merge.finish();
  if (caughtSignal() != 0) {
    merge.abandon();
    scratch.remove();
    dieOfCaughtSignal();
  }
  return merged && merge.quiet() && parallelStatus == 0 ? 0 : 1;
}
