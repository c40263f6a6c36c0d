// restore-cards-parallel against one run of restore-cards: for each input the
// two real binaries run in fresh directories of their own, with the same
// command line (the tool ignores arguments), and standard output, standard
// error, both files and the exit status must be the same bytes. Then what
// only the companion has: its options, a stop signal part way, and the
// scratch directory that no exit may leave behind. Skipped, saying so, where
// GNU parallel is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lists/inputWarnings.h"
#include "parallel/chunkSplitter.h"
#include "runTool.h"
#include "testSupport.h"

namespace {

const std::string COMPANION = RESTORE_CARDS_PARALLEL_BINARY;
const std::string PREVIOUS = "previous output\n";

bool parallelInstalled() { return std::system("command -v parallel >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_PARALLEL()                                                                      \
  do {                                                                                               \
    if (!parallelInstalled()) GTEST_SKIP() << "GNU parallel (the program parallel) is not on PATH; " \
                                              "install Debian's package parallel";                   \
  } while (false)

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in dir that the companion's scratch directories have.
std::vector<std::string> scratchLeft(const std::string& dir) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".restore-cards-parallel.", 0) == 0 || name.find(".restore-cards-tmp.") != std::string::npos) {
      left.push_back(name);
    }
  }
  return left;
}

// A list of made-up names, as a collection's reference list looks: one to
// three words of two or three syllables.
std::string madeUpNames(std::mt19937& rng, int count) {
  const char* const syllables[] = {"ka", "lo", "mir", "tha", "zen", "qua", "bel", "dor", "im", "ru", "sel", "vo"};
  std::string names;
  for (int i = 0; i < count; ++i) {
    const int words = 1 + static_cast<int>(rng() % 3);
    for (int w = 0; w < words; ++w) {
      if (w > 0) names += ' ';
      const int parts = 2 + static_cast<int>(rng() % 2);
      std::string word;
      for (int p = 0; p < parts; ++p) word += syllables[rng() % 12];
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
      names += word;
    }
    names += '\n';
  }
  return names;
}

// Cards drawn from names with 0-3 random byte edits, one in 20 a garbage
// name near nothing.
std::string drawnCards(std::mt19937& rng, const std::string& names, int count) {
  std::vector<std::string> list;
  for (std::size_t begin = 0, end; (end = names.find('\n', begin)) != std::string::npos; begin = end + 1) {
    list.push_back(names.substr(begin, end - begin));
  }
  std::string cards;
  for (int i = 0; i < count; ++i) {
    std::string name = rng() % 20 == 0 ? randomText(rng, 6 + rng() % 20, "xyzw#") : list[rng() % list.size()];
    for (unsigned edits = rng() % 4; edits > 0 && !name.empty(); --edits) {
      const std::size_t at = rng() % name.size();
      switch (rng() % 3) {
        case 0: name[at] = static_cast<char>('a' + rng() % 26); break;
        case 1: name.erase(at, 1); break;
        default: name.insert(at, 1, static_cast<char>('a' + rng() % 26));
      }
    }
    cards += name + "|U|" + std::to_string(rng() % 9) + "|Spell|" + std::to_string(1 + rng() % 4) + "\n";
  }
  return cards;
}

struct Input {
  const char* what;
  std::string scrambled;
  std::string reference;
  // Run before both binaries in their directories, for links and the like.
  std::function<void(const TempDir&)> prepare = nullptr;
};

// The shell command both binaries run: "$TOOL", then args.
void expectSameAsOneRun(const Input& input, const std::string& args) {
  SCOPED_TRACE(std::string(input.what) + " | " + args);
  TempDir one, chunked;
  for (const TempDir* dir : {&one, &chunked}) {
    dir->write("scrambled.txt", input.scrambled);
    dir->write("reference.txt", input.reference);
    dir->write("repairedCards.txt", PREVIOUS);
    dir->write("scrambledList.txt", PREVIOUS);
    if (input.prepare) input.prepare(*dir);
  }
  const std::string script = "exec \"$TOOL\" " + args;
  const ToolRun expected = runShell(one.path(), script);
  const ToolRun run = runShell(chunked.path(), script, COMPANION);
  EXPECT_EQ(expected.status, run.status);
  EXPECT_EQ(expected.out, run.out);
  EXPECT_EQ(expected.err, run.err);
  for (const char* file : {"repairedCards.txt", "scrambledList.txt", "scrambled.txt", "reference.txt"}) {
    EXPECT_TRUE(one.read(file) == chunked.read(file)) << file << " differs";
  }
  EXPECT_EQ(std::vector<std::string>{}, scratchLeft(chunked.path()));
}

