#pragma once
// The command-line convention that every program of the project follows
// (the data tools, the splash tools and Tamsel):
//   --help      the usage on stdout, exit status 0
//   --version   the program's name and the project's version, exit status 0
//   a usage error: what is wrong and the usage on stderr, exit status 64
//   a failure: one line "PROGRAM: WHAT: reason" on stderr, exit status 1
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 64;  // EX_USAGE of sysexits.h

// The project's version, as --version prints it.
std::string_view ProjectVersion();

// The arguments after the program's own name.
std::vector<std::string> Arguments(int argc, char** argv);

// The system's text for an errno value.
std::string ErrnoText(int error);

// `text` whole as a decimal integer (digits after an optional '-') from
// `minimum` to `maximum`; nothing for any other text. The one reading of the
// numbers that the tools take in options and manifests.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t minimum, int64_t maximum);
// The same into `value`, which keeps what it held when the text is refused.
template <class Integer>
bool ParseInteger(std::string_view text, int64_t minimum, int64_t maximum, Integer& value) {
  const std::optional<int64_t> number = ParseInteger(text, minimum, maximum);
  if (number) value = static_cast<Integer>(*number);
  return number.has_value();
}

class CommandLine {
 public:
  // `usage` is printed on both occasions, `details` after it by --help only.
  // Both end in a line break.
  CommandLine(std::string program, std::string usage, std::string details = {});

  // The exit status when `word` is --help or --version, after answering it.
  std::optional<int> AnswerStandardOption(std::string_view word) const;
  // The same for the first of the arguments that is either; they may stand anywhere.
  std::optional<int> AnswerStandardOption(const std::vector<std::string>& arguments) const;

  // Each returns the exit status to leave with. Line breaks in the texts become blanks.
  // One line "PROGRAM: PROBLEM" saying what is wrong, then the usage, on stderr.
  int UsageError(std::string_view problem) const;
  // "PROGRAM: WHAT: reason" on stderr.
  int Failure(std::string_view what, std::string_view reason) const;
  // The same with the system's text for errno as the reason.
  int SystemFailure(std::string_view what) const;
  // The same for a message that a library already told as "WHAT: reason".
  int Failure(std::string_view what_and_reason) const;

  const std::string& Program() const { return program_; }

 private:
  std::string program_;
  std::string usage_;
  std::string details_;
};

}  // namespace cli
