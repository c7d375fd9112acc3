/*
 * Sends the program's lines to the real stderr and, while a quiet scope is alive, points
 * descriptor 2 at /dev/null. The first scope saves a duplicate of stderr and the last one puts it
 * back. One mutex covers the depth, the saved descriptor and the writing, so a line never falls
 * into the middle of a switch.
 */
#include "host/user_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace host {
namespace {

// The quiet scopes alive, and where stderr really goes while one is.
struct StderrState {
  std::mutex mutex;
  int quiet_depth = 0;
  int saved_stderr = -1;
};

StderrState& State() {
  static StderrState state;
  return state;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void EndProcessAtOnce() { std::_Exit(EXIT_FAILURE); }

void WriteUserLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  StderrState& state = State();
  std::lock_guard lock(state.mutex);
  std::fflush(stderr);
  WriteAll(state.saved_stderr >= 0 ? state.saved_stderr : STDERR_FILENO, text);
}

QuietLibraryOutput::QuietLibraryOutput() {
  StderrState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.quiet_depth++ > 0) return;
  std::fflush(stderr);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  // The lower bound of 3 keeps the duplicate clear of descriptors 0 to 2.
  state.saved_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (state.saved_stderr >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
    ::close(state.saved_stderr);
    // With -1 here lines go to descriptor 2, and the destructor restores nothing.
    state.saved_stderr = -1;
  }
  ::close(null);
}

QuietLibraryOutput::~QuietLibraryOutput() {
  StderrState& state = State();
  std::lock_guard lock(state.mutex);
  if (--state.quiet_depth > 0 || state.saved_stderr < 0) return;
  std::fflush(stderr);
  ::dup2(state.saved_stderr, STDERR_FILENO);
  ::close(state.saved_stderr);
  state.saved_stderr = -1;
}

}  // namespace host
