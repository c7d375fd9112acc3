#pragma once
// One running copy of the program per user. The first copy holds a lock file
// and listens on a Unix socket, both in a folder of the user's own (mode
// 0700) and named after the program's window class; a second copy finds the
// lock taken, asks the first through the socket to come to the front, and
// ends. The first copy accepts nothing but that request, and only from its
// own user. Requests are read on a thread of the first copy's own, so that
// no peer can hold up its user-interface thread; a request wakes the display.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class RequestListener;

class SingleInstance {
 public:
  enum class Claim {
    kFirst,        // this copy runs; requests are served at every display pump
    kAnotherRuns,  // another copy runs and was asked to come to the front
    kUnavailable,  // no safe folder or lock: this copy runs unguarded
  };

  // The lock and socket live in the first of `folders` that is safe.
  explicit SingleInstance(std::vector<std::string> folders = DefaultFolders());
  explicit SingleInstance(std::string folder) : SingleInstance(std::vector<std::string>{std::move(folder)}) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the name; `bring_to_front` runs whenever a later copy asks.
  Claim ClaimName(std::string_view name, std::function<void()> bring_to_front);
  // Runs `bring_to_front` once when requests came since the last call (done
  // at every display pump after kFirst).
  void ServeRequests();
  // Why the last claim gave kUnavailable: each folder tried and what was wrong with it.
  const std::string& Problem() const { return problem_; }
  // The folder in use after kFirst or kAnotherRuns.
  const std::string& Folder() const { return folder_; }

  // The user's folders for the lock, in the order they are tried:
  // $XDG_RUNTIME_DIR/tamsel when XDG_RUNTIME_DIR is an absolute path, then /tmp/tamsel-UID.
  static std::vector<std::string> DefaultFolders();
  // The lock file's and socket's names for a program name.
  static std::string FileStem(std::string_view name);

 private:
  Claim ClaimIn(const std::string& folder, std::string_view name, std::string& reason);
  void Release();

  std::vector<std::string> folders_;
  std::string folder_;
  std::string problem_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int pump_task_ = 0;
  std::function<void()> bring_to_front_;
  std::atomic<bool> asked_{false};
  std::unique_ptr<RequestListener> listener_;
};

}  // namespace host
