#include "host/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/display.h"

namespace host {
namespace {

// The only request there is, and the running copy's answer once a window of
// its own has come to the front.
constexpr std::string_view kBringToFront = "front\n";
constexpr std::string_view kShown = "shown\n";
// How long a connected peer may take to send its request.
constexpr auto kRequestTimeout = std::chrono::seconds(2);
// How long a later copy waits for the answer: a running copy that does not
// answer in this time is stopped, hung or without a display.
constexpr auto kAnswerTimeout = std::chrono::seconds(2);
// Peers served at once; later ones wait in the socket's backlog.
constexpr size_t kMostPeers = 8;
constexpr size_t kStemLength = 40;

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

// The process at the other end of a connected socket when it is our own
// user's; 0 otherwise.
pid_t OwnUsersPeer(int fd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != geteuid()) return 0;
  return credentials.pid;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<int64_t>(left, 0));
}

// What the running copy sends before it closes the connection, as far as it
// comes by the deadline.
std::string ReadAnswer(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string answer;
  while (answer.size() <= kShown.size()) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[16];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (n > 0) answer.append(buffer, static_cast<size_t>(n));
  }
  return answer;
}

// The running copy, as a later one finds it: whether it brought a window
// to the front, and its process (0 when unknown).
struct RunningCopy {
  bool shown = false;
  pid_t pid = 0;
};

