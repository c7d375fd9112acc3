#pragma once
// A request that the program end whatever its scripts want: SIGTERM and
// SIGINT make one, and so may the host itself (a display that is gone). The
// display's pump turns it into the forced close request of the program's
// window, so that the program ends in order. When the program has not ended
// within kTerminationGraceMs of the request, because its loop does not come
// back to the pump (a script that runs on and on), the process ends at once
// with the request's status: every file that holds a user's data is written
// whole and renamed into place, so nothing is left half-written.
namespace host {

inline constexpr int kTerminationGraceMs = 1500;

// SIGTERM and SIGINT request termination; from now on a request starts the
// grace time.
void HandleTerminationSignals();

// Requests termination and ends the display's wait for input; a process that
// does not end in order ends with `exit_status` (0 for a signal), or with a
// failure status another request gave. Safe in a signal handler and from any
// thread. A request while one is under way keeps its grace time.
void RequestTermination(int exit_status = 0);

// True from a request until the pump has taken it.
bool IsTerminationRequested();
// The pump has posted the forced close request.
void TerminationRequestTaken();

// The program has ended in order: the grace time stops, and a later request
// starts a new one.
void TerminationCompleted();

}  // namespace host
