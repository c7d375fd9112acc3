#pragma once
// The command-line convention of the splash tools: `--help` prints the usage on
// stdout, `--version` the program's name and the project's version; a usage
// error prints what is wrong and the usage on stderr (status 64); a failure
// prints one line "TOOL: WHAT: reason" on stderr (status 1).
#include <sysexits.h>

#include <optional>
#include <string>

namespace lumiscreen_tools {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = EX_USAGE;

class CommandLine {
 public:
  // `usage` is printed on both occasions, `details` after it by --help only.
  CommandLine(std::string program, std::string usage, std::string details = "");

  // The exit status when `word` is --help or --version, which it answers.
  std::optional<int> AnswerStandardOption(const std::string& word) const;
  // Each returns the exit status to leave with.
  int UsageError(const std::string& problem) const;
  int Failure(const std::string& what, const std::string& reason) const;
  // A failure whose reason is the system's for errno.
  int SystemFailure(const std::string& what) const;

 private:
  std::string program_;
  std::string usage_;
  std::string details_;
};

}  // namespace lumiscreen_tools
