/*
 * Answers the standard options and words the error messages, handing back an exit status each
 * time. Nothing here ends the process, so the caller has to leave with the status it gets. The
 * integer reader stands apart: it prints nothing and refuses bad text with an empty result.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// One line of a message: line breaks would make it look like several messages.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// Writes the text on stdout; the status tells whether it got there (a full disk, a closed pipe).
int PrintAnswer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  // The text may still sit in the stream's buffer after fputs, so a failed write may show only at
  // the flush.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kSuccess : kFailure;
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text, int64_t minimum, int64_t maximum) {
  int64_t value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" yields 12 with the pointer at
  // 'x' and is refused. A leading '+' or blank fails too, as does overflow.
  if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

std::string_view ProjectVersion() { return TAMSEL_PROJECT_VERSION; }

std::vector<std::string> Arguments(int argc, char** argv) {
  if (argc < 2) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string ErrnoText(int error) { return std::strerror(error); }

CommandLine::CommandLine(std::string program, std::string usage, std::string details)
    : program_(std::move(program)), usage_(std::move(usage)), details_(std::move(details)) {}

std::optional<int> CommandLine::AnswerStandardOption(std::string_view word) const {
  if (word == "--help") return PrintAnswer(usage_ + details_);
  if (word == "--version") return PrintAnswer(program_ + " " + std::string(ProjectVersion()) + "\n");
  return std::nullopt;
}

std::optional<int> CommandLine::AnswerStandardOption(const std::vector<std::string>& arguments) const {
  for (const std::string& argument : arguments) {
    // A status of 0 still counts as found, since the test asks whether the optional holds a value.
    if (std::optional<int> status = AnswerStandardOption(argument)) return status;
  }
  return std::nullopt;
}

int CommandLine::UsageError(std::string_view problem) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), OneLine(problem).c_str());
  std::fputs(usage_.c_str(), stderr);
  return kUsageError;
}

int CommandLine::Failure(std::string_view what, std::string_view reason) const {
  std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), OneLine(what).c_str(), OneLine(reason).c_str());
  return kFailure;
}

int CommandLine::Failure(std::string_view what_and_reason) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), OneLine(what_and_reason).c_str());
  return kFailure;
}

// errno is read here, so nothing that may change it can run between the failed call and this one.
int CommandLine::SystemFailure(std::string_view what) const { return Failure(what, ErrnoText(errno)); }

}  // namespace cli
