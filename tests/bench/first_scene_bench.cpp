// What a player waits for and pays for on the demo's first scene: the time
// from launching Tamsel in the demo tree to the scene on the screen, and the
// processor time it uses over 10 s of standing on it. Run on an X display of
// its own (CTest runs it under Xvfb: `ctest -C Benchmark -L benchmark`); the
// screen is read from the X server, so the program is measured as it is.
//   first_scene_bench TAMSEL DATA_TREE [RUNS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kStanding = std::chrono::seconds(10);

struct Figures {
  double first_scene_ms = 0;
  double cpu_percent = 0;
};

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

// The scene is in the middle of the screen, at its own size or larger: the
// sky above the middle and the path below it are lit where the black screen was.
bool SceneShows(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  for (int y : {attributes.height / 2 - 200, attributes.height / 2 + 200}) {
    XImage* image = XGetImage(display, root, attributes.width / 2, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    if ((pixel & 0xFFFFFF) == 0) return false;
  }
  return true;
}

std::optional<Figures> RunOnce(const char* program, const char* tree, Display* display) {
  char runtime[] = "/tmp/first-scene-bench-XXXXXX";
  if (!mkdtemp(runtime)) return std::nullopt;
  const Clock::time_point launched = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(tree) != 0) _exit(127);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    unsetenv("TAMSEL_WINDOWED");
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::optional<Figures> figures;
  if (pid > 0) {
    const Clock::time_point deadline = launched + std::chrono::seconds(30);
    while (!SceneShows(display) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (Clock::now() < deadline) {
      Figures measured;
      measured.first_scene_ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
      std::this_thread::sleep_until(launched + kSettle);
      const auto cpu_before = CpuNanoseconds(pid);
      const Clock::time_point standing = Clock::now();
      std::this_thread::sleep_for(kStanding);
      const auto cpu_after = CpuNanoseconds(pid);
      const double seconds = std::chrono::duration<double>(Clock::now() - standing).count();
      if (cpu_before && cpu_after) {
        measured.cpu_percent = static_cast<double>(*cpu_after - *cpu_before) / 1e9 / seconds * 100.0;
        figures = measured;
      }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "first_scene_bench: the program did not end in order (status %d)\n", status);
      figures.reset();
    }
  }
  std::filesystem::remove_all(runtime);
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: first_scene_bench TAMSEL DATA_TREE [RUNS]\n");
    return 64;
  }
  const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_scene_bench: no X display\n");
    return 1;
  }
  // The program starts in the tree: its own path must not depend on the current folder.
  const std::string program = std::filesystem::absolute(argv[1]).string();
  std::vector<double> first_scene, cpu;
  for (int run = 0; run < runs; ++run) {
    const std::optional<Figures> figures = RunOnce(program.c_str(), argv[2], display);
    if (!figures) {
      std::fprintf(stderr, "first_scene_bench: run %d failed\n", run + 1);
      XCloseDisplay(display);
      return 1;
    }
    std::printf("run %d: first scene %.1f ms, standing %.2f %% of a core\n", run + 1, figures->first_scene_ms,
                figures->cpu_percent);
    first_scene.push_back(figures->first_scene_ms);
    cpu.push_back(figures->cpu_percent);
  }
  XCloseDisplay(display);
  std::printf("median of %d runs: launch to the first scene %.1f ms (target under 150), standing on it %.2f %% of a "
              "core (target under 2)\n",
              runs, Median(first_scene), Median(cpu));
  return 0;
}
