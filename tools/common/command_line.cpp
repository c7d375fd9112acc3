/*
 * Prints a tool's answers and turns them into exit statuses. The constructor keeps the arguments,
 * AnswersStandardOption searches them and hands over to Help or Version, and a caller that gets
 * false goes on with its own work. UsageError and Fail write to stderr and return a status; these
 * methods don't end the process, so the caller has to pass the status on.
 */
#include "tools/common/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// One line of a message: line breaks would make it look like several messages.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

}  // namespace

std::string_view ProjectVersion() { return TAMSEL_PROJECT_VERSION; }

std::string ErrnoText(int error) { return std::strerror(error); }

// Both ends are clamped so that an argc of 0 gives an empty list; argc 3 keeps argv[1] and
// argv[2].
CommandLine::CommandLine(int argc, char** argv, std::string_view program, std::string_view usage)
    : program_(program), usage_(usage), arguments_(argv + std::min(argc, 1), argv + std::max(argc, 0)) {}

bool CommandLine::AnswersStandardOption(int& status) const {
  const auto given = [&](std::string_view option) {
    return std::find(arguments_.begin(), arguments_.end(), option) != arguments_.end();
  };
  if (given("--help")) {
    status = Help();
    return true;
  }
  if (given("--version")) {
    status = Version();
    return true;
  }
  return false;
}

int CommandLine::Help() const {
  std::fputs(usage_.c_str(), stdout);
  // stdout may be buffered, so a failed write, on a full disk say, may only show at the flush.
  return std::fflush(stdout) == 0 ? kSuccess : kFailure;
}

int CommandLine::Version() const {
  std::printf("%s %.*s\n", program_.c_str(), static_cast<int>(ProjectVersion().size()), ProjectVersion().data());
  return std::fflush(stdout) == 0 ? kSuccess : kFailure;
}

int CommandLine::UsageError(std::string_view problem) const {
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", program_.c_str(), OneLine(problem).c_str());
  std::fputs(usage_.c_str(), stderr);
  return kUsageError;
}

int CommandLine::Fail(std::string_view what, std::string_view reason) const {
  std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), OneLine(what).c_str(), OneLine(reason).c_str());
  return kFailure;
}

int CommandLine::FailWithErrno(std::string_view what, int error) const { return Fail(what, ErrnoText(error)); }

}  // namespace cli
