/*
 * Finds outputs that would land on an input, a standard stream or another output. Existing files
 * are compared by device and inode rather than by path, so a link to a file counts as that file.
 * outputClashes gives one reason per output, in their order, empty where nothing clashes; the
 * first reason found stands.
 */
#include "outputClashes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// The file a status stands for, when it is one that can clash.
std::optional<Identity> identify(const struct stat& status) {
  // Devices get no identity, so two outputs may both go to /dev/null.
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

std::optional<Identity> identify(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return identify(status);
}

std::optional<Identity> identifyStream(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return std::nullopt;
  return identify(status);
}

std::optional<Identity> identify(const OutputTarget& output) {
  if (!output.exists) return std::nullopt;
  return identify(output.status);
}

}  // namespace

std::string inputBehind(int stream, const std::vector<std::string>& inputs) {
  const std::optional<Identity> written = identifyStream(stream);
  for (const std::string& input : inputs) {
    // Two empty optionals compare equal, so without testing written a terminal would match an
    // input that does not exist.
    if (written && identify(input) == written) return input;
  }
  return "";
}

std::vector<std::string> outputClashes(const std::vector<OutputTarget>& outputs,
                                       const std::vector<std::string>& inputs) {
  std::vector<std::optional<Identity>> inputFiles;
  for (const std::string& input : inputs) inputFiles.push_back(identify(input));
  const std::optional<Identity> standardOutput = identifyStream(STDOUT_FILENO);
  const std::optional<Identity> standardError = identifyStream(STDERR_FILENO);

  std::vector<std::string> reasons(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::string& reason = reasons[i];
    // An output that comes with a refusal keeps it, as each check below runs only while reason is
    // empty.
    reason = outputs[i].refusal;
    const std::optional<Identity> file = identify(outputs[i]);
    for (std::size_t j = 0; j < inputs.size() && reason.empty() && file; ++j) {
      if (file == inputFiles[j]) reason = "it is the same file as \"" + inputs[j] + "\"";
    }
    if (reason.empty() && file && file == standardOutput) reason = "it is the same file as standard output";
    if (reason.empty() && file && file == standardError) reason = "it is the same file as standard error";
    // A name where no file is yet clashes with another output that lands
    // there too.
    for (std::size_t j = 0; j < i && reason.empty(); ++j) {
      // False only for an existing output without identity, such as a device. Only earlier outputs
      // are looked at, so of two that land together the later one gets the reason.
      const bool mayClash = !outputs[i].exists || file;
      if (mayClash && outputs[j].refusal.empty() && sameLanding(outputs[i], outputs[j])) {
        reason = "it is the same file as \"" + outputs[j].path + "\"";
      }
    }
  }
  return reasons;
}