// A connection to the running copy's socket; -1 when none was made by the
// deadline. A copy that has just taken the lock listens a moment later, so
// the socket is tried again until then.
int ConnectBy(const sockaddr_un& address, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
    close(fd);
    if (MillisecondsLeft(deadline) == 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RunningCopy AskToComeToFront(const std::string& socket_path) {
  RunningCopy running;
  sockaddr_un address;
  if (!FillAddress(socket_path, address)) return running;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  const int fd = ConnectBy(address, deadline);
  if (fd < 0) return running;
  running.pid = OwnUsersPeer(fd);
  const bool sent =
      send(fd, kBringToFront.data(), kBringToFront.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kBringToFront.size());
  running.shown = sent && ReadAnswer(fd, deadline) == kShown;
  close(fd);
  return running;
}

// Whether the folder that holds ours keeps others from replacing it: it must
// belong to us or to the system, and others may write in it only when it is
// sticky (as /tmp is), so that they cannot rename what we own.
bool SafeParent(const std::string& folder, std::string& reason) {
  const size_t slash = folder.find_last_of('/');
  const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
  struct stat info {};
  if (stat(parent.c_str(), &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  const bool owner_ok = info.st_uid == geteuid() || info.st_uid == 0;
  const bool writers_ok = (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
  if (!S_ISDIR(info.st_mode)) {
    reason = parent + " is not a folder";
  } else if (!owner_ok || !writers_ok) {
    reason = parent + " is open to other users";
  }
  return S_ISDIR(info.st_mode) && owner_ok && writers_ok;
}

// Makes the folder (mode 0700) or checks the one there: a real folder, ours,
// closed to others (an existing one of ours is closed when it is not).
bool PrepareFolder(const std::string& folder, std::string& reason) {
  if (folder.empty() || folder[0] != '/') {
    reason = "not an absolute path";
    return false;
  }
  if (!SafeParent(folder, reason)) return false;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = std::strerror(errno);
    return false;
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat link {};
    const bool is_link = error == ELOOP || (lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode));
    reason = is_link ? "a symbolic link" : error == ENOTDIR ? "not a folder" : std::strerror(error);
    return false;
  }
  struct stat info {};
  bool safe = fstat(fd, &info) == 0;
  if (!safe) {
    reason = std::strerror(errno);
  } else if (info.st_uid != geteuid()) {
    reason = "belongs to another user";
    safe = false;
  } else if ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
    reason = std::string("open to others and cannot be closed: ") + std::strerror(errno);
    safe = false;
  }
  close(fd);
  return safe;
}

}  // namespace

// Serves the listening socket on its own thread: it accepts peers of the
// same user, reads what each sends until it sends too much, closes or its
// time runs out, and reports each exact request. A peer that asked waits for
// the answer until Answer() gives it or its time runs out. Slow peers are
// served side by side, so none holds up the others.
class RequestListener {
 public:
  RequestListener(int listen_fd, std::function<void()> on_request)
      : listen_fd_(listen_fd),
        stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        answer_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        on_request_(std::move(on_request)) {}

  ~RequestListener() {
    if (thread_.joinable()) {
      Raise(stop_fd_);
      thread_.join();
    }
    if (stop_fd_ >= 0) close(stop_fd_);
    if (answer_fd_ >= 0) close(answer_fd_);
    close(listen_fd_);
  }
  RequestListener(const RequestListener&) = delete;
  RequestListener& operator=(const RequestListener&) = delete;

  bool Start() {
    if (stop_fd_ < 0 || answer_fd_ < 0) return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }

  // Tells every peer that has asked that a window came to the front.
  void Answer() { Raise(answer_fd_); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    int fd;
    Clock::time_point deadline;
    std::string received;
    bool asked = false;  // sent the request; waits for the answer
  };

  // Writing to a counter cannot fail below its limit.
  static void Raise(int counter) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(counter, &one, sizeof(one));
  }

  void Serve() {
    std::vector<Peer> peers;
    for (;;) {
      const bool listening = peers.size() < kMostPeers;
      std::vector<pollfd> waits{{stop_fd_, POLLIN, 0}, {answer_fd_, POLLIN, 0}};
      if (listening) waits.push_back({listen_fd_, POLLIN, 0});
      const size_t first_peer = waits.size();
      // A peer that asked is only watched for hanging up: it may have closed its sending side.
      for (const Peer& peer : peers) waits.push_back({peer.fd, static_cast<short>(peer.asked ? 0 : POLLIN), 0});
      if (poll(waits.data(), waits.size(), TimeoutMilliseconds(peers)) < 0 && errno != EINTR) break;
      if (waits[0].revents != 0) break;
      const bool answer = waits[1].revents != 0;
      if (answer) {
        uint64_t answers = 0;
        [[maybe_unused]] const ssize_t read_count = read(answer_fd_, &answers, sizeof(answers));
      }
      const Clock::time_point now = Clock::now();
      for (size_t i = peers.size(); i-- > 0;) {
        Peer& peer = peers[i];
        const bool ready = waits[first_peer + i].revents != 0;
        if (peer.asked && answer) {
          send(peer.fd, kShown.data(), kShown.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } else if (peer.asked ? !ready && now < peer.deadline : !(ready ? Read(peer) : now >= peer.deadline)) {
          continue;
        }
        close(peer.fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (listening && waits[2].revents != 0) Accept(peers);
    }
    for (Peer& peer : peers) close(peer.fd);
  }

  // Until the first peer's time runs out; for ever without peers.
  static int TimeoutMilliseconds(const std::vector<Peer>& peers) {
    if (peers.empty()) return -1;
    Clock::time_point first = peers.front().deadline;
    for (const Peer& peer : peers) first = std::min(first, peer.deadline);
    return MillisecondsLeft(first);
  }

  void Accept(std::vector<Peer>& peers) {
    while (peers.size() < kMostPeers) {
      const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      if (OwnUsersPeer(fd) == 0) {
        close(fd);
        continue;
      }
      peers.push_back({fd, Clock::now() + kRequestTimeout, {}});
    }
  }

  // Reads what the peer sent; true when it is done with (closed, failed or
  // sent something else than the request). The request is reported at once,
  // and the peer then waits for the answer.
  bool Read(Peer& peer) {
    char buffer[16];
    const ssize_t n = read(peer.fd, buffer, sizeof(buffer));
    if (n < 0) return errno != EAGAIN && errno != EINTR;
    if (n == 0) return true;
    peer.received.append(buffer, static_cast<size_t>(n));
    if (peer.received != kBringToFront) return peer.received.size() >= kBringToFront.size();
    peer.asked = true;
    peer.deadline = Clock::now() + kAnswerTimeout;
    on_request_();
    return false;
  }

  int listen_fd_;
  int stop_fd_;
  int answer_fd_;
  std::function<void()> on_request_;
  std::thread thread_;
};

SingleInstance::SingleInstance(std::vector<std::string> folders) : folders_(std::move(folders)) {}

SingleInstance::~SingleInstance() { Release(); }

std::vector<std::string> SingleInstance::DefaultFolders() {
  std::vector<std::string> folders;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') folders.push_back(std::string(runtime) + "/tamsel");
  folders.push_back("/tmp/tamsel-" + std::to_string(geteuid()));
  return folders;
}

std::string SingleInstance::FileStem(std::string_view name) {
  std::string stem;
  for (char c : name) {
    if (stem.size() == kStemLength) break;
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      stem += c;
    } else if (!stem.empty() && stem.back() != '_') {
      stem += '_';
    }
  }
  char hash[20];
  std::snprintf(hash, sizeof(hash), "-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
  return stem + hash;
}

SingleInstance::Claim SingleInstance::ClaimName(std::string_view name, std::function<bool()> bring_to_front) {
  Release();
  folder_.clear();
  problem_.clear();
  for (const std::string& folder : folders_) {
    std::string reason;
    const Claim claim = ClaimIn(folder, name, reason);
    if (claim == Claim::kFirst || claim == Claim::kTakenOver) bring_to_front_ = std::move(bring_to_front);
    if (claim != Claim::kUnavailable) return claim;
    problem_ += (problem_.empty() ? "" : "; ") + folder + ": " + reason;
  }
  if (folders_.empty()) problem_ = "no folder to hold the lock";
  return Claim::kUnavailable;
}

SingleInstance::Claim SingleInstance::ClaimIn(const std::string& folder, std::string_view name, std::string& reason) {
  if (!PrepareFolder(folder, reason)) return Claim::kUnavailable;
  const std::string stem = folder + "/" + FileStem(name);
  sockaddr_un address;
  if (!FillAddress(stem + ".sock", address)) {
    reason = "the path is too long for a socket";
    return Claim::kUnavailable;
  }
  lock_path_ = stem + ".lock";
  lock_fd_ = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    reason = std::string("the lock file: ") + std::strerror(errno);
    return Claim::kUnavailable;
  }
  Claim claim = Claim::kFirst;
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock_fd_);
    lock_fd_ = -1;
    if (error != EWOULDBLOCK) {
      reason = std::string("the lock file: ") + std::strerror(error);
      return Claim::kUnavailable;
    }
    folder_ = folder;
    const RunningCopy running = AskToComeToFront(stem + ".sock");
    if (running.shown) return Claim::kAnotherRuns;
    // Stopped, hung or without a display: the running copy is asked to end
    // as a termination signal asks, and this copy takes its place.
    const bool asked_to_end = running.pid > 0 && running.pid != getpid() && kill(running.pid, SIGTERM) == 0;
    problem_ = asked_to_end
                   ? "the running copy (process " + std::to_string(running.pid) + ") did not answer within " +
                         std::to_string(kAnswerTimeout.count()) + " seconds and was asked to end"
                   : "the running copy did not answer within " + std::to_string(kAnswerTimeout.count()) + " seconds";
    if (!TakeOverLock(reason)) return Claim::kUnavailable;
    claim = Claim::kTakenOver;
  }
  folder_ = folder;
  Listen(stem + ".sock", address);
  return claim;
}