// Each input under the companion's own chunk sizes, chunks of `lines` lines
// on four workers, and chunks of one more line on more workers than there are
// chunks.
void expectSameAsOneRunEachWay(const Input& input, std::size_t lines = 1) {
  for (const std::string& args : {std::string(), "-j 4 --chunk-lines " + std::to_string(lines),
                                  "--chunk-lines=" + std::to_string(lines + 1) + " -j16"}) {
    expectSameAsOneRun(input, args);
  }
}

TEST(Parallel, GivesTheBytesOfOneRun) {
  SKIP_WITHOUT_PARALLEL();
  std::mt19937 rng(27);
  const std::string names = madeUpNames(rng, 3000);
  const Input inputs[] = {
      {"the example deck", slurp(RESTORE_CARDS_EXAMPLES "/scrambled.txt"),
       slurp(RESTORE_CARDS_EXAMPLES "/reference.txt")},
      {"no final newline", "Tiny Robto|A|3|Spell|4\nGrey Wolf|G|2|Beast|3\nBolt|R|1|Spell|1", "Tiny Robot\nBolt"},
      {"empty lines, among them the last", "\nCat|B|1|Beast|2\n\n\nDog\n\n", "Cat\n\nDog\n"},
      {"CRLF line ends", "Tiny Robto|A|3|Spell|4\r\nGrey Wolf\r\n\r\n", "Tiny Robot\r\nGrey Wolf\r\n"},
      {"a byte-order mark before the first card and name, and CRs in some lines",
       "\xEF\xBB\xBFGrey Wolf|G\nTiny Robto\r\nTiny Robto\nBolt\r\n", "\xEF\xBB\xBFTiny Robot\r\nGrey Wolf\nBolt\n"},
      {"NUL bytes in cards and names", std::string("Tiny Robto|A\0|junk|3\n\0\nGrey\0Wolf|G\n", 36),
       std::string("Tiny Robot\nGrey\0Wolf\n", 21)},
      {"one card", "Cat|B|1|Beast|2\n", "Cat\n"},
      {"fewer cards than workers", "Cat|B|1|Beast|2\nDog|C|2|Beast|1\nBolt|R|1|Spell|1\n", "Bolt\nCat\n"},
      {"a newline only", "\n", "x\n"},
      {"an output that is the null device", "Cat|B|1|Beast|2\nBolt\n", "Cat\n",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("scrambledList.txt"));
         std::filesystem::create_symlink("/dev/null", dir.file("scrambledList.txt"));
       }},
  };
  for (const Input& input : inputs) expectSameAsOneRunEachWay(input);
  expectSameAsOneRunEachWay({"a collection: 20,000 cards drawn from 3,000 names", drawnCards(rng, names, 20000), names},
                            997);
  // More chunks than cards: the companion's own sizing, by bytes, on a list
  // of five lines for sixteen workers.
  expectSameAsOneRun({"more chunks planned than cards", "A|1\nB|2\nCc|3\nDd|4\nEe|5", "Cc\n"}, "-j 16");
}

