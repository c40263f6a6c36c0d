// Reading an input file whole. Only regular files are opened: a FIFO without
// a writer would block the run forever, and a directory or device is no list.
#pragma once

#include <fstream>
#include <string>

// Opens path into file when it names a regular file (symbolic links are
// followed). Otherwise leaves file closed, sets reason and returns false.
bool openRegularFile(const std::string& path, std::ifstream& file, std::string& reason);

// Appends the rest of file to content. Returns false and sets reason on a
// read error; content then holds what was read before it.
bool readRest(std::ifstream& file, std::string& content, std::string& reason);
