// A stand-in for the game under standing_bench: it holds 100 MB (over the
// benchmark's memory target), reports its start-up steps at once and ends in
// order on SIGTERM, as the game does.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <vector>

int main() {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  // Filled, so that every page is resident.
  const std::vector<char> held(100 << 20, 'x');
  // The game's start-up steps, with the monotonic clock's time as it gives them.
  for (const char* step : {"main entered", "window shown", "first frame presented"}) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("Tamsel: %s at %lld ns\n", step, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  }
  std::fflush(stdout);
  int received = 0;
  sigwait(&term, &received);
  return held.back() == 'x' ? 0 : 1;
}
