// The signals that end a chunked run early. SIGINT, SIGTERM, SIGHUP and SIGQUIT only
// note that they came: the run then stops GNU parallel, removes its scratch
// directory and dies of the signal itself, so that no handler has to do more
// than a signal handler may.
#pragma once

// Installs the noting handler, except for a signal that the process was
// started with ignored (nohup, a background job): that one stays ignored.
// Blocking calls are not restarted: a read, write or wait returns EINTR.
void catchStopSignals();

// The first signal that came, or 0.
int caughtSignal();

// Ends the process as the caught signal would have (call once the scratch
// directory is gone).
[[noreturn]] void dieOfCaughtSignal();
