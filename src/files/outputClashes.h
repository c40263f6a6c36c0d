// Files that must not be written because they are, under another name (a
// hard or a symbolic link, a shell's redirection), a file the run reads or
// writes anyway: writing one would destroy an input, mix two texts in one
// file or swallow the diagnostics. Only regular files, FIFOs and names where
// a file will be made clash; two names for /dev/null or for a terminal harm
// nothing.
#pragma once

#include <string>
#include <vector>

#include "outputTarget.h"

// The one of inputs that the descriptor stream (standard output or error)
// writes into, or "" when it writes into none of them.
std::string inputBehind(int stream, const std::vector<std::string>& inputs);

// For each of outputs, in order, why it must not be written, or "" when it
// may: it is refused already, or it would land in the same file as one of
// inputs, as standard output (whose report then goes on), as standard error
// (whose messages then stay), or as an earlier output (which is written). All
// outputs are looked at before any is written, since replacing one output
// breaks the hard link that shows it to be the other.
std::vector<std::string> outputClashes(const std::vector<OutputTarget>& outputs,
                                       const std::vector<std::string>& inputs);
