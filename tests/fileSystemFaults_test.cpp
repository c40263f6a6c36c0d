// The file system and signals against the real binary, each case in a fresh
// directory: outputs that are FIFOs, links to an input or a full disk; inputs
// that cannot seek, fail at once or are swapped for a FIFO; a FIFO's reader
// that goes away; two runs in one directory. Every run is bounded by LIMIT, so
// a run that blocks fails its test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "runTool.h"
#include "testSupport.h"

namespace {

const std::chrono::milliseconds LIMIT(1000);

// Every card repaired, and each output larger than the 64 KiB that a stream
// buffer or a pipe holds, so that writing fails part way and not at close.
struct Deck {
  std::string scrambled, reference = "Tiny Robot\n", report, repaired;
  explicit Deck(int cards) {
    for (int i = 0; i < cards; ++i) {
      scrambled += "Tiny Robto|A|3|Spell|4\n";
      report += "Repaired card: Tiny Robot\n";
      repaired += "Tiny Robot|A|3|Spell|4\n";
    }
    report += counts(cards, cards);
  }
  void writeTo(const TempDir& dir) const {
    dir.write("scrambled.txt", scrambled);
    dir.write("reference.txt", reference);
  }
};
const Deck LARGE(8000);
const Deck SMALL(1);

// Outputs of thousands of lines are compared without printing them: a short
// text in full, a long one by its size and its start.
::testing::AssertionResult same(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  auto shown = [](const std::string& text) {
    return text.size() <= 200 ? "\"" + text + "\""
                              : std::to_string(text.size()) + " bytes: \"" + text.substr(0, 60) + "...\"";
  };
  return ::testing::AssertionFailure() << "expected " << shown(expected) << "\n     got " << shown(actual);
}

// The tool run in dir; one that blocks is killed after LIMIT.
ToolRun runBounded(const TempDir& dir) {
  ToolRun run = ToolProcess(dir.path()).finish(LIMIT);
  EXPECT_FALSE(run.overran) << "the tool blocked";
  return run;
}

std::function<void(const TempDir&)> symlinkTo(const std::string& target, const std::string& name) {
  return [=](const TempDir& dir) { std::filesystem::create_symlink(target, dir.file(name)); };
}

std::function<void(const TempDir&)> fifo(const std::string& name) {
  return [=](const TempDir& dir) { ASSERT_EQ(0, mkfifo(dir.file(name).c_str(), 0644)); };
}

TEST(FileSystemFaults, AnOutputThatCannotBeWrittenIsLeftAloneAndTheRunGoesOn) {
  const struct {
    const char* what;
    std::string output;  // the one that cannot be written
    std::function<void(const TempDir&)> prepare;
    std::string reason;
    std::string leftAs;  // how that output reads afterwards
  } cases[] = {
      {"a FIFO with no reader as the repaired cards", "repairedCards.txt", fifo("repairedCards.txt"),
       "it is a FIFO with no reader", "<fifo>"},
      {"a FIFO with no reader as the scrambled list", "scrambledList.txt", fifo("scrambledList.txt"),
       "it is a FIFO with no reader", "<fifo>"},
      {"the repaired cards linked to the cards", "repairedCards.txt", symlinkTo("scrambled.txt", "repairedCards.txt"),
       "it is the same file as \"scrambled.txt\"", "<symlink>"},
      {"the scrambled list linked to the cards", "scrambledList.txt", symlinkTo("scrambled.txt", "scrambledList.txt"),
       "it is the same file as \"scrambled.txt\"", "<symlink>"},
      {"the repaired cards linked to the reference list", "repairedCards.txt",
       symlinkTo("reference.txt", "repairedCards.txt"), "it is the same file as \"reference.txt\"", "<symlink>"},
      {"the scrambled list a hard link of the reference list", "scrambledList.txt",
       [](const TempDir& dir) {
         std::filesystem::create_hard_link(dir.file("reference.txt"), dir.file("scrambledList.txt"));
       },
       "it is the same file as \"reference.txt\"", LARGE.reference},
      {"the repaired cards on a full disk, more than a buffer's worth", "repairedCards.txt",
       symlinkTo("/dev/full", "repairedCards.txt"), "No space left on device", "<symlink>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LARGE.writeTo(dir);
    c.prepare(dir);
    ToolRun run = runBounded(dir);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("restore-cards: cannot write \"" + c.output + "\": " + c.reason + "\n", run.err);
    EXPECT_TRUE(same(LARGE.report, run.out));
    const bool repairedFails = c.output == "repairedCards.txt";
    EXPECT_TRUE(same(repairedFails ? c.leftAs : LARGE.repaired, dir.read("repairedCards.txt")));
    EXPECT_TRUE(same(repairedFails ? LARGE.scrambled : c.leftAs, dir.read("scrambledList.txt")));
    EXPECT_TRUE(same(LARGE.scrambled, dir.read("scrambled.txt"))) << "an input was changed";
    EXPECT_TRUE(same(LARGE.reference, dir.read("reference.txt"))) << "an input was changed";
  }
}

// What the FIFO holds now, without waiting for more.
std::string readAvailable(int fd) {
  std::string got;
  char block[4096];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) got.append(block, static_cast<std::size_t>(n));
  return got;
}

TEST(FileSystemFaults, AFifoWithAReaderTheNullDeviceAndALinkToAFileAreWritten) {
  int reader = -1;
  const struct {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    // What reached the repaired cards' destination; nullptr: nothing to see.
    std::function<std::string(const TempDir&)> arrived;
  } cases[] = {
      {"a FIFO with a reader",
       [&](const TempDir& dir) {
         fifo("repairedCards.txt")(dir);
         reader = open(dir.file("repairedCards.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ASSERT_LE(0, reader);
       },
       [&](const TempDir&) {
         const std::string got = readAvailable(reader);
         close(reader);
         return got;
       }},
      {"a link to the null device", symlinkTo("/dev/null", "repairedCards.txt"), nullptr},
      {"a link to a longer regular file, which is truncated",
       [](const TempDir& dir) {
         dir.write("target.txt", LARGE.scrambled);
         symlinkTo("target.txt", "repairedCards.txt")(dir);
       },
       [](const TempDir& dir) { return dir.read("target.txt"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SMALL.writeTo(dir);
    c.prepare(dir);
    ToolRun run = runBounded(dir);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(SMALL.report, run.out);
    if (c.arrived) {
      EXPECT_EQ(SMALL.repaired, c.arrived(dir));
    }
    EXPECT_EQ(SMALL.scrambled, dir.read("scrambledList.txt"));
  }
}

TEST(FileSystemFaults, AFifoWhoseReaderGoesAwayIsReportedAndTheRunGoesOn) {
  TempDir dir;
  LARGE.writeTo(dir);
  fifo("repairedCards.txt")(dir);
  const int reader = open(dir.file("repairedCards.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_LE(0, reader);
  ToolProcess tool(dir.path());
  // Read a little of what comes, then go away while the tool is still writing.
  pollfd ready{reader, POLLIN, 0};
  ASSERT_EQ(1, poll(&ready, 1, static_cast<int>(LIMIT.count()))) << "nothing came through the FIFO";
  char block[4096];
  EXPECT_LT(0, read(reader, block, sizeof block));
  close(reader);
  ToolRun run = tool.finish(LIMIT);
  EXPECT_FALSE(run.overran) << "the tool blocked";
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("restore-cards: cannot write \"repairedCards.txt\": Broken pipe\n", run.err);
  EXPECT_TRUE(same(LARGE.report, run.out));
  EXPECT_TRUE(same(LARGE.scrambled, dir.read("scrambledList.txt")));
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileSystemFaults, InputsThatCannotSeekAreReadWholeAndAReadErrorIsReported) {
  // Files under /proc report the size 0; /proc/version cannot seek to its end
  // and /proc/self/mem fails its first read (nothing is mapped at address 0).
  const std::string version = contentOf("/proc/version");
  ASSERT_FALSE(version.empty());
  ASSERT_EQ('\n', version.back());
  ASSERT_EQ(std::string::npos, version.find_first_of(std::string("|\0", 2))) << "the fixture wants a single field";
  const std::string name = version.substr(0, version.size() - 1);
  const std::string card = name + "||||\n";
  const struct {
    const char* what;
    std::string scrambled, reference;  // a path starting with "/" is linked to
    int status;
    std::string err, out, repaired;
  } cases[] = {
      {"cards from /proc/version", "/proc/version", version, 0, "", "Repaired card: " + name + "\n" + counts(1, 1),
       card},
      {"reference names from /proc/version", version, "/proc/version", 0, "",
       "Repaired card: " + name + "\n" + counts(1, 1), card},
      {"reference names from /proc/self/mem: an error before the first byte leaves the list empty", version,
       "/proc/self/mem", 1, "restore-cards: cannot read reference names from \"reference.txt\": Input/output error\n",
       counts(1, 0), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [file, content] : {std::pair{"scrambled.txt", c.scrambled}, {"reference.txt", c.reference}}) {
      if (content[0] == '/') {
        symlinkTo(content, file)(dir);
      } else {
        dir.write(file, content);
      }
    }
    ToolRun run = runBounded(dir);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.repaired, dir.read("repairedCards.txt"));
    EXPECT_EQ(card, dir.read("scrambledList.txt"));
  }
}

// Whether /proc/locks shows pid waiting for a lock; a waiter's line reads
// "N: -> FLOCK ADVISORY WRITE <pid> ...".
bool waitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, type, kind, access;
    pid_t holder = 0;
    if (fields >> number >> arrow >> type >> kind >> access >> holder && arrow == "->" && holder == pid) return true;
  }
  return false;
}

TEST(FileSystemFaults, ASecondRunInTheDirectoryWaitsForTheFirst) {
  TempDir dir;
  SMALL.writeTo(dir);
  // The test is the first run: it holds the directory's lock as the tool does.
  const int first = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_LE(0, first);
  ASSERT_EQ(0, flock(first, LOCK_EX));
  ToolProcess second(dir.path());
  const auto deadline = std::chrono::steady_clock::now() + LIMIT;
  while (!waitsForALock(second.pid()) && second.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(waitsForALock(second.pid())) << "the second run does not wait for the directory's lock";
  EXPECT_EQ("<absent>", dir.read("repairedCards.txt")) << "written while the first run holds the lock";
  EXPECT_EQ("<absent>", dir.read("scrambledList.txt")) << "written while the first run holds the lock";
  flock(first, LOCK_UN);
  close(first);
  ToolRun run = second.finish(LIMIT);
  EXPECT_FALSE(run.overran) << "the second run did not end once the lock was free";
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(SMALL.report, run.out);
  EXPECT_EQ(SMALL.repaired, dir.read("repairedCards.txt"));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files.insert(entry.path().filename().string());
  }
  EXPECT_EQ((std::set<std::string>{"reference.txt", "repairedCards.txt", "scrambled.txt", "scrambledList.txt"}), files)
      << "a lock file was left";
}

TEST(FileSystemFaults, AnInputSwappedForAFifoNeverBlocksTheRun) {
  // A check by name and a later open by name can see different files: here
  // the input and a FIFO without a writer change places as fast as they can,
  // while the tool runs again and again.
  const int RUNS = 30;
  for (const std::string input : {"scrambled.txt", "reference.txt"}) {
    SCOPED_TRACE(input);
    TempDir dir;
    SMALL.writeTo(dir);
    fifo("fifo")(dir);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop) renameat2(AT_FDCWD, dir.file(input).c_str(), AT_FDCWD, dir.file("fifo").c_str(), RENAME_EXCHANGE);
    });
    for (int i = 0; i < RUNS; ++i) {
      SCOPED_TRACE("run " + std::to_string(i));
      ToolRun run = runBounded(dir);
      const bool refused = run.err.find("\"" + input + "\": it is not a regular file") != std::string::npos;
      EXPECT_TRUE((run.status == 0 && run.err.empty()) || (run.status == 1 && refused)) << run.err;
      if (run.overran) break;
    }
    stop = true;
    swapper.join();
  }
}

}  // namespace
