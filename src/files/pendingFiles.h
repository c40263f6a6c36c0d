// Temporary files that an interrupted run must not leave behind. While a file
// is pending, SIGINT, SIGTERM, SIGHUP and SIGQUIT first remove it and then end
// the process as the signal would have; the handler only calls unlinkat,
// signal and raise, so each name lives in a fixed buffer, with the descriptor
// of its directory, filled before the file is made.
#pragma once

#include <signal.h>

#include <string>

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT, except for a
// signal that the process was started with ignored (nohup, a background
// job): that one stays ignored.
void removePendingFilesOnSignals();

// Marks name, in the directory open as directory, as to be removed on a
// signal; the directory stays open until forgetPending. Returns a slot for
// forgetPending, or -1 when every slot is taken or the name is longer than a
// file name can be.
int markPending(int directory, const std::string& name);

// The file of slot is whole, renamed or removed: a signal leaves it alone.
// Does nothing for -1.
void forgetPending(int slot);

// Holds back the signals above while it lives: a file made and then marked
// within its life is never left behind by a signal that came in between.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous;
};
