#pragma once
// What the program tells the user on stderr: its own lines, whole, and only
// those. Libraries underneath (sound and display drivers) write their own
// chatter on stderr when a device is missing; while a QuietLibraryOutput
// lives that goes nowhere, and the program's lines still get through.
#include <string>
#include <string_view>

namespace host {

// Writes the line and a line break on stderr in one piece.
void WriteUserLine(std::string_view line);
// "Tamsel: WHAT" on stderr.
inline void ReportProblem(std::string_view what) { WriteUserLine("Tamsel: " + std::string(what)); }

// Ends the process at once with a failure status, running no destructors or
// exit handlers: for states in which running them is not safe (memory gone).
[[noreturn]] void EndProcessAtOnce();

class QuietLibraryOutput {
 public:
  QuietLibraryOutput();
  ~QuietLibraryOutput();
  QuietLibraryOutput(const QuietLibraryOutput&) = delete;
  QuietLibraryOutput& operator=(const QuietLibraryOutput&) = delete;
};

}  // namespace host