bool SingleInstance::TakeOverLock(std::string& reason) {
  // A locked file of our own is put in the lock's place in one step, so that
  // a copy that starts meanwhile finds one lock or the other taken.
  const std::string fresh = lock_path_ + "." + std::to_string(getpid());
  const int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), lock_path_.c_str()) != 0) {
    reason = std::string("taking over the lock file: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    unlink(fresh.c_str());
    return false;
  }
  lock_fd_ = fd;
  return true;
}

void SingleInstance::Listen(const std::string& socket_path, const sockaddr_un& address) {
  // The lock is ours, so a socket left behind by a copy that crashed (or the
  // one that was replaced) is stale. Without a socket this copy still holds
  // the lock; it only cannot be asked to the front.
  socket_path_ = socket_path;
  unlink(socket_path_.c_str());
  const int listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd < 0) return;
  if (bind(listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(listen_fd, 4) != 0) {
    close(listen_fd);
    return;
  }
  listener_ = std::make_unique<RequestListener>(listen_fd, [this] {
    asked_ = true;
    WakeDisplay();
  });
  if (!listener_->Start()) {
    listener_.reset();
    return;
  }
  pump_task_ = AddPumpTask([this] { ServeRequests(); });
}

void SingleInstance::ServeRequests() {
  if (asked_.exchange(false) && bring_to_front_ && bring_to_front_() && listener_) listener_->Answer();
}

bool SingleInstance::HoldsNamedLock() const {
  struct stat held {
  }, named{};
  return lock_fd_ >= 0 && fstat(lock_fd_, &held) == 0 && stat(lock_path_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void SingleInstance::Release() {
  if (pump_task_) RemovePumpTask(pump_task_);
  pump_task_ = 0;
  listener_.reset();
  // A copy that took this one's place owns the socket now.
  if (!socket_path_.empty() && HoldsNamedLock()) unlink(socket_path_.c_str());
  socket_path_.clear();
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
  asked_ = false;
}

}  // namespace host
