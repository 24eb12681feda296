#pragma once
// The screen-wide pointer: hourglass, and back to the default however often it was set.
void SetHourglass();
void ResetPointer();

// Repaints, geometry and timers run; the user's clicks and keys wait until the routine that
// lets them run has returned to the event loop, and then run at once.
void LetPaintsRun();
