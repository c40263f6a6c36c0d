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

#include "files/outputClashes.h"
#include "files/outputFile.h"
#include "files/outputTarget.h"
#include "lists/inputWarnings.h"
#include "parallel/stopSignals.h"

namespace {

// Closes the descriptor however the reading ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Calls sink with the first `limit` bytes of the file at path, a block (of
// block's size) at a time. False when the file cannot be read whole or sink
// returns false.
template <typename Sink>
bool streamFile(const std::string& path, std::uint64_t limit, std::string& block, Sink&& sink) {
  const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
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

ChunkMerge::ChunkMerge(std::string scratch) : dir(std::move(scratch)), block(1 << 20, '\0') {}

// An output not finished is left as it was (OutputFile's destructor).
ChunkMerge::~ChunkMerge() = default;

std::string ChunkMerge::chunkFile(std::size_t chunk, const std::string& name) const {
  return dir + "/" + std::to_string(chunk) + "/" + name;
}

void ChunkMerge::begin() {
  const std::vector<std::string> names = {"repairedCards.txt", "scrambledList.txt"};
  std::vector<OutputTarget> targets;
  for (const std::string& name : names) targets.push_back(resolveOutput(name));
  const std::vector<std::string> refusals = outputClashes(targets, {"scrambled.txt", "reference.txt"});
  for (std::size_t i = 0; i < names.size(); ++i) {
    Output output;
    output.name = names[i];
    output.refusal = refusals[i];
    output.deferred = targets[i].exists && !S_ISREG(targets[i].status.st_mode);
    if (output.refusal.empty() && !output.deferred) {
      output.file = std::make_unique<OutputFile>(std::move(targets[i]));
      // A file written in place wants its whole size reserved before its
      // first byte, which is known once every chunk is there.
      output.deferred = output.file->writesInPlace();
    }
    outputs.push_back(std::move(output));
  }
}

void ChunkMerge::relayDiagnostics(std::size_t chunk) {
  std::ifstream errors(chunkFile(chunk, "errors"), std::ios::binary);
  for (std::string line; std::getline(errors, line);) {
    // The whole list's warning is the companion's to give.
    if (isWarningAbout(line, "scrambled.txt")) continue;
    if (seen.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
    troubled = troubled || !isWarning(line);
  }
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

bool ChunkMerge::add(std::size_t chunk) {
  ++chunks;
  relayDiagnostics(chunk);
  std::uint64_t lineBytes = 0;
  std::uint64_t scrambled = 0;
  std::uint64_t repaired = 0;
  if (!reportTail(chunkFile(chunk, "report"), lineBytes, scrambled, repaired)) {
    std::fprintf(stderr,
                 "restore-cards-parallel: the run of chunk %zu did not finish (its report has no counts); "
                 "the output files are left as they were\n",
                 chunk);
    for (Output& output : outputs) output.file.reset();
    troubleFree = false;
    return false;
  }
  scrambledCards += scrambled;
  repairedCards += repaired;
  if (!reportLost && !streamFile(chunkFile(chunk, "report"), lineBytes, block, [this](std::string_view bytes) {
        printReport(bytes);
        return !reportLost;
      }) && !reportLost) {
    std::fprintf(stderr, "restore-cards-parallel: cannot read the report of chunk %zu\n", chunk);
    troubleFree = false;
  }
  for (Output& output : outputs) {
    if (!output.deferred && output.file && output.file->isOpen() && output.file->reason().empty()) {
      append(output, chunk);
    }
  }
  removeMerged(chunk);
  return true;
}

void ChunkMerge::removeMerged(std::size_t chunk) {
  // What a deferred output still needs stays until the end; the rest goes
  // now, so that the scratch holds only the chunks not yet merged.
  std::vector<std::string> done = {"report", "errors", "scrambled.txt", "reference.txt"};
  for (const Output& output : outputs) {
    if (!output.deferred) done.push_back(output.name);
  }
  for (const std::string& name : done) unlink(chunkFile(chunk, name).c_str());
  rmdir((dir + "/" + std::to_string(chunk)).c_str());
}

bool ChunkMerge::append(Output& output, std::size_t chunk) {
  const std::string part = chunkFile(chunk, output.name);
  struct stat status;
  // A chunk that could not write its part has said why; the previous file
  // then stays, as one run would leave it.
  if (stat(part.c_str(), &status) != 0) {
    output.abandoned = true;
    output.file.reset();
    return false;
  }
  OutputFile& file = *output.file;
  const bool whole = streamFile(part, static_cast<std::uint64_t>(status.st_size), block,
                                [&file](std::string_view bytes) { return file.write(bytes); });
  if (caughtSignal() != 0) return false;
  if (!whole && file.reason().empty()) {
    std::fprintf(stderr, "restore-cards-parallel: cannot read \"%s\" of chunk %zu\n", output.name.c_str(), chunk);
    output.abandoned = true;
    output.file.reset();
  }
  return whole;
}

bool ChunkMerge::writeOutput(Output& output) {
  // Every chunk's part is looked for before a byte is written: a file
  // written in place must not get the first parts and keep its old end.
  std::uint64_t size = 0;
  struct stat status;
  for (std::size_t chunk = 1; chunk <= chunks; ++chunk) {
    // A chunk that could not write its part has said why.
    if (stat(chunkFile(chunk, output.name).c_str(), &status) != 0) {
      output.abandoned = true;
      output.file.reset();
      return false;
    }
    size += static_cast<std::uint64_t>(status.st_size);
  }
  if (!output.file) output.file = std::make_unique<OutputFile>(resolveOutput(output.name));
  // A failure is told with the file's reason in finish().
  if (!output.file->reserve(size)) return true;
  for (std::size_t chunk = 1; chunk <= chunks && output.file && output.file->isOpen() && output.file->reason().empty();
       ++chunk) {
    append(output, chunk);
    if (caughtSignal() != 0) return false;
  }
  return !output.abandoned;
}

void ChunkMerge::abandon() {
  for (Output& output : outputs) output.file.reset();
}

bool ChunkMerge::finish() {
  for (Output& output : outputs) {
    if (!output.refusal.empty()) {
      std::fprintf(stderr, "restore-cards: cannot write \"%s\": %s\n", output.name.c_str(), output.refusal.c_str());
      troubleFree = false;
      continue;
    }
    if (output.deferred && !writeOutput(output)) {
      troubleFree = false;
      continue;
    }
    if (output.abandoned) {
      troubleFree = false;
      continue;
    }
    if (!(output.file->isOpen() && output.file->reason().empty() && output.file->close())) {
      std::fprintf(stderr, "restore-cards: cannot write \"%s\": %s\n", output.name.c_str(),
                   output.file->reason().c_str());
      troubleFree = false;
    }
  }
  printReport("scrambled cards: " + std::to_string(scrambledCards) + "\n");
  printReport("repaired cards: " + std::to_string(repairedCards) + "\n");
  return troubleFree;
}
