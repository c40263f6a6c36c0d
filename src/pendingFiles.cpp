#include "pendingFiles.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

// One slot per output being written at a time, with room to spare.
const int SLOTS = 4;
char pendingPaths[SLOTS][PATH_MAX];
volatile std::sig_atomic_t pending[SLOTS];

extern "C" void removePendingAndDie(int signal) {
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (pending[slot]) unlink(pendingPaths[slot]);
  }
  // The signal stays blocked until the handler returns; then its default
  // action ends the process, so the caller sees the signal as the cause.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void removePendingFilesOnSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

int markPending(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < SLOTS; ++slot) {
    if (pending[slot]) continue;
    std::memcpy(pendingPaths[slot], path.c_str(), path.size() + 1);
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
