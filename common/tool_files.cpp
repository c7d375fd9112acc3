#include "common/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "common/command_line.h"

namespace cli {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, reporting the outcome (a write-back failure shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInputFile(const std::string& path, uint64_t largest, std::string& reason) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) {
    reason = ErrnoText(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    reason = ErrnoText(errno);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = ErrnoText(EISDIR);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<uint64_t>(info.st_size) > largest) {
    reason = "larger than " + std::to_string(largest) + " bytes";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    reason = "too large to hold in memory (" + std::to_string(info.st_size) + " bytes)";
    return std::nullopt;
  }
  size_t done = 0;
  // One byte past the expected end tells a file that grew while it was read.
  uint8_t extra = 0;
  for (;;) {
    uint8_t* target = done < bytes.size() ? bytes.data() + done : &extra;
    const size_t wanted = done < bytes.size() ? bytes.size() - done : 1;
    const ssize_t n = ::read(file.Get(), target, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = ErrnoText(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    if (done == bytes.size()) {
      reason = "changed while it was read";
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  if (done != bytes.size()) {
    reason = "changed while it was read";
    return std::nullopt;
  }
  return bytes;
}

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    reason = ErrnoText(EISDIR);
    return false;
  }
  std::string temporary = FolderOf(path) + "/.tmp-XXXXXX";
  Descriptor file(::mkstemp(temporary.data()));
  if (file.Get() < 0) {
    reason = "cannot make a temporary file in " + FolderOf(path) + ": " + ErrnoText(errno);
    return false;
  }
  // mkstemp makes the file private; an output gets the mode a newly made file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(file.Get(), 0666 & ~mask) == 0 ? 0 : errno;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  if (!file.Close() && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    reason = ErrnoText(error);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool IsOneOf(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return false;
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return true;
  }
  return false;
}

}  // namespace cli
