// Outputs that must not be written because they are, under another name (a
// hard or a symbolic link, a shell's redirection), a file the run reads or
// writes anyway: writing one would destroy an input, or mix two texts in one
// file. Only regular files and FIFOs clash; two names for /dev/null or for a
// terminal harm nothing.
#pragma once

#include <string>
#include <vector>

// For each of outputs, in order, why it must not be written, or "" when it
// may be: it is the same file as one of inputs, as standard output (whose
// report then goes on), or as an earlier output (which is written). All files
// are looked at before any output is written, since replacing one output
// breaks the hard link that shows it to be the other.
std::vector<std::string> outputClashes(const std::vector<std::string>& outputs,
                                       const std::vector<std::string>& inputs);
