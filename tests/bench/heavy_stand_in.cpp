// A stand-in for the game under standing_bench: it holds 100 MB (over the
// benchmark's memory target), reports its first frame at once and ends in
// order on SIGTERM, as the game does.
#include <signal.h>

#include <cstdio>
#include <vector>

int main() {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  // Filled, so that every page is resident.
  const std::vector<char> held(100 << 20, 'x');
  std::puts("Tamsel: first frame presented");
  std::fflush(stdout);
  int received = 0;
  sigwait(&term, &received);
  return held.back() == 'x' ? 0 : 1;
}