TEST(Parallel, TroubleIsReportedOnceAsOneRunReportsIt) {
  SKIP_WITHOUT_PARALLEL();
  const std::string cards = "Cat|B|1|Beast|2\nDog|C|2|Beast|1\nCat|B|1|Beast|2\nBird\n";
  const Input inputs[] = {
      {"an unreadable reference list", cards, "",
       [](const TempDir& dir) { std::filesystem::remove(dir.file("reference.txt")); }},
      {"a reference list that is a directory", cards, "",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("reference.txt"));
         std::filesystem::create_directory(dir.file("reference.txt"));
       }},
      {"an output that is a directory", cards, "Cat\n",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("repairedCards.txt"));
         std::filesystem::create_directory(dir.file("repairedCards.txt"));
       }},
      {"an output on a full disk (written last, as the lines come)", cards, "Cat\n",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("repairedCards.txt"));
         std::filesystem::create_symlink("/dev/full", dir.file("repairedCards.txt"));
       }},
      {"an output that is a link to the card list", cards, "Cat\n",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("scrambledList.txt"));
         std::filesystem::create_hard_link(dir.file("scrambled.txt"), dir.file("scrambledList.txt"));
       }},
  };
  for (const Input& input : inputs) {
    expectSameAsOneRun(input, "-j 3 --chunk-lines 1");
  }
  expectSameAsOneRun({"standard output is an output", cards, "Cat\n"}, "--chunk-lines 1 >> repairedCards.txt");
}

TEST(Parallel, AnUnreadableOrEmptyCardListStopsBeforeAnythingRuns) {
  SKIP_WITHOUT_PARALLEL();
  const Input inputs[] = {
      {"a missing card list", "", "Cat\n",
       [](const TempDir& dir) { std::filesystem::remove(dir.file("scrambled.txt")); }},
      {"an empty card list", "", "Cat\n"},
      {"a card list that is a FIFO", "", "Cat\n",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("scrambled.txt"));
         ASSERT_EQ(0, mkfifo(dir.file("scrambled.txt").c_str(), 0644));
       }},
  };
  for (const Input& input : inputs) expectSameAsOneRun(input, "-j 2");
}

TEST(Parallel, AChunkThatFailsIsReportedOnceAndNoOutputIsWritten) {
  SKIP_WITHOUT_PARALLEL();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit this test sets";
#endif
  // Chunk 2 of 3 holds a 40 MB line, more than a tool run may hold under
  // the address space limit; the others are small.
  std::string cards;
  for (int i = 0; i < 300; ++i) cards += i == 150 ? std::string(40000000, 'x') + "|A\n" : "Cat|B|1|Beast|2\n";
  TempDir dir;
  dir.write("scrambled.txt", cards);
  dir.write("reference.txt", "Cat\n");
  dir.write("repairedCards.txt", PREVIOUS);
  dir.write("scrambledList.txt", PREVIOUS);
  const ToolRun run =
      runShell(dir.path(), "ulimit -v 60000 && exec \"$TOOL\" -j 2 --chunk-lines 100", COMPANION);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("restore-cards: out of memory\n"
            "restore-cards-parallel: the run of chunk 2 did not finish (its report has no counts); "
            "the output files are left as they were\n",
            run.err);
  // The report of the chunk before it was printed as it came, as one run
  // prints its report as it goes; the counts never come.
  std::string firstChunk;
  for (int i = 0; i < 100; ++i) firstChunk += "Repaired card: Cat\n";
  EXPECT_EQ(firstChunk, run.out);
  EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
  EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
  EXPECT_EQ(std::vector<std::string>{}, scratchLeft(dir.path()));
}

TEST(Parallel, AReaderThatGoesAwayGivesWhatOneRunGives) {
  SKIP_WITHOUT_PARALLEL();
  // A report far larger than a pipe holds, so that both runs meet the
  // closed pipe.
  std::string cards;
  for (int i = 0; i < 20000; ++i) cards += i % 2 ? "Cat|B|1|Beast|2\n" : "Dog|C|2|Beast|1\n";
  TempDir one, chunked;
  for (const TempDir* dir : {&one, &chunked}) {
    dir->write("scrambled.txt", cards);
    dir->write("reference.txt", "Cat\nDog\n");
  }
  // As in `restore-cards | head -1`: the report breaks off, the files come.
  const ToolRun expected = runToolIntoHead(one.path());
  const ToolRun run = runToolIntoHead(chunked.path(), false, COMPANION);
  EXPECT_EQ(1, expected.status);
  EXPECT_EQ("restore-cards: cannot write the report to standard output: Broken pipe\n", expected.err);
  EXPECT_EQ(expected.status, run.status);
  EXPECT_EQ(expected.err, run.err);
  EXPECT_EQ(expected.out.substr(0, expected.out.find('\n')), run.out.substr(0, run.out.find('\n')));
  EXPECT_EQ(one.read("repairedCards.txt"), chunked.read("repairedCards.txt"));
  EXPECT_EQ(one.read("scrambledList.txt"), chunked.read("scrambledList.txt"));
  EXPECT_EQ(std::vector<std::string>{}, scratchLeft(chunked.path()));
}

