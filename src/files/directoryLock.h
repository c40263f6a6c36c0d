// Serialises runs of the tool in one directory, so that every file there is
// whole and from one run: an advisory lock on the working directory itself,
// which leaves no lock file behind. A run that has waited about a second
// says once on standard error that it waits; a directory that cannot be
// opened for the lock (one the runner may not read) is said so once, and the
// run goes on unserialised, as it does where the file system cannot lock.
#pragma once

#include "fileDescriptor.h"

class DirectoryLock {
 public:
  // Locks the current working directory, waiting while another process holds
  // the lock.
  DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  FileDescriptor fd;  // closing it lets go of the lock
};
