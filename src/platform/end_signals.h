#pragma once
// The system asks the program to end (SIGTERM, SIGHUP, SIGINT) as it asks a desktop
// program to close its window: the request reaches the event loop, never a signal
// handler's own context. The window system's connection lost (the X server gone with a
// desktop's log-out or a dropped forwarded display) is an end too, but one that cannot wait for
// the event loop: Qt ends the process as soon as it has said that the connection broke.
#include <functional>

// Runs onEnd in the event loop when one of the signals arrives. Installed once.
void CloseOnEndSignals(std::function<void()> onEnd);

// Runs onEnd once, on the program's thread, when the window system's connection has broken,
// before Qt ends the process (with exit(), which leaves no event and no signal on the way, and
// whose exit handlers run only after this thread's own records are gone). Nothing can be shown
// any more, and the event loop must not be run again: onEnd does its work there and returns.
// Installed once.
void EndOnDisplayLoss(std::function<void()> onEnd);