TEST(Parallel, StandardOutputThatIsAnInputStopsTheRunBeforeAnythingIsWritten) {
  SKIP_WITHOUT_PARALLEL();
  for (const char* input : {"scrambled.txt", "reference.txt"}) {
    SCOPED_TRACE(input);
    TempDir dir;
    dir.write("scrambled.txt", "Cat|B|1|Beast|2\n");
    dir.write("reference.txt", "Cat\n");
    const ToolRun run = runShell(dir.path(), std::string("exec \"$TOOL\" >> ") + input, COMPANION);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find("standard output is the same file as \"" + std::string(input) + "\""))
        << run.err;
    EXPECT_EQ("Cat|B|1|Beast|2\n", dir.read("scrambled.txt"));
    EXPECT_EQ("Cat\n", dir.read("reference.txt"));
    EXPECT_EQ("<absent>", dir.read("repairedCards.txt"));
    EXPECT_EQ("<absent>", dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, scratchLeft(dir.path()));
  }
}

TEST(Parallel, ABadCommandLineOrNoParallelRunsNothing) {
  const struct {
    const char* script;
    int status;
    const char* errPiece;
  } cases[] = {
      {"\"$TOOL\" -j 0", 2, "\"-j\" needs a whole number from 1 up, not \"0\""},
      {"\"$TOOL\" --chunk-lines 1x", 2, "\"--chunk-lines\" needs a whole number from 1 up, not \"1x\""},
      {"\"$TOOL\" --chunk-lines", 2, "\"--chunk-lines\" needs a value"},
      {"\"$TOOL\" --sshlogin ''", 2, "\"--sshlogin\" needs a value on one line"},
      {"\"$TOOL\" --sshloginfile -", 2, "cannot read standard input"},
      {"\"$TOOL\" --halt now", 2, "unknown option \"--halt\""},
      {"PATH=/nonexistent \"$TOOL\"", 1, "cannot find GNU parallel (the program parallel) on PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    dir.write("scrambled.txt", "Cat|B|1|Beast|2\n");
    dir.write("reference.txt", "Cat\n");
    dir.write("repairedCards.txt", PREVIOUS);
    const ToolRun run = runShell(dir.path(), c.script, COMPANION);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find(c.errPiece)) << run.err;
    EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
    EXPECT_EQ("<absent>", dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, scratchLeft(dir.path()));
  }
  const ToolRun help = runShell(TempDir().path(), "\"$TOOL\" --help", COMPANION);
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("usage: restore-cards-parallel")) << help.out;
}

