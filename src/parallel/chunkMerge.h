// Merging the chunks' results, in chunk order, into what one run of the tool
// on the whole list gives: the report lines, then repairedCards.txt and
// scrambledList.txt, then the two counts summed. Each file is streamed a
// block at a time, never held whole. This is the one place that writes the
// outputs, with the tool's own code (OutputFile, outputClashes, writeAll).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChunkMerge {
 public:
  // The chunks dir/1 ... dir/chunks, each holding the tool's report, errors
  // and output files.
  ChunkMerge(std::string dir, std::size_t chunks);

  // Writes every distinct line of the chunks' standard error to standard
  // error once, in the order they first appear: a trouble every chunk meets
  // (an unreadable reference.txt) is reported as one run reports it. True
  // when there was none.
  bool relayDiagnostics();
  // True when every chunk's report ends in the tool's two count lines;
  // otherwise says on standard error which chunk did not finish.
  bool allFinished();
  // Prints the report lines of every chunk, then writes both outputs, then
  // prints the summed counts. False when anything went wrong, said on
  // standard error as the tool says it.
  bool mergeAll();
  // True when a stop signal cut the merge short.
  bool stopped() const { return interrupted; }

 private:
  std::string chunkFile(std::size_t chunk, const char* name) const;
  void printReport(std::string_view bytes);
  bool printReportLines();
  bool writeOutput(const std::string& name, const std::string& refusal);

  std::string dir;
  std::size_t chunks;
  std::vector<std::uint64_t> reportLineBytes;  // per chunk, the report without its counts
  std::uint64_t scrambledCards = 0;
  std::uint64_t repairedCards = 0;
  bool reportLost = false;
  bool troubleFree = true;
  bool interrupted = false;
};
