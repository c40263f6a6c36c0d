// Serialises runs of the tool in one directory, so that every file there is
// whole and from one run: an advisory lock on the working directory itself,
// which leaves no lock file behind. Where the file system cannot lock, runs
// go on unserialised, as they would without it.
#pragma once

class DirectoryLock {
 public:
  // Locks the current working directory, waiting while another process holds
  // the lock. Holds nothing when the directory cannot be opened or locked.
  DirectoryLock();
  // Lets go of the lock.
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd;
};