TEST(Parallel, AHostReachedOverSshGetsItsChunksAndSendsTheResultsBack) {
  SKIP_WITHOUT_PARALLEL();
  if (std::system("command -v rsync >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsync, which GNU parallel copies files to hosts with, is not on PATH";
  }
  // The host: a stand-in for ssh that runs the command here, in a home of
  // its own and with an environment of nothing but PATH and HOME, as a
  // login on another machine has; its PATH finds the tool.
  TempDir host, bin, one, chunked;
  bin.write("ssh", "#!/bin/sh\n"
                   "while [ $# -gt 0 ]; do case $1 in -o|-p|-l|-S|-i) shift 2 ;; -*) shift ;; *) break ;; esac; done\n"
                   "shift; [ \"$1\" = -- ] && shift\n"
                   "cd '" + host.path() + "' || exit 255\n"
                   "exec env -i PATH='" + bin.path() + ":/usr/bin:/bin' HOME='" + host.path() + "' /bin/sh -c \"$*\"\n");
  ASSERT_EQ(0, chmod(bin.file("ssh").c_str(), 0755));
  std::filesystem::create_symlink(RESTORE_CARDS_BINARY, bin.file("restore-cards"));
  const std::string cards = slurp(RESTORE_CARDS_EXAMPLES "/scrambled.txt");
  const std::string names = slurp(RESTORE_CARDS_EXAMPLES "/reference.txt");
  for (const TempDir* dir : {&one, &chunked}) {
    dir->write("scrambled.txt", cards);
    dir->write("reference.txt", names);
  }
  const ToolRun expected = runTool(one.path());
  // The second host is this machine itself (":"), where the tool beside the
  // companion runs in the scratch directory.
  const ToolRun run = runShell(chunked.path(),
                               "PARALLEL_SSH='" + bin.file("ssh") +
                                   "' exec \"$TOOL\" --sshlogin 2/otherhost --sshlogin 1/: --chunk-lines 2",
                               COMPANION);
  EXPECT_EQ(expected.status, run.status);
  EXPECT_EQ(expected.out, run.out);
  EXPECT_EQ(expected.err, run.err);
  EXPECT_EQ(one.read("repairedCards.txt"), chunked.read("repairedCards.txt"));
  EXPECT_EQ(one.read("scrambledList.txt"), chunked.read("scrambledList.txt"));
  EXPECT_EQ(std::vector<std::string>{}, scratchLeft(chunked.path()));
  std::vector<std::string> leftOnHost;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host.path())) {
    if (!entry.is_directory()) leftOnHost.push_back(entry.path().string());
  }
  EXPECT_EQ(std::vector<std::string>{}, leftOnHost) << "the host's working directories were not cleaned up";
}

// True once the companion in dir has a scratch directory with chunks that
// have started to run.
bool chunksRunning(const std::string& dir) {
  for (const std::string& name : scratchLeft(dir)) {
    std::error_code ignored;
    if (std::filesystem::exists(dir + "/" + name + "/1/errors", ignored)) return true;
  }
  return false;
}

TEST(Parallel, AStopSignalPartWayLeavesThePreviousOutputsAndNoScratch) {
  SKIP_WITHOUT_PARALLEL();
  std::mt19937 rng(2027);
  const std::string names = madeUpNames(rng, 3000);
  const std::string cards = drawnCards(rng, names, 60000);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir, script;
    dir.write("scrambled.txt", cards);
    dir.write("reference.txt", names);
    dir.write("repairedCards.txt", PREVIOUS);
    dir.write("scrambledList.txt", PREVIOUS);
    // Small chunks on two workers: the run lasts long enough to be cut.
    script.write("run", "#!/bin/sh\nexec '" + COMPANION + "' -j 2 --chunk-lines 200\n");
    ASSERT_EQ(0, chmod(script.file("run").c_str(), 0755));
    ToolProcess companion(dir.path(), script.file("run"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!chunksRunning(dir.path()) && companion.running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(companion.running()) << "the run ended before the signal could be sent";
    kill(companion.pid(), signal);
    const ToolRun run = companion.finish(std::chrono::seconds(20));
    EXPECT_FALSE(run.overran);
    EXPECT_EQ(128 + signal, run.status) << "not ended by the signal";
    EXPECT_EQ("", run.out);
    EXPECT_EQ(PREVIOUS, dir.read("repairedCards.txt"));
    EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, scratchLeft(dir.path()));
  }
}

TEST(Parallel, AScratchDirectoryLeftBySigkillIsRemovedByTheNextRun) {
  SKIP_WITHOUT_PARALLEL();
  TempDir dir;
  dir.write("scrambled.txt", "Cat|B|1|Beast|2\n");
  dir.write("reference.txt", "Cat\n");
  // The pid of a process that has ended: this test's own child.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string stale = ".restore-cards-parallel." + std::to_string(ended) + ".AbCdEf";
  std::filesystem::create_directories(dir.file(stale + "/1"));
  dir.write(stale + "/1/scrambled.txt", "left behind\n");
  // A name that only looks like one is not the companion's to remove.
  dir.write(".restore-cards-parallel.notes", "mine\n");
  const ToolRun run = runShell(dir.path(), "exec \"$TOOL\"", COMPANION);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("<absent>", dir.read(stale));
  EXPECT_EQ("mine\n", dir.read(".restore-cards-parallel.notes"));
}

