#include "parallel/chunkMerge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_set>
#include <utility>

#include "outputClashes.h"
#include "outputFile.h"
#include "parallel/stopSignals.h"

namespace {

const std::size_t BLOCK = 1 << 20;

// Closes the descriptor however the reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Calls sink with the first `limit` bytes of the file at path, a block at a
// time. False when the file cannot be read whole or sink returns false.
template <typename Sink>
bool streamFile(const std::string& path, std::uint64_t limit, Sink&& sink) {
  const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  std::string block(BLOCK, '\0');
  while (limit > 0) {
    if (caughtSignal() != 0) return false;
    const ssize_t got = read(file.fd, block.data(), std::min<std::uint64_t>(limit, block.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    limit -= static_cast<std::uint64_t>(got);
    if (!sink(std::string_view(block.data(), static_cast<std::size_t>(got)))) return false;
  }
  return true;
}

// The number after prefix on line, when line is prefix and digits only.
bool parseCount(std::string_view line, std::string_view prefix, std::uint64_t& count) {
  if (line.substr(0, prefix.size()) != prefix || line.size() == prefix.size()) return false;
  count = 0;
  for (const char digit : line.substr(prefix.size())) {
    if (digit < '0' || digit > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return true;
}

// Reads the two count lines at the end of the report at path: the bytes
// before them, and the counts. False when the report does not end so.
bool reportTail(const std::string& path, std::uint64_t& lineBytes, std::uint64_t& scrambled,
                std::uint64_t& repaired) {
  const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
  // Two count lines of up to 20 digits each fit in far less.
  const std::uint64_t tailSize = std::min<std::uint64_t>(size, 128);
  std::string tail(tailSize, '\0');
  if (pread(file.fd, tail.data(), tailSize, static_cast<off_t>(size - tailSize)) != static_cast<ssize_t>(tailSize)) {
    return false;
  }
  if (tail.empty() || tail.back() != '\n') return false;
  const std::size_t secondEnd = tail.size() - 1;
  const std::size_t firstEnd = secondEnd == 0 ? std::string::npos : tail.rfind('\n', secondEnd - 1);
  if (secondEnd == 0 || firstEnd == std::string::npos || firstEnd == 0) return false;
  const std::size_t before = tail.rfind('\n', firstEnd - 1);
  const std::size_t firstStart = before == std::string::npos ? 0 : before + 1;
  if (before == std::string::npos && tailSize < size) return false;
  const std::string_view text(tail);
  if (!parseCount(text.substr(firstStart, firstEnd - firstStart), "scrambled cards: ", scrambled) ||
      !parseCount(text.substr(firstEnd + 1, secondEnd - firstEnd - 1), "repaired cards: ", repaired)) {
    return false;
  }
  lineBytes = size - (tailSize - firstStart);
  return true;
}

}  // namespace

ChunkMerge::ChunkMerge(std::string scratch, std::size_t chunkCount) : dir(std::move(scratch)), chunks(chunkCount) {}

std::string ChunkMerge::chunkFile(std::size_t chunk, const char* name) const {
  return dir + "/" + std::to_string(chunk) + "/" + name;
}

bool ChunkMerge::relayDiagnostics() {
  std::unordered_set<std::string> seen;
  for (std::size_t chunk = 1; chunk <= chunks; ++chunk) {
    std::ifstream errors(chunkFile(chunk, "errors"), std::ios::binary);
    for (std::string line; std::getline(errors, line);) {
      if (seen.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  return seen.empty();
}

bool ChunkMerge::allFinished() {
  reportLineBytes.assign(chunks + 1, 0);
  for (std::size_t chunk = 1; chunk <= chunks; ++chunk) {
    std::uint64_t scrambled = 0;
    std::uint64_t repaired = 0;
    if (!reportTail(chunkFile(chunk, "report"), reportLineBytes[chunk], scrambled, repaired)) {
      std::fprintf(stderr,
                   "restore-cards-parallel: the run of chunk %zu of %zu did not finish (its report has no counts); "
                   "nothing is written\n",
                   chunk, chunks);
      return false;
    }
    scrambledCards += scrambled;
    repairedCards += repaired;
  }
  return true;
}

void ChunkMerge::printReport(std::string_view bytes) {
  if (reportLost) return;
  std::string reason;
  if (!writeAll(STDOUT_FILENO, bytes, reason)) {
    reportLost = true;
    troubleFree = false;
    std::fprintf(stderr, "restore-cards: cannot write the report to standard output: %s\n", reason.c_str());
  }
}

bool ChunkMerge::printReportLines() {
  for (std::size_t chunk = 1; chunk <= chunks && !reportLost; ++chunk) {
    const bool whole = streamFile(chunkFile(chunk, "report"), reportLineBytes[chunk], [this](std::string_view bytes) {
      printReport(bytes);
      return !reportLost;
    });
    if (caughtSignal() != 0) return false;
    if (!whole && !reportLost) {
      troubleFree = false;
      std::fprintf(stderr, "restore-cards-parallel: cannot read the report of chunk %zu\n", chunk);
      return true;
    }
  }
  return true;
}

bool ChunkMerge::writeOutput(const std::string& name, const std::string& refusal) {
  if (!refusal.empty()) {
    std::fprintf(stderr, "restore-cards: cannot write \"%s\": %s\n", name.c_str(), refusal.c_str());
    return false;
  }
  // A chunk that could not write its file has said why; the previous file
  // then stays, as one run would leave it.
  for (std::size_t chunk = 1; chunk <= chunks; ++chunk) {
    struct stat status;
    if (stat(chunkFile(chunk, name.c_str()).c_str(), &status) != 0) return false;
  }
  OutputFile destination(name);
  bool written = destination.isOpen();
  for (std::size_t chunk = 1; written && chunk <= chunks; ++chunk) {
    const std::string part = chunkFile(chunk, name.c_str());
    struct stat status;
    written = stat(part.c_str(), &status) == 0 &&
              streamFile(part, static_cast<std::uint64_t>(status.st_size),
                         [&destination](std::string_view bytes) { return destination.write(bytes); });
    if (caughtSignal() != 0) return false;
    if (!written && destination.reason().empty()) {
      std::fprintf(stderr, "restore-cards-parallel: cannot read \"%s\" of chunk %zu\n", name.c_str(), chunk);
      return false;
    }
  }
  if (!(written && destination.close())) {
    std::fprintf(stderr, "restore-cards: cannot write \"%s\": %s\n", name.c_str(), destination.reason().c_str());
    return false;
  }
  return true;
}

bool ChunkMerge::mergeAll() {
  if (!printReportLines()) return interrupted = true, false;
  const std::vector<std::string> outputs = {"repairedCards.txt", "scrambledList.txt"};
  const std::vector<std::string> refusals = outputClashes(outputs, {"scrambled.txt", "reference.txt"});
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!writeOutput(outputs[i], refusals[i])) troubleFree = false;
    if (caughtSignal() != 0) return interrupted = true, false;
  }
  printReport("scrambled cards: " + std::to_string(scrambledCards) + "\n");
  printReport("repaired cards: " + std::to_string(repairedCards) + "\n");
  return troubleFree;
}
