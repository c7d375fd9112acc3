/*
 * The environment is read once, at the first call; later calls either print the step or return at
 * once.
 */
#include "host/startup_steps.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

void ReportStartupStep(std::string_view step) {
  static const bool asked = [] {
    const char* report = std::getenv("TAMSEL_REPORT_FIRST_FRAME");
    return report && std::string_view(report) == "1";
  }();
  if (!asked) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::printf("Tamsel: %.*s at %lld ns\n", static_cast<int>(step.size()), step.data(), nanoseconds);
  // Output to a pipe is buffered in blocks, so without this a reader would see steps late.
  std::fflush(stdout);
}

}  // namespace host
