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
// With --scenes it walks the whole demo instead, with keys pressed in the
// program's window: it stands on the player's choice, types a new player's
// name to reach the map, stands there, then opens each place of the map by
// its key, stands in it and leaves it with Esc; it gives the processor time
// of each scene and the resident memory on the map after all of them.
// Exit status 1 when a median is over its target (or a run gives no figures).
//   standing_bench [--scenes] TAMSEL DATA_TREE [RUNS]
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
#include <string_view>
#include <thread>
#include <vector>

#include "tests/smoke/x11_keyboard.h"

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

// Presses and releases the key in the process's window, as a player would.
bool PressKey(pid_t pid, const char* key) {
  X11Keyboard keyboard;
  return keyboard.PressIn(keyboard.WindowOf(pid), key);
}

double Milliseconds(long long nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// A run of the program in a data tree, with a runtime and a players'
// folder of its own, and the times of the start's steps it reported.
struct Launch {
  pid_t pid = -1;
  int out = -1;
  std::string runtime;
  Clock::time_point launched;
  std::map<std::string, long long> steps;

  bool Start(const std::string& program, const char* tree) {
    char folder[] = "/tmp/standing-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    runtime = folder;
    const std::string users = runtime + "/users";
    std::filesystem::create_directory(users);
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    launched = Clock::now();
    pid = fork();
    if (pid == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      if (chdir(tree) != 0) _exit(127);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("TAMSEL_USERS", users.c_str(), 1);
      setenv("TAMSEL_REPORT_FIRST_FRAME", "1", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_ends[1]);
    out = pipe_ends[0];
    if (pid > 0) steps = ReadSteps(out, launched + std::chrono::seconds(30));
    return steps.contains(kStepMain) && steps.contains(kStepWindow) && steps.contains(kStepFirstFrame);
  }

  // The start's phases, from the steps.
  void Phases(Figures& figures) const {
    // The steady clock is the monotonic clock that the program reports by.
    const long long launch = std::chrono::duration_cast<std::chrono::nanoseconds>(launched.time_since_epoch()).count();
    figures.to_main_ms = Milliseconds(steps.at(kStepMain) - launch);
    figures.to_window_ms = Milliseconds(steps.at(kStepWindow) - steps.at(kStepMain));
    figures.to_first_frame_ms = Milliseconds(steps.at(kStepFirstFrame) - steps.at(kStepWindow));
    figures.first_frame_ms = Milliseconds(steps.at(kStepFirstFrame) - launch);
  }

  // Asks the program to end; false when it did not end in order.
  bool Finish() {
    if (out >= 0) close(out);
    bool in_order = true;
    if (pid > 0) {
      int status = 0;
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      in_order = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!in_order) std::fprintf(stderr, "standing_bench: the program did not end in order (status %d)\n", status);
    }
    if (!runtime.empty()) std::filesystem::remove_all(runtime);
    return in_order;
  }
};

std::optional<Figures> RunOnce(const std::string& program, const char* tree) {
  Launch launch;
  std::optional<Figures> figures;
  if (launch.Start(program, tree)) {
    Figures measured;
    launch.Phases(measured);
    std::this_thread::sleep_until(launch.launched + kSettle);
    const auto resident = ResidentMegabytes(launch.pid);
    const auto standing = CpuPercentOver(launch.pid, kStanding);
    if (PressKey(launch.pid, "space")) {
      std::this_thread::sleep_for(kPauseTakesHold);
      measured.paused_cpu_percent = CpuPercentOver(launch.pid, kStanding);
    }
    if (resident && standing) {
      measured.resident_mb = *resident;
      measured.cpu_percent = *standing;
      figures = measured;
    }
  }
  if (!launch.Finish()) figures.reset();
  return figures;
}

// The demo's scenes as a player reaches them from the start: the keys that
// open each (a new player's name for the map, a place's number for the
// places) and the key that leaves it.
struct Scene {
  const char* name;
  std::vector<const char*> open;  // X's key names
  const char* leave = nullptr;
};
const Scene kScenes[] = {
    {"the player's choice", {}},  {"the map", {"a", "n", "a", "Return"}},
    {"Ponte", {"1"}, "Escape"},   {"Notação", {"2"}, "Escape"},
    {"Ligar", {"3"}, "Escape"},   {"Lacunas", {"4"}, "Escape"},
    {"Escolha", {"5"}, "Escape"},
};
constexpr size_t kSceneCount = std::size(kScenes);
// A scene is whole some seconds after its key (its guide has spoken, what
// enters has entered); each is then measured for a shorter span than the
// garden, so that a walk stays within a few minutes.
constexpr auto kSceneSettles = std::chrono::seconds(3);
constexpr auto kSceneStanding = std::chrono::seconds(5);
constexpr auto kBetweenKeys = std::chrono::milliseconds(150);

struct WalkFigures {
  Figures start;                          // the start's phases
  std::vector<double> scene_cpu_percent;  // one for each of kScenes
  double resident_mb = 0;                 // on the map, after every place
};

std::optional<WalkFigures> WalkOnce(const std::string& program, const char* tree) {
  Launch launch;
  std::optional<WalkFigures> figures;
  if (launch.Start(program, tree)) {
    WalkFigures measured;
    launch.Phases(measured.start);
    bool pressed = true;
    for (const Scene& scene : kScenes) {
      for (const char* key : scene.open) {
        pressed = pressed && PressKey(launch.pid, key);
        std::this_thread::sleep_for(kBetweenKeys);
      }
      std::this_thread::sleep_for(kSceneSettles);
      const auto cpu = CpuPercentOver(launch.pid, kSceneStanding);
      if (!cpu) break;
      measured.scene_cpu_percent.push_back(*cpu);
      if (scene.leave) {
        pressed = pressed && PressKey(launch.pid, scene.leave);
        std::this_thread::sleep_for(kSceneSettles);
      }
    }
    const auto resident = ResidentMegabytes(launch.pid);
    if (!pressed) std::fprintf(stderr, "standing_bench: no window of the program's to press keys in\n");
    if (pressed && resident && measured.scene_cpu_percent.size() == kSceneCount) {
      measured.resident_mb = *resident;
      figures = measured;
    }
  }
  if (!launch.Finish()) figures.reset();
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

constexpr char kUsage[] = "usage: standing_bench [--scenes] TAMSEL DATA_TREE [RUNS]\n";

int UsageError(const char* problem) {
  std::fprintf(stderr, "standing_bench: %s\n%s", problem, kUsage);
  return 64;
}

// The start's phases of the runs; false when the first frame came over its target.
bool ReportStart(const std::vector<Figures>& runs) {
  std::vector<double> to_main, to_window, to_first_frame, first_frame;
  for (const Figures& run : runs) {
    to_main.push_back(run.to_main_ms);
    to_window.push_back(run.to_window_ms);
    to_first_frame.push_back(run.to_first_frame_ms);
    first_frame.push_back(run.first_frame_ms);
  }
  Report("launch to main", to_main, "ms");
  Report("main to the window shown", to_window, "ms");
  Report("the window to the first frame", to_first_frame, "ms");
  return Report("launch to first presented frame", first_frame, "ms", 80);
}

int MeasureStanding(const std::string& program, const char* tree, int runs) {
  std::vector<Figures> measured;
  std::vector<double> resident, cpu, paused_cpu;
  for (int run = 0; run < runs; ++run) {
    const auto figures = RunOnce(program, tree);
    if (!figures) {
      std::fprintf(stderr, "standing_bench: run %d of %s gave no figures\n", run + 1, program.c_str());
      return 1;
    }
    measured.push_back(*figures);
    resident.push_back(figures->resident_mb);
    cpu.push_back(figures->cpu_percent);
    if (figures->paused_cpu_percent) paused_cpu.push_back(*figures->paused_cpu_percent);
  }
  // A figure over its target fails the run, so that a run by hand or by CTest shows it.
  bool within = ReportStart(measured);
  within = Report("resident memory after 6 s", resident, "MB", 28) && within;
  within = Report("CPU while standing for 10 s", cpu, "%", 1.5) && within;
  within = Report("CPU paused with Space for 10 s", paused_cpu, "%", 0.3) && within;
  return within ? 0 : 1;
}

// The walk's targets: a scene where a player does nothing costs under 1% of
// a core, and every scene seen leaves the program under 48 MB.
int MeasureWalk(const std::string& program, const char* tree, int runs) {
  std::vector<Figures> starts;
  std::vector<std::vector<double>> scene_cpu(kSceneCount);
  std::vector<double> resident;
  for (int run = 0; run < runs; ++run) {
    const auto figures = WalkOnce(program, tree);
    if (!figures) {
      std::fprintf(stderr, "standing_bench: walk %d of %s gave no figures\n", run + 1, program.c_str());
      return 1;
    }
    starts.push_back(figures->start);
    for (size_t i = 0; i < kSceneCount; ++i) scene_cpu[i].push_back(figures->scene_cpu_percent[i]);
    resident.push_back(figures->resident_mb);
  }
  bool within = ReportStart(starts);
  for (size_t i = 0; i < kSceneCount; ++i) {
    const std::string figure = std::string("CPU standing 5 s: ") + kScenes[i].name;
    within = Report(figure.c_str(), scene_cpu[i], "%", 1) && within;
  }
  within = Report("resident memory after every scene", resident, "MB", 48) && within;
  return within ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> arguments(argv + 1, argv + argc);
  const bool walk = !arguments.empty() && std::string_view(arguments.front()) == "--scenes";
  if (walk) arguments.erase(arguments.begin());
  if (arguments.size() < 2 || arguments.size() > 3) {
    return UsageError(arguments.size() < 2 ? "TAMSEL and DATA_TREE are needed" : "too many arguments");
  }
  int runs = walk ? 3 : 5;
  if (arguments.size() == 3) {
    char* end = nullptr;
    const long asked = std::strtol(arguments[2], &end, 10);
    if (end == arguments[2] || *end != '\0' || asked < 1 || asked > 100)
      return UsageError("RUNS must be from 1 to 100");
    runs = static_cast<int>(asked);
  }
  // The program starts in the tree: its own path must not depend on the current folder.
  const std::string program = std::filesystem::absolute(arguments[0]).string();
  return walk ? MeasureWalk(program, arguments[1], runs) : MeasureStanding(program, arguments[1], runs);
}
