#pragma once
// What ends a kabuto-install command before its time: Ctrl+C (SIGINT), a kill (SIGTERM) or its
// terminal closed (SIGHUP). Ended there and then, the command would leave an installation half
// replaced; instead the signal is noted, the command stops at its next step and is undone as a
// failed one is, and the tool then ends by that signal. The undo itself is not stopped: further
// signals change nothing. A statement the server runs for the command is cancelled, so that a
// wait (for a lock another session holds) does not hold the stop up.
#include <string>

// Installs the handlers and the canceller; called once, before any other thread starts and
// before any connection is opened.
void WatchStopSignals();
// The signal that asked the command to stop, or 0.
int StopSignal();
// The signal's name, with what sends it: "SIGINT (Ctrl+C)".
std::string StopSignalName(int signal);
// A descriptor that becomes readable, and stays so, once a stop signal has come: for a wait on
// the user's input.
int StopDescriptor();

// The PostgreSQL server (its connection prefix) of the command: once a stop signal has come,
// the statements the tool's own connections run there are cancelled, until EndCancelling.
void CancelOnStop(const std::string& prefix);
// The command's own work is over: nothing is cancelled from here on (the undo, the end).
void EndCancelling();

// Ends the process by signal, as it would have ended without a handler: the shell that started
// it learns that it was stopped.
[[noreturn]] void EndBySignal(int signal);

// For the tests of the tool: where the environment variable KABUTO_INSTALL_TEST_PAUSE names the
// step, the tool says so on its error stream and waits there until a stop signal comes (or a
// SIGKILL ends it), so that a test stops it at a step it chose. Each step pauses once.
void PauseForTest(const char* step);
