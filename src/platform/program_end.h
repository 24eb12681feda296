#pragma once
// The program's end asked for while a job runs. The close waits until the job has returned
// to the event loop (views/main_frame.cpp); meanwhile the job is brought to its end as its
// own cancel would bring it, and says nothing more: no box is shown (each answers as its Esc
// key would), a window that waits for the user is closed as its cancel closes it, and a
// transfer under way is dropped. Once the close begins, boxes show again: the close's own
// word about what it could not keep is the user's to read.

// Whether an end waits for a job to stop.
bool ProgramEndPending();
// true: the end was asked for during a job; false: the close begins (or, for tests, the
// state of a fresh start).
void SetProgramEndPending(bool pending);
