// Directories that more than one account writes, and runs that cannot see
// each other's processes, against the real binary: a link another account
// planted, two runs in separate PID namespaces writing one file, leftovers
// that are not the runner's, names planted ahead, replacements that keep
// owner, access list and attributes, files written in place where no
// temporary file can be used, and a directory the runner may not read. The
// accounts need not exist: the tests run as root and start the tool under
// bare user and group numbers with setpriv. Where that is not possible they
// skip, saying why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runTool.h"
#include "testSupport.h"

namespace {

// The three numbers differ from each other and from root's 0, so the owner or group found on a
// file tells the accounts apart. An account's number also serves as its own group, and SHARED
// reaches the runner only as a supplementary group.
const uid_t RUNNER = 42001;  // runs the tool
const uid_t OTHER = 42002;   // shares a directory with the runner
const gid_t SHARED = 42000;  // the group they share

// Differs from the inputs and from the expected outputs, so a file that still holds it was not
// rewritten.
const std::string PREVIOUS = "the previous run's file\n";
const std::string SCRAMBLED = "Tiny Robto|A|3|Spell|4\n";
const std::string REFERENCE = "Tiny Robot\n";
const std::string REPAIRED = "Tiny Robot|A|3|Spell|4\n";
// Matches SCRAMBLED: one card in, and its name "Tiny Robto" mended to "Tiny Robot" from REFERENCE,
// hence the counts 1 and 1.
const std::string REPORT = "Repaired card: Tiny Robot\n" + counts(1, 1);

bool haveCommand(const std::string& command) {
  // The name is pasted into a shell line unquoted, so pass plain command names. system() gives 0
  // only when the shell ran and found the command; a shell that could not be started also reads as
  // "missing".
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Why the accounts cannot be shown here, or "" when they can.
std::string whyNoAccounts() {
  // Root is needed for more than setpriv: the helpers below chown files to numbers other than the
  // caller's.
  if (geteuid() != 0) return "only root may start the tool as other accounts";
  if (!haveCommand("setpriv")) return "setpriv (util-linux) is missing";
  return "";
}

// A macro, not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would run on. The do/while makes it one statement.
#define NEED_ACCOUNTS()                                               \
  do {                                                                \
    const std::string why = whyNoAccounts();                          \
    if (!why.empty()) GTEST_SKIP() << why;                            \
  } while (false)

// A scratch tree every account may enter, with a copy of the tool that every
// account may run, whatever the build directory's modes.
struct Tree {
  // Must stay declared before tool, whose initializer calls top.file(); members are initialized in
  // the order of their declaration.
  TempDir top;
  std::string tool = top.file("restore-cards");
  Tree() {
    // Without search permission on the top directory the bare accounts could reach neither the
    // tool's copy nor the working directories, which all lie below it.
    chmod(top.path().c_str(), 0755);
    std::filesystem::copy_file(RESTORE_CARDS_BINARY, tool);
    chmod(tool.c_str(), 0755);
  }
  // A directory under the tree with owner, group and mode.
  std::string directory(const std::string& name, uid_t owner, gid_t group, mode_t mode) const {
    // The chmod sets the exact mode, special bits such as 02000 and 01000 included, which creation
    // under the umask would not. EXPECT is used because ASSERT returns without a value, which a
    // function returning a string cannot do; on failure the path is still returned.
    const std::string path = top.file(name);
    std::filesystem::create_directories(path);
    EXPECT_EQ(0, chown(path.c_str(), owner, group));
    EXPECT_EQ(0, chmod(path.c_str(), mode));
    return path;
  }
  std::string read(const std::string& name) const { return top.read(name); }
};

// A failed ASSERT leaves this function but not the calling test, which goes on with the failure
// recorded. Owner and mode are set after the text is written, so even a file meant to be closed to
// its owner can be filled.
void writeFile(const std::string& path, const std::string& content, uid_t owner, gid_t group, mode_t mode) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out) << path;
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);
  ASSERT_EQ(0, chown(path.c_str(), owner, group));
  ASSERT_EQ(0, chmod(path.c_str(), mode));
}

