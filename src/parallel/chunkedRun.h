// One chunked run in the current directory, from the directory lock to the
// merged outputs: the card list is cut into chunks as it is read, each chunk
// handed to GNU parallel as soon as it is complete, and the results merged
// once every chunk has run.
#pragma once

#include "parallel/options.h"

// Returns the exit status: 0 when every chunk ran and everything was written
// without trouble, 1 otherwise. A card list that cannot be read, or is empty,
// ends the process with the tool's diagnostic and status 1 before anything
// is written; a stop signal ends it by that signal, GNU parallel stopped and
// the scratch directory removed first.
int runChunked(const ParallelOptions& options);
