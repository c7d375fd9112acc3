/*
 * Checks a web address, starts xdg-open on it as a separate process, and collects children that
 * have ended. Watch takes the id that StartBrowser returns and ignores its -1. Callers and the
 * reaper's thread share the child list and running_ under one mutex; the thread ends once the list
 * is empty, and a later Watch starts another.
 */
#include "splash/browser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

namespace lumiscreen {
namespace {

// Folds only `text`, so the prefix must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (!StartsWithIgnoringCase(url, "http:") && !StartsWithIgnoringCase(url, "https:")) return false;
  for (char c : url) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would otherwise be negative and count as
    // below 0x20.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

pid_t StartBrowser(std::string_view url) {
  if (!IsOpenableUrl(url)) return -1;
  std::string program = "xdg-open";
  std::string argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};

  // The browser starts as a program of its own: none of the host's descriptors
  // but the standard three, no blocked signals, and every signal's default action.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The mask and the default actions take effect only through the two flags set last.
  bool prepared = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                  posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                  posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t child = -1;
  if (prepared && posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

cVSXChildReaper::~cVSXChildReaper() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void cVSXChildReaper::Watch(pid_t child) {
  if (child <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  children_.push_back(child);
  if (running_) return;
  // Assigning to a joinable std::thread would terminate the program. Joining under the lock cannot
  // deadlock, because the loop takes no lock after clearing running_.
  if (thread_.joinable()) thread_.join();  // a loop that has just ended
  running_ = true;
  thread_ = std::thread(&cVSXChildReaper::ReapLoop, this);
}

void cVSXChildReaper::ReapLoop() {
  while (!stopping_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::erase_if(children_, [](pid_t child) {
        // Zero means still running, so the child stays listed; an error other than EINTR drops it,
        // as there is nothing left to wait for.
        pid_t result = ::waitpid(child, nullptr, WNOHANG);
        return result == child || (result < 0 && errno != EINTR);
      });
      // Tested under the lock Watch takes, so a new child is either seen here or gets a new
      // thread.
      if (children_.empty()) {
        running_ = false;
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

}  // namespace lumiscreen
