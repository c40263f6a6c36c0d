// The file system and signals against the real binary, each case in a fresh
// directory: outputs that are FIFOs, sockets, links to an input or to each
// other, standard output, read-only, immutable or on a full disk (a small
// file system mounted where that is allowed); outputs replaced whole, keeping
// their mode and their links, or kept whole when a write fails or a signal
// interrupts it, with no temporary file left; inputs that cannot seek, fail at
// once or are swapped for a FIFO; a FIFO's reader that goes away; two runs in
// one directory. Every run is bounded by a time limit, so a run that blocks
// fails its test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The tool run in dir; one that blocks is killed after limit.
ToolRun runBounded(const TempDir& dir, std::chrono::milliseconds limit = LIMIT) {
  ToolRun run = ToolProcess(dir.path()).finish(limit);
  EXPECT_FALSE(run.overran) << "the tool blocked";
  return run;
}

std::function<void(const TempDir&)> symlinkTo(const std::string& target, const std::string& name) {
  return [=](const TempDir& dir) { std::filesystem::create_symlink(target, dir.file(name)); };
}

std::function<void(const TempDir&)> fifo(const std::string& name) {
  return [=](const TempDir& dir) { ASSERT_EQ(0, mkfifo(dir.file(name).c_str(), 0644)); };
}

