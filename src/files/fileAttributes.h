// What a replacement takes over from the file it replaces: owner and group,
// permission bits, and every extended attribute, POSIX access lists included
// (the system stores them as attributes).
#pragma once

#include <sys/stat.h>

// Gives the file open as to what the file open as from has; previous is
// from's status. False as soon as one of them cannot be given (the runner may
// not change the owner or the group, or set an attribute), which leaves to
// partly changed: the caller then keeps the previous file and writes it in
// place instead.
bool copyFileAttributes(int from, const struct stat& previous, int to);
