// Temporary files beside an output, named ".<name>.restore-cards-tmp.<16
// random hexadecimal digits>". Each is created exclusively under a name no
// other process can predict, and its writer holds an flock on it for as
// long as it lives: a run in another PID namespace, or another account, can
// neither share, block nor remove it, and a leftover whose lock is free is
// known to have lost its writer, wherever that writer ran.
#pragma once

#include <sys/types.h>

#include <string>

#include "fileDescriptor.h"

// The longest name that still leaves room for a temporary name beside it.
std::size_t longestNameWithTemporary();

// Creates and locks a temporary file for name in the directory, readable and
// writable by the runner alone (0600), and sets temporaryName to its name
// there. A name taken meanwhile, or locked by another before this run could
// lock it, is given up for another. Closed, with errno set, when no file
// could be made.
FileDescriptor createTemporary(int directory, const std::string& name, std::string& temporaryName);

// Removes what killed runs left for name in the directory: only names of
// exactly the temporary form, only regular files of the runner's, and only
// those whose lock can be taken, which no living writer holds.
void removeLeftoverTemporaries(int directory, const std::string& name);
