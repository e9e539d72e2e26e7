#pragma once
// Ctrl-C (and SIGTERM, SIGHUP) as the command line's cancel button: the
// handler only sets a flag, which the run control hands to the engines as
// their cancel test. They stop at their next check, between files or blocks,
// exactly where the window's cancel flag stops them.

namespace dorvane::cli {

// Installs the handlers (once, at start-up) for the signals that are not
// ignored. Interrupted system calls are restarted, so a signal never turns a
// file read into a failure.
void InstallInterruptHandlers();

bool InterruptRequested();

// The signal that asked for the stop (0 when none), for the exit status.
int InterruptSignal();

} // namespace dorvane::cli
