#include "splash/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

namespace lumiscreen {
namespace {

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
  pid_t child = -1;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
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
  if (thread_.joinable()) thread_.join();  // a loop that has just ended
  running_ = true;
  thread_ = std::thread(&cVSXChildReaper::ReapLoop, this);
}

void cVSXChildReaper::ReapLoop() {
  while (!stopping_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::erase_if(children_, [](pid_t child) {
        pid_t result = ::waitpid(child, nullptr, WNOHANG);
        return result == child || (result < 0 && errno != EINTR);
      });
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