// A Unix socket that a server bound and closed: its name stays.
std::function<void(const TempDir&)> boundSocket(const std::string& name) {
  return [=](const TempDir& dir) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir.file(name);
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_LE(0, server);
    EXPECT_EQ(0, bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    close(server);
  };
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
      {"a socket as the repaired cards", "repairedCards.txt", boundSocket("repairedCards.txt"),
       "it is a socket, which cannot be written as a file", "<socket>"},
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
      {"a link to a longer regular file, which is replaced",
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

// Takes the directory's lock as a run of the tool does; the descriptor that
// holds it, or -1.
int lockDirectory(const TempDir& dir) {
  const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

const std::string WAITING = "restore-cards: waiting for another run in this directory to finish\n";

TEST(FileSystemFaults, ASecondRunInTheDirectoryWaitsForTheFirstAndSaysSo) {
  TempDir dir;
  SMALL.writeTo(dir);
  // The test is the first run: it holds the directory's lock as the tool does.
  const int first = lockDirectory(dir);
  ASSERT_LE(0, first);
  ToolProcess second(dir.path());
  const auto deadline = std::chrono::steady_clock::now() + 3 * LIMIT;
  while (second.errSoFar().empty() && second.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(WAITING, second.errSoFar()) << "the second run does not say that it waits";
  EXPECT_TRUE(second.running()) << "the second run did not wait for the directory's lock";
  EXPECT_EQ("<absent>", dir.read("repairedCards.txt")) << "written while the first run holds the lock";
  EXPECT_EQ("<absent>", dir.read("scrambledList.txt")) << "written while the first run holds the lock";
  flock(first, LOCK_UN);
  close(first);
  ToolRun run = second.finish(LIMIT);
  EXPECT_FALSE(run.overran) << "the second run did not end once the lock was free";
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(WAITING, run.err) << "said more than once";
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

// Whether name is one of the tool's temporary names for the repaired cards:
// the mark and 16 hexadecimal digits.
bool isTemporaryOfRepaired(const std::string& name) {
  const std::string prefix = ".repairedCards.txt.restore-cards-tmp.";
  return name.size() == prefix.size() + 16 && name.compare(0, prefix.size(), prefix) == 0 &&
         name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

const std::string PREVIOUS = "the previous run's file\n";

void writePreviousOutputs(const TempDir& dir) {
  dir.write("repairedCards.txt", PREVIOUS);
  dir.write("scrambledList.txt", PREVIOUS);
}

// The tool run by script on SMALL in dir, once prepare has made the outputs.
ToolRun runShellOnSmall(const TempDir& dir, const std::function<void(const TempDir&)>& prepare,
                        const std::string& script) {
  SMALL.writeTo(dir);
  prepare(dir);
  return runShell(dir.path(), script);
}

TEST(FileSystemFaults, ARegularOutputIsReplacedKeepingItsModeAndItsLink) {
  const struct {
    const char* what;
    std::string script;
    std::function<void(const TempDir&)> prepare;
    std::string written;  // the file that takes the repaired cards
    mode_t mode;
    bool link;  // repairedCards.txt is still a symbolic link
  } cases[] = {
      {"an existing file keeps its mode, not the umask's", "umask 077; exec \"$TOOL\"",
       [](const TempDir& dir) {
         writePreviousOutputs(dir);
         ASSERT_EQ(0, chmod(dir.file("repairedCards.txt").c_str(), 0604));
       },
       "repairedCards.txt", 0604, false},
      {"a new file gets 0666 less the umask", "umask 027; exec \"$TOOL\"", [](const TempDir&) {},
       "repairedCards.txt", 0640, false},
      {"a link to a file in another directory stays, and that file is replaced", "umask 022; exec \"$TOOL\"",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("elsewhere"));
         dir.write("elsewhere/kept.txt", PREVIOUS);
         ASSERT_EQ(0, chmod(dir.file("elsewhere/kept.txt").c_str(), 0600));
         symlinkTo("elsewhere/kept.txt", "repairedCards.txt")(dir);
       },
       "elsewhere/kept.txt", 0600, true},
      {"a dangling link stays, and the file it names is made", "umask 022; exec \"$TOOL\"",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("elsewhere"));
         symlinkTo("elsewhere/new.txt", "repairedCards.txt")(dir);
       },
       "elsewhere/new.txt", 0644, true},
      {"a hard link elsewhere keeps the previous file", "umask 022; exec \"$TOOL\"",
       [](const TempDir& dir) {
         writePreviousOutputs(dir);
         std::filesystem::create_hard_link(dir.file("repairedCards.txt"), dir.file("other.txt"));
       },
       "repairedCards.txt", 0644, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ToolRun run = runShellOnSmall(dir, c.prepare, c.script);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(SMALL.report, run.out);
    EXPECT_EQ(SMALL.repaired, dir.read(c.written));
    struct stat status;
    ASSERT_EQ(0, stat(dir.file(c.written).c_str(), &status));
    EXPECT_EQ(c.mode, status.st_mode & 07777);
    EXPECT_EQ(c.link ? "<symlink>" : SMALL.repaired, dir.read("repairedCards.txt"));
    if (std::filesystem::exists(dir.file("other.txt"))) {
      EXPECT_EQ(PREVIOUS, dir.read("other.txt"));
    }
    EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
    if (std::filesystem::exists(dir.file("elsewhere"))) {
      EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.file("elsewhere")));
    }
  }
}

TEST(FileSystemFaults, ARunByRootKeepsTheOwnerAndGroupOfAReplacedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const uid_t someone = 65534;  // nobody, whether or not the system names it
  TempDir dir;
  ToolRun run = runShellOnSmall(
      dir,
      [&](const TempDir& d) {
        writePreviousOutputs(d);
        ASSERT_EQ(0, chown(d.file("repairedCards.txt").c_str(), someone, someone));
        ASSERT_EQ(0, chmod(d.file("repairedCards.txt").c_str(), 04640));
      },
      "exec \"$TOOL\"");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(SMALL.repaired, dir.read("repairedCards.txt"));
  struct stat status;
  ASSERT_EQ(0, stat(dir.file("repairedCards.txt").c_str(), &status));
  EXPECT_EQ(someone, status.st_uid);
  EXPECT_EQ(someone, status.st_gid);
  EXPECT_EQ(04640u, status.st_mode & 07777) << "the set-user-ID bit survives the change of owner";
}

TEST(FileSystemFaults, AnOutputThatIsTheOtherOutputOrStandardOutputIsWrittenOnce) {
  const struct {
    const char* what;
    std::string script;
    std::function<void(const TempDir&)> prepare;
    std::string err, out, repaired, scrambledList;
    std::string deck = "";  // what out/deck.txt holds, when it is used
  } cases[] = {
      {"standard output into the repaired cards: the report goes there", "\"$TOOL\" > repairedCards.txt",
       writePreviousOutputs, "cannot write \"repairedCards.txt\": it is the same file as standard output", "",
       SMALL.report, SMALL.scrambled},
      {"standard output appended to the scrambled list", "\"$TOOL\" >> scrambledList.txt", writePreviousOutputs,
       "cannot write \"scrambledList.txt\": it is the same file as standard output", "", SMALL.repaired,
       PREVIOUS + SMALL.report},
      {"the two outputs hard links of one file: the second keeps it", "exec \"$TOOL\"",
       [](const TempDir& dir) {
         dir.write("repairedCards.txt", PREVIOUS);
         std::filesystem::create_hard_link(dir.file("repairedCards.txt"), dir.file("scrambledList.txt"));
       },
       "cannot write \"scrambledList.txt\": it is the same file as \"repairedCards.txt\"", SMALL.report,
       SMALL.repaired, PREVIOUS},
      {"the repaired cards a link to the scrambled list", "exec \"$TOOL\"",
       [](const TempDir& dir) {
         writePreviousOutputs(dir);
         std::filesystem::remove(dir.file("repairedCards.txt"));
         symlinkTo("scrambledList.txt", "repairedCards.txt")(dir);
       },
       "cannot write \"scrambledList.txt\": it is the same file as \"repairedCards.txt\"", SMALL.report, "<symlink>",
       SMALL.repaired},
      {"the scrambled list a link to the repaired cards", "exec \"$TOOL\"",
       [](const TempDir& dir) {
         writePreviousOutputs(dir);
         std::filesystem::remove(dir.file("scrambledList.txt"));
         symlinkTo("repairedCards.txt", "scrambledList.txt")(dir);
       },
       "cannot write \"scrambledList.txt\": it is the same file as \"repairedCards.txt\"", SMALL.report,
       SMALL.repaired, "<symlink>"},
      {"the scrambled list a link to the repaired cards, neither there yet", "exec \"$TOOL\"",
       symlinkTo("repairedCards.txt", "scrambledList.txt"),
       "cannot write \"scrambledList.txt\": it is the same file as \"repairedCards.txt\"", SMALL.report,
       SMALL.repaired, "<symlink>"},
      {"both outputs links to one name in another directory, not there yet", "exec \"$TOOL\"",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("out"));
         symlinkTo("out/deck.txt", "repairedCards.txt")(dir);
         symlinkTo("out/../out/deck.txt", "scrambledList.txt")(dir);
       },
       "cannot write \"scrambledList.txt\": it is the same file as \"repairedCards.txt\"", SMALL.report,
       "<symlink>", "<symlink>", SMALL.repaired},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ToolRun run = runShellOnSmall(dir, c.prepare, c.script);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("restore-cards: " + c.err + "\n", run.err);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.repaired, dir.read("repairedCards.txt"));
    EXPECT_EQ(c.scrambledList, dir.read("scrambledList.txt"));
    if (!c.deck.empty()) {
      EXPECT_EQ(c.deck, dir.read("out/deck.txt"));
    }
    EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
  }
}

