#pragma once
// The command-line convention that every program of the project follows
// (the data tools and Tamsel):
//   --help      the usage on stdout, exit status 0
//   --version   the program's name and the project's version, exit status 0
//   a usage error: the usage on stderr, exit status 64
//   a failure: one line "PROGRAM: WHAT: reason" on stderr, exit status 1
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 64;  // EX_USAGE of sysexits.h

// The project's version, as --version prints it.
std::string_view ProjectVersion();

class CommandLine {
 public:
  // `usage` is the whole usage text, ending in a line break.
  CommandLine(int argc, char** argv, std::string_view program, std::string_view usage);

  // The arguments after the program's own name.
  const std::vector<std::string>& Arguments() const { return arguments_; }
  // True when --help or --version was given; `status` is then the exit status,
  // after the answer was printed. Either may stand anywhere among the arguments.
  bool AnswersStandardOption(int& status) const;

  int Help() const;
  int Version() const;
  // The usage on stderr, after a line that says what is wrong when one is given.
  int UsageError(std::string_view problem = {}) const;
  // "PROGRAM: WHAT: reason" on stderr; line breaks in either become blanks.
  int Fail(std::string_view what, std::string_view reason) const;
  // The same with the system's text for an errno value as the reason.
  int FailWithErrno(std::string_view what, int error) const;

  const std::string& Program() const { return program_; }

 private:
  std::string program_;
  std::string usage_;
  std::vector<std::string> arguments_;
};

// The system's text for an errno value.
std::string ErrnoText(int error);

}  // namespace cli
