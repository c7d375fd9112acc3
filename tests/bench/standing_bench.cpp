// What a player's machine pays for the game standing on the first scene of a
// data tree (the demo's): the time from launch to the first presented frame,
// split into its phases (launch to `main`, `main` to the window shown, the
// window to the first frame), the resident memory after 6 s (by then the
// demo's scene is whole: its objects move, its music loops and its REvent
// waits for keys), the processor time used over the next 10 s, and the
// processor time over 10 s more after Space (which pauses the demo's scene
// but its music). Each is the median of several runs of the program; run on an
// X display (under Xvfb by CTest: `ctest -C Benchmark -L benchmark`); without
// one, or without a window of the program's, the paused scene is not measured.
// Exit status 1 when a median is over its target (or a run gives no figures).
//   standing_bench TAMSEL DATA_TREE [RUNS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::seconds(6);
constexpr auto kStanding = std::chrono::seconds(10);
constexpr auto kPauseTakesHold = std::chrono::seconds(1);
// The steps the program reports on stdout (host/startup_steps.h).
constexpr char kStepMain[] = "main entered";
constexpr char kStepWindow[] = "window shown";
constexpr char kStepFirstFrame[] = "first frame presented";

struct Figures {
  double to_main_ms = 0;
  double to_window_ms = 0;
  double to_first_frame_ms = 0;
  double first_frame_ms = 0;
  double resident_mb = 0;
  double cpu_percent = 0;
  std::optional<double> paused_cpu_percent;  // none when Space could not be pressed
};

// Resident memory in megabytes (VmRSS of /proc/PID/status).
std::optional<double> ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return std::nullopt;
}

// Processor time of all the process's threads, in nanoseconds (schedstat).
std::optional<uint64_t> CpuNanoseconds(pid_t pid) {
  std::error_code error;
  uint64_t total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    uint64_t on_cpu = 0;
    if (schedstat >> on_cpu) {
      total += on_cpu;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return total;
}

// The share of one core the process used over `span` from now.
std::optional<double> CpuPercentOver(pid_t pid, Clock::duration span) {
  const auto before = CpuNanoseconds(pid);
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(span);
  const auto after = CpuNanoseconds(pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!before || !after) return std::nullopt;
  return static_cast<double>(*after - *before) / 1e9 / seconds * 100.0;
}

// Reads the program's step lines ("Tamsel: STEP at NS ns") until the first
// frame's, or until `deadline`; the steps' monotonic times in nanoseconds.
std::map<std::string, long long> ReadSteps(int fd, Clock::time_point deadline) {
  std::map<std::string, long long> steps;
  std::string received;
  char buffer[256];
  while (!steps.contains(kStepFirstFrame)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{fd, POLLIN, 0};
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1)) {
      const std::string line = received.substr(0, end);
      const size_t at = line.rfind(" at ");
      if (!line.starts_with("Tamsel: ") || at == std::string::npos) continue;
      steps[line.substr(8, at - 8)] = std::strtoll(line.c_str() + at + 4, nullptr, 10);
    }
  }
  return steps;
}

// The top-level window of the process on the display, found by the PID that
// SDL records on it.
Window FindWindowOf(Display* display, Window window, pid_t pid, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &value) == Success &&
      value) {
    const bool ours = count == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid;
    XFree(value);
    if (ours) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &child_count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < child_count && !found; ++i) found = FindWindowOf(display, children[i], pid, pid_atom);
  if (children) XFree(children);
  return found;
}

// Presses and releases Space in the process's window, as a player would.
bool PressSpace(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window window = FindWindowOf(display, DefaultRootWindow(display), pid, XInternAtom(display, "_NET_WM_PID", True));
  if (window) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_space);
    for (const int type : {KeyPress, KeyRelease}) {
      key.type = type;
      XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&key));
    }
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