// Where the chunks end, for the unit of the splitter: the chunk files'
// contents, concatenated with "/" between them.
std::string chunksOf(const std::string& text, ChunkSize size, std::size_t block) {
  TempDir dir;
  dir.write("in", text);
  const int fd = open(dir.file("in").c_str(), O_RDONLY);
  // The first block as the companion reads it, the rest by the splitter.
  std::string first(std::min(block, text.size()), '\0');
  EXPECT_EQ(static_cast<ssize_t>(first.size()), read(fd, first.data(), first.size()));
  std::size_t announced = 0;
  LineEndCounter lineEnds;
  const SplitOutcome outcome = splitCards(
      fd, first, dir.path(), size, [&announced](std::size_t chunk) { return chunk == ++announced; },
      [] { return true; }, lineEnds);
  close(fd);
  // Every byte was counted once, in order.
  EXPECT_EQ(countLineEnds(text).lines, lineEnds.ends().lines);
  EXPECT_EQ(countLineEnds(text).endingInCr, lineEnds.ends().endingInCr);
  EXPECT_EQ(SplitOutcome::DONE, outcome.kind) << outcome.reason;
  EXPECT_EQ(announced, outcome.chunks);
  std::string joined;
  for (std::size_t chunk = 1; chunk <= outcome.chunks; ++chunk) {
    if (chunk > 1) joined += "/";
    joined += dir.read(std::to_string(chunk) + "/scrambled.txt");
    EXPECT_EQ("../../reference.txt", std::filesystem::read_symlink(dir.file(std::to_string(chunk) + "/reference.txt")));
  }
  return joined;
}

TEST(ChunkSplitter, ChunksEndOnlyAfterANewlineAndNeverEmpty) {
  const struct {
    const char* text;
    ChunkSize size;
    const char* chunks;
  } cases[] = {
      {"a\nb\nc\n", {1, 0}, "a\n/b\n/c\n"},
      {"a\nb\nc", {2, 0}, "a\nb\n/c"},
      {"a\nb\n", {2, 0}, "a\nb\n"},
      {"\n\n\n", {2, 0}, "\n\n/\n"},
      {"abc\nd\nefgh\n", {0, 2}, "abc\n/d\n/efgh\n"},
      {"abc\nd\nefgh\n", {0, 5}, "abc\nd\n/efgh\n"},
      {"abc\nd\nefgh", {0, 4}, "abc\n/d\nefgh"},
      {"no newline at all", {0, 3}, "no newline at all"},
      {"a\r\nb\r\n", {1, 0}, "a\r\n/b\r\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.text) + " | first block " + std::to_string(block));
      EXPECT_EQ(c.chunks, chunksOf(c.text, c.size, block));
    }
  }
}

TEST(ChunkSplitter, ChosenChunksAreAMultipleOfTheWorkersAndAtMostTheLargestSize) {
  const std::uint64_t MB = 1000000;
  const struct {
    std::uint64_t fileBytes;
    std::size_t workers;
    std::uint64_t chunkBytes;
  } cases[] = {
      {280 * MB, 15, (280 * MB + 44) / 45},  // three rounds of fifteen
      {10, 15, 1},
      {MAX_CHUNK_BYTES * 4, 4, MAX_CHUNK_BYTES},
      {MAX_CHUNK_BYTES * 4 + 1, 4, (MAX_CHUNK_BYTES * 4 + 8) / 8},
      {0, 4, MAX_CHUNK_BYTES},
      {280 * MB, 1000000000000000000, 1},  // a count of workers no product may overflow with
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes, " + std::to_string(c.workers) + " workers");
    const ChunkSize size = chooseChunkSize(c.fileBytes, c.workers, 0);
    EXPECT_EQ(0u, size.lines);
    EXPECT_EQ(c.chunkBytes, size.bytes);
    EXPECT_LE(size.bytes, MAX_CHUNK_BYTES);
  }
  EXPECT_EQ(7u, chooseChunkSize(280 * MB, 15, 7).lines);
}

}  // namespace
