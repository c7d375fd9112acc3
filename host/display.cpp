/*
 * Keeps the process's one display backend and drives it a turn at a time. UseDisplayBackend
 * chooses it, opening makes it reachable for wakes, and PumpDisplay then runs tasks, passes on a
 * pending close, presents screen changes and collects device events. The state itself has no lock;
 * WakeDisplay, meant for other threads, goes through a separate pointer guarded by a mutex. A
 * termination signal leaves a flag and a write to the wake counter, and a later pump turns the
 * flag into a posted close message.
 */
#include "host/display.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "host/headless_display.h"
#include "host/message_queue.h"
#include "host/user_output.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace host {
namespace {

struct DisplayState {
  std::unique_ptr<DisplayBackend> backend;
  bool open = false;
  std::vector<std::pair<int, std::function<void()>>> tasks;
  int next_task_id = 1;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

std::atomic<bool> close_signalled{false};
std::atomic<bool> display_lost{false};
// -1 until WakeDescriptor has made the counter. The handler reads this copy because running that
// function's static initialisation inside a signal handler could deadlock.
std::atomic<int> wake_descriptor{-1};

// The open display, for threads that wake it; the user-interface thread
// changes it only under the lock.
std::mutex waking_mutex;
DisplayBackend* waking_display = nullptr;

// Only what is safe in a signal handler: a flag and a write to the wake counter.
extern "C" void OnTerminationSignal(int) {
  close_signalled = true;
  if (const int fd = wake_descriptor.load(); fd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof(one));
  }
}

}  // namespace

void UseDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
  // The assignment below destroys the old backend, so it must be closed first and waking_display
  // cleared.
  CloseDisplay();
  State().backend = std::move(backend);
}

DisplayBackend& Display() {
  if (!State().backend) State().backend = std::make_unique<HeadlessDisplay>();
  return *State().backend;
}

namespace {

bool OpenDisplay(std::string& reason) {
  if (State().open) return true;
  if (!Display().Open(reason)) return false;
  State().open = true;
  // Published only after Open succeeded, so a wake never reaches a display that is not open.
  std::lock_guard lock(waking_mutex);
  waking_display = State().backend.get();
  return true;
}

}  // namespace

void OpenDisplay() {
  std::string reason;
  if (OpenDisplay(reason)) return;
  // Without a display no message box can show either.
  ReportProblem("display: " + reason);
  std::exit(EXIT_FAILURE);
}

bool TryOpenDisplay() {
  std::string reason;
  return OpenDisplay(reason);
}

bool IsDisplayOpen() { return State().open; }

void CloseDisplay() {
  if (!State().open) return;
  State().open = false;
  {
    // Taking the lock waits for a wake under way, and later ones find null; only then may the
    // backend close.
    std::lock_guard lock(waking_mutex);
    waking_display = nullptr;
  }
  State().backend->Close();
}

void PumpDisplay(int timeout_ms) {
  DisplayState& state = State();
  auto tasks = state.tasks;  // a task may add or remove tasks
  for (auto& [id, task] : tasks) task();
  // A signal that comes before there is a window waits for one.
  if (close_signalled && RequestClose(true)) close_signalled = false;
  // Presented before the event wait, so what the tasks drew is visible while the thread blocks.
  if (state.open) {
    Screen& screen = TheScreen();
    state.backend->Present(screen, screen.TakeChanges());
  }
  Display().PumpEvents(timeout_ms);
}

int WakeDescriptor() {
  static const int fd = [] {
    const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wake_descriptor = made;
    return made;
  }();
  return fd;
}

void WakeDisplay() {
  std::lock_guard lock(waking_mutex);
  if (waking_display) waking_display->Wake();
}

int AddPumpTask(std::function<void()> task) {
  int id = State().next_task_id++;
  State().tasks.emplace_back(id, std::move(task));
  return id;
}

// Takes effect from the next turn: a pump under way goes on with its own copy of the list.
void RemovePumpTask(int id) {
  std::erase_if(State().tasks, [id](const auto& entry) { return entry.first == id; });
}

bool IsWindowedRequested() {
  const char* windowed = std::getenv("TAMSEL_WINDOWED");
  return windowed && std::string_view(windowed) == "1";
}

void HandleTerminationSignals() {
  WakeDescriptor();  // made before a signal can need it
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void EndForLostDisplay(std::string_view display_name) {
  // The exchange lets only the first caller report and end the program.
  if (display_lost.exchange(true)) return;
  ReportProblem("display: the connection to the display " + std::string(display_name) + " was lost");
  OnTerminationSignal(SIGTERM);
}

bool WasDisplayLost() { return display_lost; }

bool RequestClose(bool forced) {
  Window* target = MainTopLevelWindow();
  if (!target) return false;
  PostMessage(target, kWmClose, forced ? kCloseForced : 0);
  return true;
}

}  // namespace host
