/*
 * Turns the argument vector into ParallelOptions, stopping at the first bad argument with its
 * message in error. parseOptions brings each argument to an option name and, where one is
 * attached, a value; otherwise the value is the next argument. Counts go through parseCount, while
 * host options are kept as whole strings in the order given. Fields set before an error keep their
 * values, so options counts only after a true return.
 */
#include "parallel/options.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

const char* const USAGE =
    "usage: restore-cards-parallel [-j N] [--chunk-lines N] [--sshlogin HOST]... [--sshloginfile FILE]...\n"
    "Repairs the cards of scrambled.txt against reference.txt in the current directory, as\n"
    "restore-cards does, in chunks of lines run by GNU parallel on every core or on the hosts\n"
    "given; see restore-cards-parallel(1).\n";

namespace {

// A decimal count from 1 up, nothing else (no sign, no spaces, no suffix).
bool parseCount(const std::string& text, std::size_t& count) {
  // 19 digits reach at most 9999999999999999999, which still fits 64 bits. Leading zeros pass:
  // "007" gives 7, "0" is refused below.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || value == 0) return false;
  count = static_cast<std::size_t>(value);
  return true;
}

// Needed because parallel is started from the scratch directory, where a relative name would lead
// elsewhere: "hosts" given in /work becomes "/work/hosts".
std::string absoluteFrom(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  return std::string(directory) + "/" + path;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, ParallelOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool inlineValue = false;
    const std::size_t equals = option.find('=');
    // "--jobs=4" is cut at its first '=', so a value may hold more of them. "-j4" gives "-j" and
    // "4", but "-j=4" gives "=4", which parseCount refuses.
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      inlineValue = true;
    } else if (option.size() > 2 && option.rfind("-j", 0) == 0) {
      value = option.substr(2);
      option = "-j";
      inlineValue = true;
    }
    if (option == "--help" || option == "-h") {
      // Parsing goes on, so a bad option after --help is still an error.
      options.help = true;
      continue;
    }
    if (option != "-j" && option != "--jobs" && option != "--chunk-lines" && option != "--sshlogin" &&
        option != "--sshloginfile") {
      error = "unknown option \"" + std::string(argv[i]) + "\"";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 == argc) {
        error = "option \"" + option + "\" needs a value";
        return false;
      }
      // Taken whatever it looks like, even when it starts with a dash.
      value = argv[++i];
    }
    if (option == "-j" || option == "--jobs" || option == "--chunk-lines") {
      std::size_t& count = option == "--chunk-lines" ? options.chunkLines : options.workers;
      if (!parseCount(value, count)) {
        error = "option \"" + option + "\" needs a whole number from 1 up, not \"" + value + "\"";
        return false;
      }
    } else if (value.empty() || value.find('\n') != std::string::npos) {
      error = "option \"" + option + "\" needs a value on one line";
      return false;
    } else if (option == "--sshlogin") {
      options.hostOptions.push_back("--sshlogin=" + value);
    } else {
      // Standard input carries the chunk numbers to parallel; "." and "..."
      // name parallel's own default files.
      if (value == "-") {
        error = "option \"--sshloginfile\" cannot read standard input";
        return false;
      }
      // Made absolute, these two would name a path instead.
      const bool special = value == "." || value == "...";
      options.hostOptions.push_back("--sshloginfile=" + (special ? value : absoluteFrom(value)));
    }
  }
  return true;
}
