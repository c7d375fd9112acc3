#pragma once
// One running copy of the program per user. The first copy holds a lock file
// and listens on a Unix socket, both in a folder of the user's own (mode
// 0700) and named after the program's window class; a second copy finds the
// lock taken, asks the first through the socket to come to the front, and
// ends. The first copy accepts nothing but that request, and only from its
// own user.
#include <functional>
#include <string>
#include <string_view>

namespace host {

class SingleInstance {
 public:
  enum class Claim {
    kFirst,        // this copy runs; requests are served at every display pump
    kAnotherRuns,  // another copy runs and was asked to come to the front
    kUnavailable,  // no safe folder or lock: this copy runs unguarded
  };

  // `folder`: where the lock and socket live; empty for the user's runtime
  // folder ($XDG_RUNTIME_DIR/tamsel, else /tmp/tamsel-UID).
  explicit SingleInstance(std::string folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the name; `bring_to_front` runs whenever a later copy asks.
  Claim ClaimName(std::string_view name, std::function<void()> bring_to_front);
  // Answers pending requests (also done at every display pump after kFirst).
  void ServeRequests();

  // The lock file's and socket's names for a program name.
  static std::string FileStem(std::string_view name);

 private:
  bool PrepareFolder();
  void Release();

  std::string folder_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int pump_task_ = 0;
  std::function<void()> bring_to_front_;
};

}  // namespace host