double Milliseconds(long long nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

std::optional<Figures> RunOnce(const std::string& program, const char* tree) {
  char runtime[] = "/tmp/standing-bench-XXXXXX";
  if (!mkdtemp(runtime)) return std::nullopt;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const Clock::time_point launched = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    if (chdir(tree) != 0) _exit(127);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("TAMSEL_REPORT_FIRST_FRAME", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::optional<Figures> figures;
  const auto steps = pid > 0 ? ReadSteps(out[0], launched + std::chrono::seconds(30)) : std::map<std::string, long long>();
  if (steps.contains(kStepMain) && steps.contains(kStepWindow) && steps.contains(kStepFirstFrame)) {
    Figures measured;
    // The steady clock is the monotonic clock that the program reports by.
    const long long launch = std::chrono::duration_cast<std::chrono::nanoseconds>(launched.time_since_epoch()).count();
    measured.to_main_ms = Milliseconds(steps.at(kStepMain) - launch);
    measured.to_window_ms = Milliseconds(steps.at(kStepWindow) - steps.at(kStepMain));
    measured.to_first_frame_ms = Milliseconds(steps.at(kStepFirstFrame) - steps.at(kStepWindow));
    measured.first_frame_ms = Milliseconds(steps.at(kStepFirstFrame) - launch);
    std::this_thread::sleep_until(launched + kSettle);
    const auto resident = ResidentMegabytes(pid);
    const auto standing = CpuPercentOver(pid, kStanding);
    if (PressSpace(pid)) {
      std::this_thread::sleep_for(kPauseTakesHold);
      measured.paused_cpu_percent = CpuPercentOver(pid, kStanding);
    }
    if (resident && standing) {
      measured.resident_mb = *resident;
      measured.cpu_percent = *standing;
      figures = measured;
    }
  }
  close(out[0]);
  int status = 0;
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "standing_bench: the program did not end in order (status %d)\n", status);
      figures.reset();
    }
  }
  std::filesystem::remove_all(runtime);
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints the figure's median against its target (a phase of the start has
// none of its own: 0); false when it is over.
bool Report(const char* figure, const std::vector<double>& values, const char* unit, double target = 0) {
  if (values.empty()) {
    std::printf("%-34s not measured\n", figure);
    return true;
  }
  const bool within = target == 0 || Median(values) <= target;
  std::printf("%-34s median %8.2f %-3s (", figure, Median(values), unit);
  if (target > 0) std::printf("target %g %s; ", target, unit);
  std::printf("runs:");
  for (double value : values) std::printf(" %.2f", value);
  std::printf(")%s\n", within ? "" : "  OVER TARGET");
  return within;
}

constexpr char kUsage[] = "usage: standing_bench TAMSEL DATA_TREE [RUNS]\n";

int UsageError(const char* problem) {
  std::fprintf(stderr, "standing_bench: %s\n%s", problem, kUsage);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return UsageError(argc < 3 ? "TAMSEL and DATA_TREE are needed" : "too many arguments");
  int runs = 5;
  if (argc == 4) {
    char* end = nullptr;
    const long asked = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || asked < 1 || asked > 100) return UsageError("RUNS must be from 1 to 100");
    runs = static_cast<int>(asked);
  }
  // The program starts in the tree: its own path must not depend on the current folder.
  const std::string program = std::filesystem::absolute(argv[1]).string();
  std::vector<double> to_main, to_window, to_first_frame, first_frame, resident, cpu, paused_cpu;
  for (int run = 0; run < runs; ++run) {
    const auto figures = RunOnce(program, argv[2]);
    if (!figures) {
      std::fprintf(stderr, "standing_bench: run %d of %s gave no figures\n", run + 1, argv[1]);
      return 1;
    }
    to_main.push_back(figures->to_main_ms);
    to_window.push_back(figures->to_window_ms);
    to_first_frame.push_back(figures->to_first_frame_ms);
    first_frame.push_back(figures->first_frame_ms);
    resident.push_back(figures->resident_mb);
    cpu.push_back(figures->cpu_percent);
    if (figures->paused_cpu_percent) paused_cpu.push_back(*figures->paused_cpu_percent);
  }
  Report("launch to main", to_main, "ms");
  Report("main to the window shown", to_window, "ms");
  Report("the window to the first frame", to_first_frame, "ms");
  // A figure over its target fails the run, so that a run by hand or by CTest shows it.
  bool within = Report("launch to first presented frame", first_frame, "ms", 80);
  within = Report("resident memory after 6 s", resident, "MB", 28) && within;
  within = Report("CPU while standing for 10 s", cpu, "%", 1.5) && within;
  within = Report("CPU paused with Space for 10 s", paused_cpu, "%", 0.3) && within;
  return within ? 0 : 1;
}
