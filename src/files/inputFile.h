// Reading an input file whole, through its descriptor. Only regular files are
// read: the file is opened without blocking (a FIFO without a writer would
// otherwise hang the run) and then checked as opened, so nothing swapped in
// after a check by name can slip through.
#pragma once

#include <string>

// Appends the whole of the regular file at path (symbolic links are followed)
// to content, reading until end of file whatever size the file reports.
// Returns false and sets reason when the file cannot be opened, is no regular
// file or a read fails; content then holds the bytes read before the failure.
bool readRegularFile(const std::string& path, std::string& content, std::string& reason);

// Opens path for reading as readRegularFile does, for a caller that reads it
// a block at a time. Returns the descriptor (close-on-exec; reads block as
// usual on a regular file), or -1 with reason set when the file cannot be
// opened or is no regular file.
int openRegularFile(const std::string& path, std::string& reason);
