/*
 * Turns a byte stream into numbered directories of whole lines while reading it block by block.
 * splitCards drives the loop: it asks chunkEnd where the current chunk stops in the block, writes
 * that stretch through Chunk, and closes a completed chunk before handing its number to onChunk. A
 * chunk may span many blocks, so its line and byte counts live in splitCards and carry over from
 * one block to the next. The ChunkSize, which chooseChunkSize can work out beforehand, decides
 * whether lines or bytes end a chunk.
 */
#include "parallel/chunkSplitter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

const std::uint64_t MAX_CHUNK_BYTES = std::uint64_t{8} << 20;

ChunkSize chooseChunkSize(std::uint64_t fileBytes, std::size_t workers, std::size_t chunkLines) {
  ChunkSize size;
  if (chunkLines > 0) {
    size.lines = chunkLines;
    return size;
  }
  if (fileBytes == 0) {
    size.bytes = MAX_CHUNK_BYTES;
    return size;
  }
  // Divisions that round up, and no product larger than the operands
  // allow: any count of workers is safe.
  const auto upward = [](std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); };
  const std::uint64_t workerCount = std::max<std::size_t>(workers, 1);
  // fileBytes is above 0 here, so rounds is at least 1 and can be divided by. For 100 MiB and 4
  // workers: 13 chunks of 8 MiB would be needed, hence 4 rounds, 25 MiB a round and 6.25 MiB a
  // chunk, so 16 chunks at most.
  const std::uint64_t rounds = upward(upward(fileBytes, MAX_CHUNK_BYTES), workerCount);
  size.bytes = std::max<std::uint64_t>(1, upward(upward(fileBytes, rounds), workerCount));
  return size;
}

namespace {

// The chunk being written.
class Chunk {
 public:
  Chunk(const std::string& dir, std::size_t number) : path(dir + "/" + std::to_string(number)) {}
  ~Chunk() {
    if (fd >= 0) ::close(fd);
  }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  // Makes the directory, its link to the reference list and scrambled.txt.
  bool open(std::string& reason) {
    const std::string file = path + "/scrambled.txt";
    if (mkdir(path.c_str(), 0700) != 0) return failed(path, reason);
    // From dir/k/ the working directory is two levels up.
    if (symlink("../../reference.txt", (path + "/reference.txt").c_str()) != 0) {
      return failed(path + "/reference.txt", reason);
    }
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 || failed(file, reason);
  }

  bool write(std::string_view bytes, std::string& reason) {
    // One call may take only part of the bytes, so the loop goes on with what is left.
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return failed(path + "/scrambled.txt", reason);
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  bool close(std::string& reason) {
    // fd is cleared first, so that the destructor does not close the same number a second time,
    // even when this close fails.
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0 || failed(path + "/scrambled.txt", reason);
  }

 private:
  // Reads errno, so it must come straight after the call that failed. An errno of 0 is told as
  // EIO, so that the reason never reads as success.
  bool failed(const std::string& file, std::string& reason) const {
    reason = "cannot write \"" + file + "\": " + std::strerror(errno ? errno : EIO);
    return false;
  }

  const std::string path;
  int fd = -1;
};

// Where in block, from `from` on, the current chunk ends: just after the
// newline that completes it, or npos when it goes on past the block.
// linesIn and bytesIn are the chunk's lines and bytes before `from`.
std::size_t chunkEnd(std::string_view block, std::size_t from, ChunkSize size, std::size_t& linesIn,
                     std::uint64_t bytesIn) {
  if (size.lines > 0) {
    for (std::size_t at = from; at < block.size();) {
      const void* newline = std::memchr(block.data() + at, '\n', block.size() - at);
      if (newline == nullptr) return std::string_view::npos;
      at = static_cast<std::size_t>(static_cast<const char*>(newline) - block.data()) + 1;
      if (++linesIn == size.lines) return at;
    }
    return std::string_view::npos;
  }
  // The line that holds the chunk's size-th byte ends it.
  const std::uint64_t missing = size.bytes - std::min(bytesIn, size.bytes - 1);
  if (missing > block.size() - from) return std::string_view::npos;
  const std::size_t last = from + static_cast<std::size_t>(missing) - 1;
  const std::size_t newline = block.find('\n', last);
  return newline == std::string_view::npos ? newline : newline + 1;
}

}  // namespace

SplitOutcome splitCards(int fd, std::string_view firstBlock, const std::string& dir, ChunkSize size,
                        const std::function<bool(std::size_t)>& onChunk, const std::function<bool()>& goOn,
                        LineEndCounter& lineEnds) {
  SplitOutcome outcome;
  std::vector<char> buffer(1 << 20);
  std::string_view block = firstBlock;
  std::size_t number = 0;
  std::unique_ptr<Chunk> chunk;
  std::size_t linesIn = 0;
  std::uint64_t bytesIn = 0;
  for (;;) {
    lineEnds.count(block);
    for (std::size_t from = 0; from < block.size();) {
      // A chunk is made only when there is a byte to put in it, so a list that ends exactly on a
      // chunk's end leaves no empty directory behind.
      if (!chunk) {
        chunk = std::make_unique<Chunk>(dir, ++number);
        linesIn = 0;
        bytesIn = 0;
        if (!chunk->open(outcome.reason)) return outcome.kind = SplitOutcome::WRITE_FAILED, outcome;
      }
      const std::size_t end = chunkEnd(block, from, size, linesIn, bytesIn);
      // npos is the largest size_t, so a chunk that goes on past the block takes all the rest of
      // it.
      const std::size_t stop = std::min(end, block.size());
      if (!chunk->write(block.substr(from, stop - from), outcome.reason)) {
        return outcome.kind = SplitOutcome::WRITE_FAILED, outcome;
      }
      bytesIn += stop - from;
      from = stop;
      if (end == std::string_view::npos) break;
      // Closed before onChunk is told, so that whoever takes the number finds the whole file, and
      // a write error that shows only at close still stops the split.
      if (!chunk->close(outcome.reason)) return outcome.kind = SplitOutcome::WRITE_FAILED, outcome;
      chunk.reset();
      outcome.chunks = number;
      if (!onChunk(number)) return outcome.kind = SplitOutcome::STOPPED, outcome;
    }
    if (!goOn()) return outcome.kind = SplitOutcome::STOPPED, outcome;
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      // The old block is already counted and written; emptied, it passes through the loop without
      // effect, and goOn is asked again before the next read.
      block = {};
      continue;
    }
    if (got < 0) {
      outcome.reason = std::strerror(errno);
      return outcome.kind = SplitOutcome::READ_FAILED, outcome;
    }
    if (got == 0) break;
    block = std::string_view(buffer.data(), static_cast<std::size_t>(got));
  }
  // Still open at the end of the input: the last chunk, short of its size or without a final
  // newline.
  if (chunk) {
    if (!chunk->close(outcome.reason)) return outcome.kind = SplitOutcome::WRITE_FAILED, outcome;
    chunk.reset();
    outcome.chunks = number;
    if (!onChunk(number)) return outcome.kind = SplitOutcome::STOPPED, outcome;
  }
  return outcome;
}
