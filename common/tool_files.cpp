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

// A regular file opened for reading, with its status; -1 with the reason for
// anything else. Not blocking: a named pipe without a writer would hold the open.
int OpenRegularFile(const std::string& path, struct stat& info, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    reason = ErrnoText(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = ErrnoText(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
  } else {
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInputFile(const std::string& path, uint64_t largest, std::string& reason) {
  struct stat info {};
  Descriptor file(OpenRegularFile(path, info, reason));
  if (file.Get() < 0) return std::nullopt;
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

bool IsSpecialFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

namespace {

// Where a write of `path` lands: the target of a symbolic link (followed
// through further links, relative targets from the link's folder), else
// the path itself.
std::optional<std::string> WriteTarget(std::string path, std::string& reason) {
  for (int links = 0; links < 40; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      reason = "cannot follow the link: " + ErrnoText(length < 0 ? errno : ENAMETOOLONG);
      return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    path = !target.empty() && target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  reason = "cannot follow the link: " + ErrnoText(ELOOP);
  return std::nullopt;
}

// Writes all of `bytes` to an open descriptor; 0, or the error.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// A character device or a named pipe takes the bytes as it is (/dev/null, a
// reader at the other end of a pipe); it is never replaced by a file.
bool WriteIntoStream(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  // Not blocking while opening: a pipe without a reader is refused, not waited on.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  int error = file.Get() < 0 ? errno : 0;
  if (error == 0 && ::fcntl(file.Get(), F_SETFL, 0) != 0) error = errno;
  if (error == 0) error = WriteAll(file.Get(), bytes);
  if (error == 0 && !file.Close()) error = errno;
  if (error != 0) reason = ErrnoText(error);
  return error == 0;
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  // What the path is, told and opened through the system's own following of
  // links: those of /proc (/dev/stdout to a pipe) name nothing a path can.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      reason = ErrnoText(EISDIR);
      return false;
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return WriteIntoStream(path, bytes, reason);
    if (!S_ISREG(info.st_mode)) {
      reason = "not a regular file";
      return false;
    }
  }
  const std::optional<std::string> target = WriteTarget(path, reason);
  if (!target) return false;
  const std::string folder = FolderOf(*target);
  std::string temporary = folder + "/.tmp-XXXXXX";
  Descriptor file(::mkstemp(temporary.data()));
  if (file.Get() < 0) {
    reason = "cannot make a temporary file in " + folder + ": " + ErrnoText(errno);
    return false;
  }
  // mkstemp makes the file private; an output gets the mode a newly made file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(file.Get(), 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(file.Get(), bytes);
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  if (!file.Close() && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target->c_str()) != 0) error = errno;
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
