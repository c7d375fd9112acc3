#include "host/termination.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "host/display.h"

namespace host {
namespace {

// Only what is safe in a signal handler happens here: atomic flags, the
// wake counter, the timer's setting and _exit.
std::atomic<bool> requested{false};
std::atomic<bool> grace_running{false};
std::atomic<int> grace_exit_status{0};
// The grace timer, made by HandleTerminationSignals; it raises SIGALRM.
std::atomic<bool> timer_made{false};
timer_t grace_timer;

void SetGraceTimer(int milliseconds) {
  itimerspec setting = {};
  setting.it_value.tv_sec = milliseconds / 1000;
  setting.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  timer_settime(grace_timer, 0, &setting, nullptr);
}

extern "C" void OnTerminationSignal(int) { RequestTermination(); }

// The grace time is over and the program has not ended in order: it ends
// here, without running anything more of its own.
extern "C" void OnGraceOver(int) { _exit(grace_exit_status); }

}  // namespace

void HandleTerminationSignals() {
  WakeDescriptor();  // made before a signal can need it
  if (!timer_made) {
    struct sigaction grace = {};
    grace.sa_handler = OnGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    timer_made = timer_create(CLOCK_MONOTONIC, &event, &grace_timer) == 0;
  }
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void RequestTermination(int exit_status) {
  if (exit_status != 0) grace_exit_status = exit_status;
  requested = true;
  RaiseWakeCounter();
  if (timer_made && !grace_running.exchange(true)) SetGraceTimer(kTerminationGraceMs);
}

bool IsTerminationRequested() { return requested; }

void TerminationRequestTaken() { requested = false; }

void TerminationCompleted() {
  requested = false;
  grace_exit_status = 0;
  if (timer_made && grace_running.exchange(false)) SetGraceTimer(0);
}

}  // namespace host
