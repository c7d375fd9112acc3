#pragma once
// Opens a hot spot's web address in the user's browser with xdg-open. The
// address is one argument of the started program: no shell or command line
// sees it, so it cannot add switches or commands. Only "http:" and "https:"
// addresses without control characters are opened.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace lumiscreen {

bool IsOpenableUrl(std::string_view url);

// Starts xdg-open (found on PATH) with the address; the process id, or -1 when
// the address is refused or nothing could be started.
pid_t StartBrowser(std::string_view url);

// Waits for started browsers on a thread of its own so that they leave no
// zombie processes behind and the display thread never blocks on them.
class cVSXChildReaper {
 public:
  cVSXChildReaper() = default;
  // Stops watching; children still running are left to the host process.
  ~cVSXChildReaper();
  cVSXChildReaper(const cVSXChildReaper&) = delete;
  cVSXChildReaper& operator=(const cVSXChildReaper&) = delete;

  void Watch(pid_t child);

 private:
  void ReapLoop();

  std::mutex mutex_;
  std::vector<pid_t> children_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool running_ = false;
};

}  // namespace lumiscreen
