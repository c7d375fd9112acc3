#pragma once
// With TAMSEL_REPORT_FIRST_FRAME=1 in the environment the program says on
// stdout when it reaches each step of its start, with the time of the
// system's monotonic clock, which every process reads alike: a benchmark that
// launched it splits the start into its phases.
#include <string_view>

namespace host {

// "Tamsel: STEP at NS ns" on stdout, when asked for by the environment.
void ReportStartupStep(std::string_view step);

// The steps that the program reports.
inline constexpr std::string_view kStepMain = "main entered";
inline constexpr std::string_view kStepWindow = "window shown";
inline constexpr std::string_view kStepFirstFrame = "first frame presented";

}  // namespace host
