/*
 * Answers --help and --version on stdout and reports errors on stderr after the program's name.
 * The caller offers one word at a time and leaves with the status if it gets one; no value means
 * the word is the caller's own to handle.
 */
#include "tools/lumiscreen/command_line.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace lumiscreen_tools {

CommandLine::CommandLine(std::string program, std::string usage, std::string details)
    : program_(std::move(program)), usage_(std::move(usage)), details_(std::move(details)) {}

std::optional<int> CommandLine::AnswerStandardOption(const std::string& word) const {
  if (word == "--help") {
    std::cout << usage_ << details_;
    return 0;
  }
  if (word == "--version") {
    std::cout << program_ << " " << TAMSEL_VERSION << "\n";
    return 0;
  }
  return std::nullopt;
}

int CommandLine::UsageError(const std::string& problem) const {
  std::cerr << program_ << ": " << problem << "\n" << usage_;
  return kExitUsage;
}

int CommandLine::Failure(const std::string& what, const std::string& reason) const {
  std::cerr << program_ << ": " << what << ": " << reason << "\n";
  return kExitFailure;
}

// errno must still hold the failed call's value, so call this before anything that may change it.
int CommandLine::SystemFailure(const std::string& what) const { return Failure(what, std::strerror(errno)); }

}  // namespace lumiscreen_tools
