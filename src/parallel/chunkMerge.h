// Merging the chunks' results, in chunk order, into what one run of the tool
// on the whole list gives: the report lines, repairedCards.txt and
// scrambledList.txt, then the two counts summed. Chunks are merged as they
// complete, while later ones still run, each file streamed a block at a
// time and never held whole. This is the one place that writes the outputs,
// with the tool's own code (OutputFile, outputClashes, writeAll).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class OutputFile;

class ChunkMerge {
 public:
  // The chunks dir/1, dir/2, ..., each holding the tool's report, errors and
  // output files once it has run.
  explicit ChunkMerge(std::string dir);
  ~ChunkMerge();
  ChunkMerge(const ChunkMerge&) = delete;
  ChunkMerge& operator=(const ChunkMerge&) = delete;

  // Checks the outputs as the tool does before it writes them, and opens
  // those that may be written. An output that is there and is no regular
  // file (a FIFO, a device) is written only at the end, after the whole
  // report, in the tool's order, so that a reader of it sees what one run
  // gives it, when one run gives it; so is one written in place, whose space
  // is reserved first, once every chunk's part and so its size is known.
  void begin();
  // Merges the next chunk: writes each line of its standard error not seen
  // before to standard error (a trouble every chunk meets, such as an
  // unreadable reference.txt, is reported once, as one run reports it),
  // prints its report lines and appends its two files, then removes what is
  // no longer needed of it. False when the chunk did not finish (said on
  // standard error): no output is written then.
  bool add(std::size_t chunk);
  // Finishes both outputs and prints the summed counts. False when anything
  // went wrong, said on standard error as the tool says it.
  bool finish();
  // Leaves every output not yet finished as it was, its temporary file
  // removed (before the process dies of a signal, which unwinds nothing).
  void abandon();
  // No chunk printed anything but warnings on standard error.
  bool quiet() const { return !troubled; }
  // Chunks merged so far.
  std::size_t merged() const { return chunks; }

 private:
  struct Output {
    std::string name;
    std::string refusal;  // why it must not be written, said at the end
    bool deferred = false;
    bool abandoned = false;  // a chunk could not write its part, and said why
    std::unique_ptr<OutputFile> file;
  };

  std::string chunkFile(std::size_t chunk, const std::string& name) const;
  void relayDiagnostics(std::size_t chunk);
  void printReport(std::string_view bytes);
  bool append(Output& output, std::size_t chunk);
  bool writeOutput(Output& output);
  void removeMerged(std::size_t chunk);

  std::string dir;
  std::size_t chunks = 0;
  std::vector<Output> outputs;
  std::string block;  // every file is copied through it
  std::unordered_set<std::string> seen;
  bool troubled = false;
  std::uint64_t scrambledCards = 0;
  std::uint64_t repairedCards = 0;
  bool reportLost = false;
  bool troubleFree = true;
};
