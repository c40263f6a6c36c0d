/*
 * Keeps the first stop signal in a flag that the handler sets, and later ends the process by that
 * same signal.
 */
#include "parallel/stopSignals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void noteSignal(int signal) {
  if (caught == 0) caught = signal;
}

}  // namespace

void catchStopSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction noting {};
    noting.sa_handler = noteSignal;
    sigfillset(&noting.sa_mask);
    noting.sa_flags = 0;  // no SA_RESTART
    sigaction(signal, &noting, nullptr);
  }
}

int caughtSignal() { return caught; }

void dieOfCaughtSignal() {
  const int signal = caught;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Reached only if raise did not end the process, as when the signal is blocked; SIGINT then
  // gives status 130.
  std::_Exit(128 + signal);
}
