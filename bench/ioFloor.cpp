// The I/O floor: the tool's whole job with the matching decisions read from a
// file instead of computed, written as tight as the job allows, so the
// benchmark can show how far above the unavoidable work the tool runs. Run
// as bench-floor DECISIONS in a directory holding "scrambled.txt" and
// "reference.txt"; DECISIONS has one line per card, the position of its
// reference name or -1. It prints and writes byte for byte what the tool
// does, and no more: the cards and names stay views into the two files'
// bytes, the only record per card is its decision, each report line is one
// write (the tool flushes the report per repair), and each output file is
// assembled in 64 KiB blocks straight from the views and written block by
// block to its place (without the tool's temporary file and rename).
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "benchInputs.h"
#include "lists/cardLines.h"

namespace {

const std::size_t BLOCK = 1 << 16;

bool writeAllOf(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A file written in blocks; the block is reused.
class BlockFile {
 public:
  BlockFile(const char* path, std::string& buffer)
      : name(path), fd(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), block(buffer) {
    block.clear();
    ok = fd >= 0;
  }
  // Appends the list line of the card on line with name in place of its own.
  void appendCard(std::string_view line, std::string_view newName) {
    const CardFields fields = splitCardLine(line);
    block += newName;
    for (std::size_t f = 1; f < fields.size(); ++f) {
      block += '|';
      block += fields[f];
    }
    block += '\n';
    if (block.size() >= BLOCK) {
      ok = ok && writeAllOf(fd, block);
      block.clear();
    }
  }
  bool close() {
    ok = ok && writeAllOf(fd, block) && ::close(fd) == 0;
    if (!ok) std::fprintf(stderr, "bench-floor: cannot write %s: %s\n", name, std::strerror(errno));
    return ok;
  }

 private:
  const char* name;
  int fd;
  std::string& block;
  bool ok;
};

// Calls onLine for each line of text, as forEachLine does, by memchr.
template <typename OnLine>
void eachLine(std::string_view text, OnLine&& onLine) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const lineEnd = newline == nullptr ? end : static_cast<const char*>(newline);
    onLine(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
    at = lineEnd + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-floor DECISIONS\n", stderr);
    return 2;
  }
  // The decisions first, as four bytes a card, their text freed before the
  // inputs are read.
  std::vector<std::int32_t> decisions;
  {
    const std::string text = readWholeFile(argv[1]);
    decisions.reserve(countLines(text));
    eachLine(text, [&decisions](std::string_view line) {
      std::int32_t position = -1;
      std::from_chars(line.data(), line.data() + line.size(), position);
      decisions.push_back(position);
    });
  }
  const std::string scrambled = readWholeFile("scrambled.txt");
  if (scrambled.empty()) {
    std::fputs("bench-floor: no cards in scrambled.txt\n", stderr);
    return 1;
  }
  if (decisions.size() != countLines(scrambled)) {
    std::fputs("bench-floor: the decisions do not have one line per card\n", stderr);
    return 1;
  }
  const std::string reference = readWholeFile("reference.txt");
  std::vector<std::string_view> names;
  names.reserve(countLines(reference));
  eachLine(reference, [&names](std::string_view line) { names.push_back(line); });

  std::string buffer, reportLine;
  buffer.reserve(2 * BLOCK);
  BlockFile repaired("repairedCards.txt", buffer);
  std::size_t card = 0, repairs = 0;
  eachLine(scrambled, [&](std::string_view line) {
    const std::int32_t position = decisions[card++];
    if (position < 0) return;
    const std::string_view name = names.at(static_cast<std::size_t>(position));
    reportLine.assign("Repaired card: ").append(name).append(1, '\n');
    writeAllOf(STDOUT_FILENO, reportLine);
    repaired.appendCard(line, name);
    ++repairs;
  });
  bool ok = repaired.close();
  BlockFile list("scrambledList.txt", buffer);
  eachLine(scrambled, [&list](std::string_view line) { list.appendCard(line, splitCardLine(line)[0]); });
  ok = list.close() && ok;
  writeAllOf(STDOUT_FILENO, "scrambled cards: " + std::to_string(decisions.size()) + "\n");
  writeAllOf(STDOUT_FILENO, "repaired cards: " + std::to_string(repairs) + "\n");
  return ok ? 0 : 1;
}
