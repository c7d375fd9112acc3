#include "host/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/display.h"

namespace host {
namespace {

// The only request there is.
constexpr std::string_view kBringToFront = "front\n";
// How long a connected peer may take to send it.
constexpr int kRequestTimeoutMilliseconds = 200;
constexpr size_t kStemLength = 40;

std::string DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/tamsel";
  return "/tmp/tamsel-" + std::to_string(geteuid());
}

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

// Reads the request of a connected peer, refusing peers of other users.
bool ReadRequest(int fd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != geteuid()) {
    return false;
  }
  std::string received;
  char buffer[16];
  while (received.size() <= kBringToFront.size()) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, kRequestTimeoutMilliseconds) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  return received == kBringToFront;
}

void AskToComeToFront(const std::string& socket_path) {
  sockaddr_un address;
  if (!FillAddress(socket_path, address)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    send(fd, kBringToFront.data(), kBringToFront.size(), MSG_NOSIGNAL);
  }
  close(fd);
}

}  // namespace

SingleInstance::SingleInstance(std::string folder) : folder_(folder.empty() ? DefaultFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() { Release(); }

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

bool SingleInstance::PrepareFolder() {
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool safe = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
              ((info.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
  close(fd);
  return safe;
}

SingleInstance::Claim SingleInstance::ClaimName(std::string_view name, std::function<void()> bring_to_front) {
  Release();
  if (!PrepareFolder()) return Claim::kUnavailable;
  const std::string stem = folder_ + "/" + FileStem(name);
  sockaddr_un address;
  if (!FillAddress(stem + ".sock", address)) return Claim::kUnavailable;
  lock_fd_ = open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return Claim::kUnavailable;
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    Release();
    if (!taken) return Claim::kUnavailable;
    AskToComeToFront(stem + ".sock");
    return Claim::kAnotherRuns;
  }

  // The lock is ours, so a socket left behind by a copy that crashed is stale.
  socket_path_ = stem + ".sock";
  unlink(socket_path_.c_str());
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ >= 0 && (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                          listen(listen_fd_, 4) != 0)) {
    close(listen_fd_);
    listen_fd_ = -1;
  }
  bring_to_front_ = std::move(bring_to_front);
  if (listen_fd_ >= 0) pump_task_ = AddPumpTask([this] { ServeRequests(); });
  return Claim::kFirst;
}

void SingleInstance::ServeRequests() {
  if (listen_fd_ < 0) return;
  for (;;) {
    int peer = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    bool asked = ReadRequest(peer);
    close(peer);
    if (asked && bring_to_front_) bring_to_front_();
  }
}

void SingleInstance::Release() {
  if (pump_task_) RemovePumpTask(pump_task_);
  pump_task_ = 0;
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(socket_path_.c_str());
  }
  listen_fd_ = -1;
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace host
