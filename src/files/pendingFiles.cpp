#include "pendingFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

const int REMOVING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One slot per output being written at a time, with room to spare.
const int SLOTS = 4;
char pendingNames[SLOTS][NAME_MAX + 1];
int pendingDirectories[SLOTS];
volatile std::sig_atomic_t pending[SLOTS];

extern "C" void removePendingAndDie(int signal) {
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (pending[slot]) unlinkat(pendingDirectories[slot], pendingNames[slot], 0);
  }
  // The signal stays blocked until the handler returns; then its default
  // action ends the process, so the caller sees the signal as the cause.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void removePendingFilesOnSignals() {
  for (const int signal : REMOVING_SIGNALS) {
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = removePendingAndDie;
    // One handler at a time: a second signal waits until the first has
    // removed the files and ended the process.
    sigfillset(&removing.sa_mask);
    sigaction(signal, &removing, nullptr);
  }
}

int markPending(int directory, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (pending[slot]) continue;
    std::memcpy(pendingNames[slot], name.c_str(), name.size() + 1);
    pendingDirectories[slot] = directory;
    // The name is whole before the handler can see the slot in use.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending[slot] = 1;
    return slot;
  }
  return -1;
}

void forgetPending(int slot) {
  if (slot >= 0) pending[slot] = 0;
}

SignalsHeldBack::SignalsHeldBack() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : REMOVING_SIGNALS) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous);
}

SignalsHeldBack::~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
