// What a player's machine pays for the game standing on the first scene of a
// data tree (the demo's): the time from launch to the first presented frame,
// the resident memory after 6 s (by then the demo's scene is whole: its
// objects move, its music loops and its REvent waits for keys), and the
// processor time used over the next 10 s. Each is the median of several runs of the program; run on a display
// (under Xvfb by CTest: `ctest -C Benchmark -L benchmark`).
//   standing_bench TAMSEL DATA_TREE [RUNS]
// Exit status 1 when a median is over its target (or a run gives no figures).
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::seconds(6);
constexpr auto kStanding = std::chrono::seconds(10);
constexpr char kFirstFrameLine[] = "Tamsel: first frame presented";

struct Figures {
  double first_frame_ms = 0;
  double resident_mb = 0;
  double cpu_percent = 0;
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

// Waits for the program's line on the pipe until `deadline`; false when it never came.
bool WaitForFirstFrame(int fd, Clock::time_point deadline) {
  std::string received;
  char buffer[256];
  while (received.find(kFirstFrameLine) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{fd, POLLIN, 0};
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) return false;
    received.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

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
  if (pid > 0 && WaitForFirstFrame(out[0], launched + std::chrono::seconds(30))) {
    Figures measured;
    measured.first_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    std::this_thread::sleep_until(launched + kSettle);
    const auto resident = ResidentMegabytes(pid);
    const auto cpu_before = CpuNanoseconds(pid);
    const Clock::time_point standing = Clock::now();
    std::this_thread::sleep_for(kStanding);
    const auto cpu_after = CpuNanoseconds(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - standing).count();
    if (resident && cpu_before && cpu_after) {
      measured.resident_mb = *resident;
      measured.cpu_percent = static_cast<double>(*cpu_after - *cpu_before) / 1e9 / seconds * 100.0;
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

// Prints the figure's median against its target; false when it is over.
bool Report(const char* figure, const std::vector<double>& values, const char* unit, double target) {
  const bool within = Median(values) <= target;
  std::printf("%-34s median %8.2f %-3s (target %g %s; runs:", figure, Median(values), unit, target, unit);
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
  std::vector<double> first_frame, resident, cpu;
  for (int run = 0; run < runs; ++run) {
    const auto figures = RunOnce(program, argv[2]);
    if (!figures) {
      std::fprintf(stderr, "standing_bench: run %d of %s gave no figures\n", run + 1, argv[1]);
      return 1;
    }
    first_frame.push_back(figures->first_frame_ms);
    resident.push_back(figures->resident_mb);
    cpu.push_back(figures->cpu_percent);
  }
  // A figure over its target fails the run, so that a run by hand or by CTest shows it.
  bool within = Report("launch to first presented frame", first_frame, "ms", 150);
  within = Report("resident memory after 6 s", resident, "MB", 64) && within;
  within = Report("CPU while standing for 10 s", cpu, "%", 2) && within;
  return within ? 0 : 1;
}