void writeInputs(const std::string& directory, uid_t owner = RUNNER) {
  writeFile(directory + "/scrambled.txt", SCRAMBLED, owner, owner, 0644);
  writeFile(directory + "/reference.txt", REFERENCE, owner, owner, 0644);
}

void symlinkOwnedBy(const std::string& target, const std::string& link, uid_t owner) {
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  // lchown changes the link itself; chown would follow it and give the target away, while these
  // tests turn on who owns the link.
  ASSERT_EQ(0, lchown(link.c_str(), owner, owner));
}

// The shell line that starts the tool as the runner, in its own group and
// the shared one.
std::string asRunner(const Tree& tree, const std::string& redirections = "") {
  // Both exec and setpriv replace the process, so the status the test sees is the tool's own. The
  // line reads "exec setpriv --reuid=42001 --regid=42001 --groups=42000 -- '<tool>'", with
  // redirections appended outside the quotes. The tool's path must hold no single quote.
  return "exec setpriv --reuid=" + std::to_string(RUNNER) + " --regid=" + std::to_string(RUNNER) +
         " --groups=" + std::to_string(SHARED) + " -- '" + tree.tool + "'" + redirections;
}

// A set, since directory order is unspecified. Names with a leading dot are included, so temporary
// files show up in comparisons.
std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A link is refused when others may write the directory and the link belongs neither to the runner
// nor to the directory's owner. Linux's protected_symlinks setting covers just sticky
// world-writable directories, so the group-writable and non-sticky cases rest on the tool's own
// check.
TEST(SharedDirectories, ALinkIsFollowedOnlyWhenTheRunnerOrTheDirectorysOwnerMadeIt) {
  NEED_ACCOUNTS();
  const struct {
    const char* what;
    mode_t mode;       // of the shared directory, which root owns
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another account's link, group-writable directory", 02775, OTHER, false},
      {"another account's link, sticky directory anyone may write", 01777, OTHER, false},
      {"another account's link, world-writable directory without the sticky bit", 0777, OTHER, false},
      {"the runner's own link, group-writable directory", 02775, RUNNER, true},
      {"the directory owner's link, sticky directory", 01777, 0, true},
      {"another account's link in a directory only its owner writes", 0755, OTHER, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    const std::string home = tree.directory("home", RUNNER, RUNNER, 0755);
    // The target and its directory belong to the runner, so ordinary permissions would let the
    // write through. Whether own.txt changes therefore depends on the link being followed.
    writeFile(home + "/own.txt", PREVIOUS, RUNNER, RUNNER, 0644);
    const std::string shared = tree.directory("shared", 0, SHARED, c.mode);
    writeInputs(shared);
    if (c.mode == 0755) {
      // The runner may not write there: its outputs are there already.
      writeFile(shared + "/scrambledList.txt", PREVIOUS, RUNNER, RUNNER, 0644);
    }
    symlinkOwnedBy(home + "/own.txt", shared + "/repairedCards.txt", c.linkOwner);
    ToolRun run = runShell(shared, asRunner(tree));
    // Checked for both outcomes: refusing one output's link must cost neither the report nor the
    // other output, and shows up as status 1 and a message.
    EXPECT_EQ(REPORT, run.out);
    EXPECT_EQ(SCRAMBLED, tree.read("shared/scrambledList.txt"));
    if (c.followed) {
      EXPECT_EQ(0, run.status);
      EXPECT_EQ("", run.err);
      EXPECT_EQ(REPAIRED, tree.read("home/own.txt"));
    } else {
      EXPECT_EQ(1, run.status);
      EXPECT_EQ("restore-cards: cannot write \"repairedCards.txt\": the symbolic link \"repairedCards.txt\" belongs "
                "to user " + std::to_string(OTHER) + ", in a directory that others may write, and is not followed\n",
                run.err);
      EXPECT_EQ(PREVIOUS, tree.read("home/own.txt")) << "the runner's file was replaced";
    }
  }
}

TEST(SharedDirectories, ALinkPlantedFurtherAlongThePathIsNotFollowedEither) {
  NEED_ACCOUNTS();
  // The runner's own link leads into a shared directory, where another
  // account made the next component a link to the runner's file.
  Tree tree;
  const std::string home = tree.directory("home", RUNNER, RUNNER, 0755);
  writeFile(home + "/own.txt", PREVIOUS, RUNNER, RUNNER, 0644);
  const std::string shared = tree.directory("shared", 0, SHARED, 02775);
  symlinkOwnedBy(home, shared + "/out", OTHER);
  const std::string work = tree.directory("work", RUNNER, RUNNER, 0755);
  writeInputs(work);
  // The path resolves in steps: work/repairedCards.txt (the runner's link) leads to
  // shared/out/own.txt, where shared/out (the other account's link) leads to home, and so to
  // home/own.txt. Checking the first link alone would let this through.
  symlinkOwnedBy(shared + "/out/own.txt", work + "/repairedCards.txt", RUNNER);
  ToolRun run = runShell(work, asRunner(tree));
  EXPECT_EQ(1, run.status);
  // The message names the output as the user knows it, but gives the full path of the link at
  // which the walk stopped, shared/out.
  EXPECT_EQ("restore-cards: cannot write \"repairedCards.txt\": the symbolic link \"" + shared +
                "/out\" belongs to user " + std::to_string(OTHER) +
                ", in a directory that others may write, and is not followed\n",
            run.err);
  EXPECT_EQ(PREVIOUS, tree.read("home/own.txt"));
}

std::string manyCards(const std::string& card, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += card;
  return text;
}

TEST(SharedDirectories, RunsInTwoPidNamespacesWritingOneFileBothLandWhole) {
  if (geteuid() != 0 || !haveCommand("unshare")) GTEST_SKIP() << "unshare --pid needs root and util-linux";
  // Both runs are process 1 of their namespace, in two directories (two
  // locks), and write the repaired cards through links to one file.
  const int CARDS = 150000;
  // At 23 and 22 bytes a card the two texts come to 3,450,000 and 3,300,000 bytes. The lengths
  // differ, so the shorter text written over the longer one would leave a tail that the comparison
  // below catches.
  const std::string first = manyCards("Tiny Robto|A|3|Spell|4\n", CARDS);
  const std::string second = manyCards("Grey Wlof|G|2|Beast|1\n", CARDS);
  const std::string repairedFirst = manyCards(REPAIRED, CARDS);
  const std::string repairedSecond = manyCards("Grey Wolf|G|2|Beast|1\n", CARDS);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Tree tree;
    tree.directory("shared", 0, 0, 0755);
    for (const auto& [name, cards] : {std::pair{"a", first}, {"b", second}}) {
      const std::string work = tree.directory(name, 0, 0, 0755);
      writeFile(work + "/scrambled.txt", cards, 0, 0, 0644);
      writeFile(work + "/reference.txt", "Tiny Robot\nGrey Wolf\n", 0, 0, 0644);
      // A relative target is resolved from the link's own directory, so both a/ and b/ lead to the
      // same shared/deck.txt. That file does not exist before the first run ends up creating it.
      symlinkOwnedBy("../shared/deck.txt", work + "/repairedCards.txt", 0);
    }
    // Each run goes to the background in its own subshell, and --fork makes the tool itself
    // process 1 of the new namespace. A plain wait returns 0 whatever the runs returned, so each
    // status is saved to a file and checked separately below.
    const std::string both =
        "for d in a b; do (cd $d && unshare --pid --fork \"$TOOL\" >../$d.out 2>../$d.err; echo $? >../$d.status) & "
        "done; wait";
    ToolRun run = runShell(tree.top.path(), both);
    ASSERT_EQ(0, run.status);
    for (const char* name : {"a", "b"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ("0\n", tree.read(std::string(name) + ".status"));
      EXPECT_EQ("", tree.read(std::string(name) + ".err"));
    }
    const std::string deck = tree.read("shared/deck.txt");
    // Either run may finish last, so both whole texts are right and a mixture is not. EXPECT_TRUE
    // with the size keeps a failure from printing megabytes of cards.
    EXPECT_TRUE(deck == repairedFirst || deck == repairedSecond) << "neither run's whole file: " << deck.size()
                                                                  << " bytes";
    EXPECT_EQ(std::vector<std::string>{}, temporaries(tree.top.file("shared")));
  }
}

// Six leftovers are laid out and one, stale, may go. Each of the others fails one condition: the
// owner, being a regular file, the form of the digits, or having no live writer.
TEST(SharedDirectories, CleanUpRemovesOnlyTheRunnersOwnLeftoversWhoseWriterIsGone) {
  NEED_ACCOUNTS();
  const std::string mark = ".repairedCards.txt.restore-cards-tmp.";
  const struct {
    const char* what;
    bool asRoot;
    mode_t mode;
  } cases[] = {
      {"root in a sticky directory anyone may write", true, 01777},
      {"an account in a group-writable directory", false, 02775},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    const std::string shared = tree.directory("shared", 0, SHARED, c.mode);
    // Permissions alone would not protect the other account's file in either case: root may remove
    // any entry, and the runner may remove others' entries from a group-writable directory without
    // the sticky bit. Its survival comes from the tool's own check.
    const uid_t runner = c.asRoot ? 0 : RUNNER;
    writeInputs(shared, runner);
    const std::string othersFile = mark + "00000000000000aa";
    const std::string link = mark + "00000000000000bb";
    // The accepted form ends in 16 hexadecimal digits, as in the names above. These two end in 7
    // and 5 digits, so they must stay although the runner owns them and nobody locks them.
    const std::string nearForm = mark + "0032004";
    const std::string oldForm = mark + "32001";
    const std::string locked = mark + "00000000000000cc";
    const std::string stale = mark + "00000000000000dd";
    writeFile(shared + "/" + othersFile, "another account's\n", OTHER, OTHER, 0644);
    // Owned by the runner and correctly named, so what spares it is being a link. Its target,
    // scrambled.txt, must survive as well.
    symlinkOwnedBy("scrambled.txt", shared + "/" + link, runner);
    writeFile(shared + "/" + nearForm, "not the tool's\n", runner, runner, 0644);
    writeFile(shared + "/" + oldForm, "not the tool's\n", runner, runner, 0644);
    writeFile(shared + "/" + locked, "being written\n", runner, runner, 0644);
    writeFile(shared + "/" + stale, "left by a killed run\n", runner, runner, 0600);
    const int writer = open((shared + "/" + locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_LE(0, writer);
    // The test plays the live writer. flock works on a read-only descriptor, and the lock lasts
    // until the descriptor is closed, so the close has to come after the run. O_CLOEXEC keeps the
    // started programs from holding the lock too.
    ASSERT_EQ(0, flock(writer, LOCK_EX));
    ToolRun run = c.asRoot ? runShell(shared, "exec '" + tree.tool + "'") : runShell(shared, asRunner(tree));
    close(writer);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(REPAIRED, tree.read("shared/repairedCards.txt"));
    // The exact set of names shows both sides at once: stale is gone, the five spared entries
    // remain, and the run left no temporary file of its own.
    EXPECT_EQ((std::set<std::string>{othersFile, link, nearForm, oldForm, locked, "reference.txt",
                                     "repairedCards.txt", "scrambled.txt", "scrambledList.txt"}),
              namesIn(shared));
    EXPECT_EQ("another account's\n", tree.read("shared/" + othersFile));
  }
}

TEST(SharedDirectories, NamesPlantedAheadBlockNoRun) {
  NEED_ACCOUNTS();
  // Another account makes, in a sticky directory, temporary names as a
  // predictable scheme would have them (a process number, for the next 3,000
  // processes) and a few guesses of the random form: no run fails for them,
  // and none of them is removed.
  Tree tree;
  const std::string shared = tree.directory("shared", 0, 0, 01777);
  writeInputs(shared);
  int planted = 0;
  for (const char* output : {"repairedCards.txt", "scrambledList.txt"}) {
    const std::string prefix = shared + "/." + output + ".restore-cards-tmp.";
    // Starts at the test's own process number, since processes started later usually get the
    // numbers just above it.
    for (pid_t pid = getpid(); pid < getpid() + 3000; ++pid) {
      writeFile(prefix + std::to_string(pid), "", OTHER, OTHER, 0644);
      ++planted;
    }
    for (const char* digits : {"0000000000000000", "ffffffffffffffff", "0123456789abcdef"}) {
      writeFile(prefix + digits, "", OTHER, OTHER, 0644);
      ++planted;
    }
  }
  ToolRun run = runShell(shared, asRunner(tree));
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(REPAIRED, tree.read("shared/repairedCards.txt"));
  EXPECT_EQ(SCRAMBLED, tree.read("shared/scrambledList.txt"));
  // Two outputs with 3,000 + 3 names each make 6,006. An exact match shows that no planted file
  // was removed and that the run left none of its own behind.
  EXPECT_EQ(static_cast<std::size_t>(planted), temporaries(shared).size()) << "another account's file was removed";
}

// The file's access list as getfacl prints it, without the header.
std::string accessList(const std::string& path) {
  std::string text;
  // --numeric because the accounts have no names to print. Standard error is merged in, so an
  // error message from getfacl appears in the compared text. The path must hold no single quote.
  std::FILE* pipe = popen(("getfacl --omit-header --numeric '" + path + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<getfacl failed>";
  char block[512];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
  pclose(pipe);
  return text;
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("<none: ") + std::strerror(errno) + ">" : std::string(value, size);
}

// Two ways to the same result. Root can give a new file the old owner, list and attributes. An
// unprivileged runner cannot give a file to another account, so there the owner survives only if
// the text goes into the existing file.
TEST(SharedDirectories, AReplacedOrRewrittenFileKeepsOwnerModeAccessListAndAttributes) {
  NEED_ACCOUNTS();
  if (!haveCommand("setfacl") || !haveCommand("getfacl")) GTEST_SKIP() << "setfacl and getfacl (acl) are missing";
  const struct {
    const char* what;
    bool asRoot;
    std::string entry;  // the access list entry given to the runner
  } cases[] = {
      {"replaced by root", true, "u:" + std::to_string(RUNNER) + ":r"},
      {"written by an account the access list lets write, in a directory anyone may write", false,
       "u:" + std::to_string(RUNNER) + ":rw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    const std::string work = tree.directory("work", 0, 0, 0777);
    writeInputs(work);
    const std::string output = work + "/repairedCards.txt";
    writeFile(output, PREVIOUS, OTHER, OTHER, 0600);
    ASSERT_EQ(0, std::system(("setfacl -m '" + c.entry + "' '" + output + "'").c_str()));
    // The length 4 leaves out the terminating zero, matching what attribute() reads back. A skip
    // here ends the whole test, not just this case.
    if (setxattr(output.c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
    }
    struct stat before;
    // Must come after setfacl. With an access list the group bits of the mode show the list's
    // mask, so the 0600 file now reads as 0640 with the "r" entry and 0660 with the "rw" entry.
    ASSERT_EQ(0, stat(output.c_str(), &before));
    const std::string listBefore = accessList(output);
    ToolRun run = c.asRoot ? runShell(work, "exec '" + tree.tool + "'") : runShell(work, asRunner(tree));
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(REPAIRED, tree.read("work/repairedCards.txt"));
    struct stat after;
    ASSERT_EQ(0, stat(output.c_str(), &after));
    EXPECT_EQ(OTHER, after.st_uid);
    EXPECT_EQ(OTHER, after.st_gid);
    EXPECT_EQ(before.st_mode & 07777, after.st_mode & 07777);
    EXPECT_EQ(listBefore, accessList(output));
    EXPECT_EQ("kept", attribute(output, "user.note"));
    EXPECT_EQ(std::vector<std::string>{}, temporaries(work));
  }
}

TEST(SharedDirectories, AReplacementInASetGroupIdDirectoryKeepsThePreviousGroup) {
  NEED_ACCOUNTS();
  // A new file there takes the directory's group, not the runner's: the
  // replacement must be given the previous file's group back.
  Tree tree;
  const std::string work = tree.directory("work", 0, SHARED, 02775);
  writeInputs(work, 0);
  // Created here, the file first takes group 42000 from the directory; the chown in writeFile then
  // sets it to 0. That makes the previous group differ from the one a replacement starts with.
  writeFile(work + "/repairedCards.txt", PREVIOUS, 0, 0, 0640);
  ToolRun run = runShell(work, "exec '" + tree.tool + "'");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(REPAIRED, tree.read("work/repairedCards.txt"));
  struct stat after;
  ASSERT_EQ(0, stat((work + "/repairedCards.txt").c_str(), &after));
  EXPECT_EQ(0u, after.st_gid) << "the replacement took the directory's group";
  EXPECT_EQ(0640u, after.st_mode & 07777);
}

TEST(SharedDirectories, WhereNoTemporaryFileCanBeUsedTheFileIsWrittenInPlace) {
  NEED_ACCOUNTS();
  // The name is 244 bytes, within the usual limit of 255. A temporary name adds a leading dot, the
  // 19 bytes of ".restore-cards-tmp." and 16 digits, which makes 280 and cannot be created.
  const std::string longName = std::string(240, 'n') + ".txt";
  struct Case {
    const char* what;
    // Makes the work directory's outputs; false: cannot be shown here.
    std::function<bool(const std::string& work)> prepare;
    // Null when there is nothing to take back; called only after prepare has succeeded.
    std::function<void(const std::string& work)> undo;
    std::string written;  // the file that takes the repaired cards
    std::string script;   // run in the work directory; "" as the runner
  };
  const Case cases[] = {
      {"a directory the runner may not write, whose outputs it may",
       [](const std::string& work) {
         writeFile(work + "/repairedCards.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         writeFile(work + "/scrambledList.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         // The runner owns the directory, but 0555 denies writing to its owner too. Both outputs
         // are made beforehand because the runner could not create them now.
         return chmod(work.c_str(), 0555) == 0;
       },
       nullptr, "repairedCards.txt", ""},
      {"a bind-mounted output",
       [](const std::string& work) {
         writeFile(work + "/repairedCards.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         writeFile(work + "/mounted.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         // Renaming a file over a mount point fails with EBUSY. Through the mount,
         // repairedCards.txt is the same file as mounted.txt, which is why the cards are expected
         // under that name.
         return mount((work + "/mounted.txt").c_str(), (work + "/repairedCards.txt").c_str(), nullptr, MS_BIND,
                      nullptr) == 0;
       },
       [](const std::string& work) { umount2((work + "/repairedCards.txt").c_str(), MNT_DETACH); }, "mounted.txt", ""},
      {"an output linked to a name too long for a temporary name beside it",
       [&](const std::string& work) {
         writeFile(work + "/" + longName, PREVIOUS, RUNNER, RUNNER, 0644);
         symlinkOwnedBy(longName, work + "/repairedCards.txt", RUNNER);
         return true;
       },
       nullptr, longName, ""},
      {"an append-only directory",
       [](const std::string& work) {
         writeFile(work + "/repairedCards.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         writeFile(work + "/scrambledList.txt", PREVIOUS, RUNNER, RUNNER, 0644);
         // In an append-only directory entries can be added but neither renamed nor removed, so a
         // temporary file could not be put in place or cleaned up. The flag goes on last, once
         // both outputs exist.
         return setInodeFlag(work, FS_APPEND_FL, true);
       },
       [](const std::string& work) { setInodeFlag(work, FS_APPEND_FL, false); }, "repairedCards.txt",
       "exec \"$TOOL\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    const std::string work = tree.directory("work", RUNNER, RUNNER, 0755);
    writeInputs(work);
    if (!c.prepare(work)) {
      std::printf("not shown here: %s (%s)\n", c.what, std::strerror(errno));
      // Goes on to the next case instead of skipping, so one arrangement the machine does not
      // allow leaves the others tested.
      continue;
    }
    ToolRun run = runShell(work, c.script.empty() ? asRunner(tree) : c.script);
    // The names are gathered while the arrangement still stands. It is then undone before the
    // expectations, because a mount or an append-only flag would keep the Tree from being deleted
    // at the end of the loop body.
    const std::vector<std::string> left = temporaries(work);
    if (c.undo) c.undo(work);
    chmod(work.c_str(), 0755);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(REPORT, run.out);
    EXPECT_EQ(REPAIRED, tree.read("work/" + c.written));
    EXPECT_EQ(SCRAMBLED, tree.read("work/scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, left);
  }
}

TEST(SharedDirectories, AFileWrittenInPlaceKeepsItsTextWhenTheSpaceIsMissing) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount a small file system";
  // Written in place through a name too long for a temporary name: the
  // reservation fails before the previous text is touched.
  const std::string longName = std::string(240, 'n') + ".txt";
  // A card is 11 + 200 + 11 = 222 bytes, so the text is 444,000. The 600k disk (614,400 bytes)
  // holds the input but no second copy, and 200 blocks of ulimit -f, 102,400 bytes at 512 each,
  // are also too few.
  const std::string cards = manyCards("Tiny Robto|" + std::string(200, 'A') + "|3|Spell|4\n", 2000);
  const struct {
    const char* what;
    bool smallDisk;
    std::string script;
    std::string reason;
  } cases[] = {
      {"a full disk", true, "exec \"$TOOL\"", "No space left on device"},
      {"the size limit of ulimit -f", false, "ulimit -f 200; exec \"$TOOL\"", "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.smallDisk && mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=600k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    }
    // Declared after dir, so destroyed before it: the file system is detached before TempDir
    // removes the directory. As a destructor it also runs when a failed ASSERT or a skip leaves
    // the test early. The reference stays valid because dir outlives it.
    struct Unmount {
      const std::string& path;
      bool mounted;
      ~Unmount() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
      }
    } unmount{dir.path(), c.smallDisk};
    dir.write("scrambled.txt", cards);
    dir.write("reference.txt", REFERENCE);
    dir.write(longName, PREVIOUS);
    ASSERT_EQ(0, symlink(longName.c_str(), dir.file("repairedCards.txt").c_str()));
    dir.write("scrambledList.txt", PREVIOUS);
    ToolRun run = runShell(dir.path(), c.script);
    // Status 1, not 128 plus a signal number: going over the size limit raises SIGXFSZ, which
    // kills by default, and here it has to end as an ordinary write error.
    EXPECT_EQ(1, run.status);
    // Only the start is compared, so messages about further outputs may follow this one.
    EXPECT_EQ(0u, run.err.find("restore-cards: cannot write \"repairedCards.txt\": " + c.reason + "\n")) << run.err;
    // Read under the target's name, since TempDir::read does not follow links and would give
    // "<symlink>" for repairedCards.txt.
    EXPECT_EQ(PREVIOUS, dir.read(longName));
    EXPECT_EQ(PREVIOUS, dir.read("scrambledList.txt"));
    EXPECT_EQ(std::vector<std::string>{}, temporaries(dir.path()));
  }
}

TEST(SharedDirectories, ADirectoryTheRunnerMayNotReadIsSaidSoAndTheRunGoesOn) {
  NEED_ACCOUNTS();
  Tree tree;
  // The runner is neither owner nor in the group, so the last digit counts: 3 allows creating and
  // reaching files but not opening the directory itself, which both the lock and the listing of
  // leftovers need.
  const std::string work = tree.directory("work", 0, 0, 0733);
  writeInputs(work);
  ToolRun run = runShell(work, asRunner(tree));
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(
      "restore-cards: warning: cannot open the working directory to lock it (Permission denied): other runs here "
      "are not kept out, and temporary files that killed runs left here are not removed\n",
      run.err);
  EXPECT_EQ(REPORT, run.out);
  EXPECT_EQ(REPAIRED, tree.read("work/repairedCards.txt"));
  EXPECT_EQ(SCRAMBLED, tree.read("work/scrambledList.txt"));
}

}  // namespace
