#pragma once
// One running copy of the program per user. The first copy holds a lock file
// and listens on a Unix socket, both in a folder of the user's own (mode
// 0700) and named after the program's window class; a second copy finds the
// lock taken, asks the first through the socket to come to the front, and
// ends once the first answers that a window of its own came forward. A first
// copy that does not answer within two seconds (stopped, hung, or without a
// display) is sent SIGTERM, and the second takes the lock over and runs in
// its place. The first copy accepts nothing but that request, and only from
// its own user. Requests are read on a thread of the first copy's own, so
// that no peer can hold up its user-interface thread; a request wakes the
// display, whose pump brings the window forward.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr_un;

namespace host {

class RequestListener;

class SingleInstance {
 public:
  enum class Claim {
    kFirst,        // this copy runs; requests are served at every display pump
    kAnotherRuns,  // another copy runs and brought its window to the front
    kTakenOver,    // another copy did not answer (Problem() says so): this copy runs as kFirst does
    kUnavailable,  // no safe folder or lock: this copy runs unguarded
  };

  // The lock and socket live in the first of `folders` that is safe.
  explicit SingleInstance(std::vector<std::string> folders = DefaultFolders());
  explicit SingleInstance(std::string folder) : SingleInstance(std::vector<std::string>{std::move(folder)}) {}
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the name; `bring_to_front` runs whenever a later copy asks, and
  // says whether a window came to the front (which is the answer).
  Claim ClaimName(std::string_view name, std::function<bool()> bring_to_front);
  // Runs `bring_to_front` once when requests came since the last call (done
  // at every display pump after kFirst).
  void ServeRequests();
  // Why the last claim gave kUnavailable (each folder tried and what was
  // wrong with it), or what became of the copy that did not answer after kTakenOver.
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
  // Puts a lock file of this copy's own in the place of the one another holds.
  bool TakeOverLock(std::string& reason);
  // Listens for later copies' requests on the socket (this copy holds the lock).
  void Listen(const std::string& socket_path, const sockaddr_un& address);
  // Whether the lock file named in the folder is the one this copy holds.
  bool HoldsNamedLock() const;
  void Release();

  std::vector<std::string> folders_;
  std::string folder_;
  std::string problem_;
  std::string lock_path_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int pump_task_ = 0;
  std::function<bool()> bring_to_front_;
  std::atomic<bool> asked_{false};
  std::unique_ptr<RequestListener> listener_;
};

}  // namespace host