TEST(FileSystemFaults, StandardOutputOrErrorIntoAnInputStopsTheRunBeforeAnything) {
  const std::string stopped =
      "\", an input, which the report would be written into (check failed: reportInto.empty())\n";
  const struct {
    const char* script;
    std::string err;  // what the test sees of standard error
  } cases[] = {
      {"\"$TOOL\" >> scrambled.txt", "restore-cards: standard output is the same file as \"scrambled.txt" + stopped},
      {"\"$TOOL\" >> reference.txt", "restore-cards: standard output is the same file as \"reference.txt" + stopped},
      // The message would land in the input: there is none.
      {"\"$TOOL\" 2>> reference.txt", ""},
      {"\"$TOOL\" 2>> scrambled.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    ToolRun run = runShellOnSmall(dir, [](const TempDir&) {}, c.script);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(SMALL.scrambled, dir.read("scrambled.txt")) << "an input was changed";
    EXPECT_EQ(SMALL.reference, dir.read("reference.txt")) << "an input was changed";
    EXPECT_EQ("<absent>", dir.read("repairedCards.txt"));
    EXPECT_EQ("<absent>", dir.read("scrambledList.txt"));
  }
}

TEST(FileSystemFaults, StandardErrorIntoAnInputStopsTheRunBeforeItWaitsForTheLock) {
  // The wait would be said on standard error, into the input.
  TempDir dir;
  SMALL.writeTo(dir);
  const int first = lockDirectory(dir);
  ASSERT_LE(0, first);
  std::thread release([first] {
    std::this_thread::sleep_for(3 * LIMIT / 2);
    close(first);
  });
  ToolRun run = runShell(dir.path(), "\"$TOOL\" 2>> scrambled.txt");
  release.join();
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(SMALL.scrambled, dir.read("scrambled.txt")) << "an input was changed";
  EXPECT_EQ("<absent>", dir.read("repairedCards.txt"));
}

TEST(FileSystemFaults, AnOutputThatIsStandardErrorIsNotWrittenAndKeepsTheMessages) {
  const std::string isStandardError = "\": it is the same file as standard error\n";
  const struct {
    const char* what;
    std::string script;
    std::function<void(const TempDir&)> prepare;
    std::string out;
    std::string messagesIn;  // the file standard error went into
    std::string messages;
    std::string repaired, scrambledList;
  } cases[] = {
      {"standard error into the repaired cards, with the reference list missing", "\"$TOOL\" 2> repairedCards.txt",
       [](const TempDir& dir) { std::filesystem::remove(dir.file("reference.txt")); }, counts(1, 0),
       "repairedCards.txt",
       "restore-cards: cannot read reference names from \"reference.txt\": No such file or directory\n"
       "restore-cards: cannot write \"repairedCards.txt" + isStandardError,
       "", SMALL.scrambled},
      {"the scrambled list a link to standard error, which goes into a file", "\"$TOOL\" 2> err.log",
       symlinkTo("/proc/self/fd/2", "scrambledList.txt"), SMALL.report, "err.log",
       "restore-cards: cannot write \"scrambledList.txt" + isStandardError, SMALL.repaired, "<symlink>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ToolRun run = runShellOnSmall(dir, c.prepare, c.script);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.messages, dir.read(c.messagesIn));
    if (c.messagesIn != "repairedCards.txt") {
      EXPECT_EQ(c.repaired, dir.read("repairedCards.txt"));
    }
    EXPECT_EQ(c.scrambledList, dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
  }
}

TEST(FileSystemFaults, AWriteThatFailsPartWayLeavesThePreviousFiles) {
  // The shell's file size limit, 200 blocks of 512 or 1024 bytes, lies
  // between the report's size (captured in a file, so limited too) and each
  // output's: writing an output fails part way, once its temporary file
  // reaches the limit.
  const std::string longCard = "Tiny Robto|" + std::string(200, 'A') + "|3|Spell|4\n";
  std::string scrambled, report;
  for (int i = 0; i < 2000; ++i) {
    scrambled += longCard;
    report += "Repaired card: Tiny Robot\n";
  }
  report += counts(2000, 2000);
  TempDir dir;
  dir.write("scrambled.txt", scrambled);
  dir.write("reference.txt", "Tiny Robot\n");
  writePreviousOutputs(dir);
  ToolRun run = runShell(dir.path(), "ulimit -f 200; exec \"$TOOL\"");
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "restore-cards: cannot write \"repairedCards.txt\": File too large\n"
      "restore-cards: cannot write \"scrambledList.txt\": File too large\n",
      run.err);
  EXPECT_TRUE(same(report, run.out));
  EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
  EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
  EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
}

TEST(FileSystemFaults, AFullDiskLeavesThePreviousFiles) {
  // A file system of 300 KiB, which holds the cards (184,000 bytes) but not
  // a replacement as large as well.
  TempDir dir;
  if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=300k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  }
  struct Unmount {
    const std::string& path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{dir.path()};
  LARGE.writeTo(dir);
  writePreviousOutputs(dir);
  ToolRun run = runBounded(dir);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(
      "restore-cards: cannot write \"repairedCards.txt\": No space left on device\n"
      "restore-cards: cannot write \"scrambledList.txt\": No space left on device\n",
      run.err);
  EXPECT_TRUE(same(LARGE.report, run.out));
  EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
  EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
  EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
}

TEST(FileSystemFaults, AnOutputThatMayNotBeWrittenIsKept) {
  const struct {
    const char* what;
    std::function<bool(const std::string&)> protect, unprotect;  // false: cannot be shown here
    std::string reason;
  } cases[] = {
      {"read-only (root may write it anyway)",
       [](const std::string& path) { return geteuid() != 0 && chmod(path.c_str(), 0444) == 0; },
       [](const std::string&) { return true; }, "Permission denied"},
      {"immutable", [](const std::string& path) { return setInodeFlag(path, FS_IMMUTABLE_FL, true); },
       [](const std::string& path) { return setInodeFlag(path, FS_IMMUTABLE_FL, false); }, "Operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    SMALL.writeTo(dir);
    writePreviousOutputs(dir);
    if (!c.protect(dir.file("repairedCards.txt"))) {
      std::printf("not shown here: an output that is %s\n", c.what);
      continue;
    }
    ToolRun run = runBounded(dir);
    c.unprotect(dir.file("repairedCards.txt"));
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("restore-cards: cannot write \"repairedCards.txt\": " + c.reason + "\n", run.err);
    EXPECT_EQ(SMALL.report, run.out);
    EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
    EXPECT_EQ(SMALL.scrambled, dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
  }
}

// The repaired cards are large enough that writing them takes a while, and
// they differ from the previous outputs.
const Deck HUGE(100000);
const std::chrono::seconds KILL_DEADLINE(20);
// What a whole run on HUGE may take in a build with sanitizers, on a busy
// machine.
const std::chrono::milliseconds HUGE_LIMIT = LIMIT * 10;

// Runs the tool on HUGE in dir, which holds the previous outputs, and sends it
// signal as soon as its temporary file for the repaired cards appears. True
// when the signal came while that file was being written: the previous
// repaired cards are still in place. Otherwise the tool had renamed it
// already, and the new file must be whole, or the file never appeared in
// time.
bool killedWhileWritingRepaired(const TempDir& dir, int signal, ToolRun& run) {
  HUGE.writeTo(dir);
  writePreviousOutputs(dir);
  ToolProcess tool(dir.path());
  const auto deadline = std::chrono::steady_clock::now() + HUGE_LIMIT;
  bool writing = false;
  while (!writing && tool.running() && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : temporaries(dir.path())) writing = writing || isTemporaryOfRepaired(name);
  }
  // Not once it has been reaped: the number may belong to another process.
  if (tool.running()) kill(tool.pid(), signal);
  run = tool.finish(HUGE_LIMIT);
  EXPECT_FALSE(run.overran) << "the tool blocked";
  const std::string repaired = dir.read("repairedCards.txt");
  if (repaired == PREVIOUS) return writing;
  EXPECT_TRUE(same(HUGE.repaired, repaired)) << "neither the previous nor the whole new file";
  return false;
}

TEST(FileSystemFaults, ARunInterruptedWhileWritingLeavesThePreviousFilesAndNoTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const auto deadline = std::chrono::steady_clock::now() + KILL_DEADLINE;
    bool landed = false;
    while (!landed && std::chrono::steady_clock::now() < deadline) {
      TempDir dir;
      ToolRun run;
      landed = killedWhileWritingRepaired(dir, signal, run);
      if (!landed) continue;
      EXPECT_EQ(128 + signal, run.status) << "not ended by the signal";
      EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
      EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
    }
    EXPECT_TRUE(landed) << "no signal came while the repaired cards were written";
  }
}

TEST(FileSystemFaults, ATemporaryFileLeftBySigkillIsRemovedByTheNextRun) {
  const auto deadline = std::chrono::steady_clock::now() + KILL_DEADLINE;
  while (std::chrono::steady_clock::now() < deadline) {
    TempDir dir;
    ToolRun killed;
    if (!killedWhileWritingRepaired(dir, SIGKILL, killed)) continue;
    EXPECT_EQ(128 + SIGKILL, killed.status);
    EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
    const std::vector<std::string> stale = temporaries(dir.path());
    ASSERT_EQ(1u, stale.size());
    EXPECT_TRUE(isTemporaryOfRepaired(stale[0])) << stale[0];
    // One whose writer still holds its lock, as a run in another directory
    // or another PID namespace writing through a link here would, is left
    // alone.
    const std::string live = ".repairedCards.txt.restore-cards-tmp.0123456789abcdef";
    dir.write(live, "being written\n");
    const int writer = open(dir.file(live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_LE(0, writer);
    ASSERT_EQ(0, flock(writer, LOCK_EX));
    ToolRun run = runBounded(dir, HUGE_LIMIT);
    close(writer);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_TRUE(same(HUGE.repaired, dir.read("repairedCards.txt")));
    EXPECT_TRUE(same(HUGE.scrambled, dir.read("scrambledList.txt")));
    EXPECT_EQ(std::vector<std::string>{live}, temporaries(dir.path()));
    return;
  }
  ADD_FAILURE() << "no SIGKILL came while the repaired cards were written";
}

TEST(FileSystemFaults, KillsAtRandomMomentsLeaveEachOutputThePreviousOrTheWholeNewFile) {
  // One whole run is timed, then runs are stopped at random moments within
  // it by every signal a user or a system sends; a stopped run is looked at
  // while it stands still and then let go on.
  TempDir timing;
  HUGE.writeTo(timing);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(0, runBounded(timing, HUGE_LIMIT).status);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 rng(2026);
  std::uniform_int_distribution<long> moment(0, whole.count() * 6 / 5);
  const int signals[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSTOP};
  const int KILLS = 36;
  for (int kill_ = 0; kill_ < KILLS; ++kill_) {
    const int signal = signals[kill_ % 6];
    SCOPED_TRACE(std::string(strsignal(signal)) + ", run " + std::to_string(kill_));
    TempDir dir;
    HUGE.writeTo(dir);
    writePreviousOutputs(dir);
    ToolProcess tool(dir.path());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    auto previousOrWhole = [&](const std::string& name, const std::string& whole_) {
      const std::string text = dir.read(name);
      EXPECT_TRUE(text == PREVIOUS || same(whole_, text)) << name << " is neither the previous nor the new file";
    };
    if (tool.running()) {
      kill(tool.pid(), signal);
      if (signal == SIGSTOP) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        previousOrWhole("repairedCards.txt", HUGE.repaired);
        previousOrWhole("scrambledList.txt", HUGE.scrambled);
        kill(tool.pid(), SIGCONT);
      }
    }
    ToolRun run = tool.finish(HUGE_LIMIT);
    EXPECT_FALSE(run.overran) << "the tool blocked";
    previousOrWhole("repairedCards.txt", HUGE.repaired);
    previousOrWhole("scrambledList.txt", HUGE.scrambled);
    if (signal != SIGKILL) {
      EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path())) << "exit status " << run.status;
    }
  }
}

}  // namespace
