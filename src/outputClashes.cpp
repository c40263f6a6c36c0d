/*
 * Compares files by device and inode instead of by path: the identities of inputs, standard output
 * and outputs are gathered first, then each output takes its reason from the first match in that
 * order.
 */
#include "outputClashes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

// Inode numbers are unique only within one device, so both fields must match.
struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// The file a name stands for, when it exists and is one that can clash.
std::optional<Identity> identify(const struct stat& status) {
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

std::optional<Identity> identify(const std::string& path) {
  struct stat status;
  // stat follows symbolic links, so a link gets its target's identity.
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return identify(status);
}

std::optional<Identity> identifyStandardOutput() {
  struct stat status;
  if (fstat(STDOUT_FILENO, &status) != 0) return std::nullopt;
  return identify(status);
}

}  // namespace

std::vector<std::string> outputClashes(const std::vector<std::string>& outputs,
                                       const std::vector<std::string>& inputs) {
  std::vector<std::optional<Identity>> inputFiles;
  for (const std::string& input : inputs) inputFiles.push_back(identify(input));
  const std::optional<Identity> standardOutput = identifyStandardOutput();
  std::vector<std::optional<Identity>> outputFiles;
  for (const std::string& output : outputs) outputFiles.push_back(identify(output));

  std::vector<std::string> reasons(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::optional<Identity>& file = outputFiles[i];
    // Two empty optionals compare equal, so without this check a missing output would match a
    // missing input.
    if (!file) continue;
    for (std::size_t j = 0; j < inputs.size() && reasons[i].empty(); ++j) {
      if (file == inputFiles[j]) reasons[i] = "it is the same file as \"" + inputs[j] + "\"";
    }
    if (reasons[i].empty() && file == standardOutput) reasons[i] = "it is the same file as standard output";
    // Looking only at earlier outputs spares the first of a pair: if outputs 0 and 1 alone share a
    // file, 0 keeps "" and 1 names 0.
    for (std::size_t j = 0; j < i && reasons[i].empty(); ++j) {
      if (file == outputFiles[j]) reasons[i] = "it is the same file as \"" + outputs[j] + "\"";
    }
  }
  return reasons;
}
