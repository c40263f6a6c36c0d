// Cutting the card list into chunks of whole lines, a block at a time, so
// that the list is never held whole. A chunk ends only just after a newline
// byte, or at the end of the file: every line lands whole in one chunk, and
// the file's last line, with or without its newline, ends the last chunk.
// So the tool, counting the lines of each chunk, counts the lines of the
// whole file between them; no chunk is ever empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lists/inputWarnings.h"

// A chunk ends after `lines` lines when that is set, otherwise with the first
// line that reaches `bytes` bytes into it.
struct ChunkSize {
  std::size_t lines = 0;
  std::uint64_t bytes = 0;
};

// The largest chunk the companion makes by itself: a tool run on it stays
// within a few tens of MB (a card costs its line and about 62 bytes).
extern const std::uint64_t MAX_CHUNK_BYTES;

// chunkLines when it is set; otherwise as many chunks of at most
// MAX_CHUNK_BYTES as a multiple of workers, of equal bytes, so that every
// worker runs about the same share. fileBytes 0 (a size the system does not
// know) gives chunks of MAX_CHUNK_BYTES.
ChunkSize chooseChunkSize(std::uint64_t fileBytes, std::size_t workers, std::size_t chunkLines);

struct SplitOutcome {
  enum Kind { DONE, READ_FAILED, WRITE_FAILED, STOPPED } kind = DONE;
  std::string reason;      // READ_FAILED: the system's text; WRITE_FAILED: the file and the text
  std::size_t chunks = 0;  // complete chunks
};

// Writes firstBlock and then the rest of fd, read to its end, into
// dir/1/scrambled.txt, dir/2/scrambled.txt, ..., each chunk directory with
// reference.txt, a symbolic link to the working directory's reference.txt
// (whatever that is, even nothing: the tool then says what is wrong with it).
// onChunk(k) is called as soon as chunk k is complete, goOn() before every
// read; when either returns false the split stops. Every byte read, in order,
// is also counted by lineEnds, for the warnings of the whole list.
SplitOutcome splitCards(int fd, std::string_view firstBlock, const std::string& dir, ChunkSize size,
                        const std::function<bool(std::size_t)>& onChunk, const std::function<bool()>& goOn,
                        LineEndCounter& lineEnds);
