// Temporary files that an interrupted run must not leave behind. While a file
// is pending, SIGINT, SIGTERM and SIGHUP first remove it and then end the
// process as the signal would have; the handler only calls unlink, signal and
// raise, so the names live in fixed buffers filled before the file is made.
#pragma once

#include <string>

// Installs the handler for SIGINT, SIGTERM and SIGHUP, except for a signal
// that the process was started with ignored (nohup, a background job): that
// one stays ignored.
void removePendingFilesOnSignals();

// Marks path as to be removed on a signal, before the file is created.
// Returns a slot for forgetPending, or -1 when every slot is taken or the
// name is longer than a path can be.
int markPending(const std::string& path);

// The file of slot is whole, renamed or removed: a signal leaves it alone.
// Does nothing for -1.
void forgetPending(int slot);
