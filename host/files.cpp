/*
 * Translates the engine's Mac Roman paths to native UTF-8 ones and does the file work with POSIX
 * calls. NativePath is the common gate: it picks a base folder (a marked native folder, a mapped
 * drive, the root or the players' home), then matches each component to the disk without regard to
 * case. It returns an empty string when there is no such base, and callers treat that as failure.
 * Whole-file writes go to a temporary file beside the target, which is synced and renamed over it.
 * The drive map is shared between threads behind its mutex.
 */
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "host/text_encoding.h"

namespace host {
namespace {

std::mutex drive_mutex;
// Indexed by letter - 'A' and guarded by drive_mutex; an empty string means the letter is not
// mapped.
std::array<std::string, 26> drive_map;

// Folds only A to Z, so the bytes of other UTF-8 characters must match exactly: "É" and "é" stay
// different.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool Exists(const std::string& native) {
  struct stat info;
  // lstat, so a link whose target is missing still counts as an entry and keeps its name.
  return ::lstat(native.c_str(), &info) == 0;
}

// The entry of `folder` named `name` without regard to case; `name` itself when none matches.
std::string FindEntry(const std::string& folder, const std::string& name) {
  std::string candidate = folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
  // An exact match wins, so "Save" and "save" side by side are each found by their own spelling.
  // Only otherwise is the folder scanned, and the first match in directory order is taken.
  if (Exists(candidate)) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  // A name without a match comes back unchanged, so a file about to be created gets the spelling
  // the engine gave.
  std::string found = name;
  while (dirent* entry = ::readdir(dir)) {
    if (SameIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder stands for the current one; adding a slash would move the name to the root.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The length of the first component of an engine path when it is "Users"
// (any case) and the path is relative; 0 otherwise.
size_t UsersComponentLength(std::string_view engine_path) {
  constexpr std::string_view kUsers = "Users";
  if (engine_path.size() < kUsers.size() || !SameIgnoringAsciiCase(engine_path.substr(0, kUsers.size()), kUsers)) {
    return 0;
  }
  // The component must end here: "users\a" gives 5, but "UsersOld\a" gives 0.
  if (engine_path.size() > kUsers.size() && engine_path[kUsers.size()] != '\\' && engine_path[kUsers.size()] != '/') {
    return 0;
  }
  return kUsers.size();
}

}  // namespace

// Tries TAMSEL_USERS, then an existing "Users" in the current folder, then the user's data folder.
// With only HOME=/home/me set, the result is "/home/me/.local/share/tamsel/Users/". The result
// ends in a slash on every path, which MakeUsersHome and NativePath's joining rely on.
std::string UsersHome() {
  if (const char* chosen = std::getenv("TAMSEL_USERS"); chosen && *chosen) return WithSlash(chosen);
  const std::string local = FindEntry("", "Users");
  struct stat info;
  if (::stat(local.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return local + "/";
  std::string data;
  // A relative value is ignored, as the XDG convention asks; the same test guards HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    data = WithSlash(home) + ".local/share";
  } else {
    return local + "/";  // nowhere else to go: the current folder's, as it is
  }
  return WithSlash(data) + "tamsel/Users/";
}

std::optional<std::string> UsersHomeUnwritableReason() {
  const std::string home = UsersHome();
  struct stat info;
  // A folder that does not exist yet is no problem to report: MakeUsersHome makes it at the first
  // write.
  if (::stat(home.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  // Making an entry in a folder needs both write and search permission. AT_EACCESS asks for the
  // effective user, as a real open would.
  if (::faccessat(AT_FDCWD, home.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return std::nullopt;
}

bool IsInUsersHome(std::string_view engine_path) { return UsersComponentLength(engine_path) > 0; }

bool MakeUsersHome() {
  const std::string home = UsersHome();
  // Each missing folder on the way, from the top.
  for (size_t slash = home.find('/', 1); slash != std::string::npos; slash = home.find('/', slash + 1)) {
    const std::string folder = home.substr(0, slash);
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    // EEXIST is let through, since another process may have just made the folder; the last check
    // below decides whether the result really is one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  return ::stat(home.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes either case and ignores anything that is not a letter. An empty folder unmaps the drive.
void MapDrive(char letter, std::string native_folder) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return;
  std::lock_guard lock(drive_mutex);
  drive_map[static_cast<size_t>(letter - 'A')] = std::move(native_folder);
}

void MapDrivesFromEnvironment() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = std::string("TAMSEL_DRIVE_") + letter;
    const char* folder = std::getenv(variable.c_str());
    if (folder && *folder) {
      MapDrive(letter, folder);
    } else if (letter == 'D') {
      // Without its variable, D becomes the folder that is current now and does not follow later
      // changes. Other letters without a variable keep the mapping they had.
      MapDrive(letter, CurrentDirectory());
    }
  }
}

void ClearDriveMap() {
  std::lock_guard lock(drive_mutex);
  for (auto& folder : drive_map) folder.clear();
}

std::string EnginePathOfNative(std::string_view native_path) {
  std::string mac_roman = Utf8ToMacRoman(native_path);
  const bool looks_like_drive = native_path.size() >= 2 && native_path[1] == ':';
  // A path may travel as plain Mac Roman only if NativePath would read it back the same. A
  // character that Mac Roman lacks fails the round trip, a backslash would turn into a separator,
  // and a second character ':' would look like a drive. Such paths are wrapped in marks and
  // carried as UTF-8.
  const bool plain = MacRomanToUtf8(mac_roman) == native_path && native_path.find('\\') == std::string_view::npos &&
                     !looks_like_drive && !native_path.starts_with(kNativeMark);
  // A path that holds the mark itself cannot be carried; it keeps its Mac Roman form.
  if (plain || native_path.find(kNativeMark) != std::string_view::npos) return mac_roman;
  return kNativeMark + std::string(native_path) + kNativeMark;
}

std::string NativePath(std::string_view engine_path) {
  // "" relative to the current folder, "/" at the root, or a mapped or native folder
  std::string base;
  if (engine_path.starts_with(kNativeMark)) {
    const size_t close = engine_path.find(kNativeMark, 1);
    // A mark that is never closed, or a pair with nothing between, names no folder.
    if (close == std::string_view::npos || close == 1) return {};
    base = std::string(engine_path.substr(1, close - 1));
    engine_path.remove_prefix(close + 1);
  }
  // Converted before it is split. In UTF-8 the bytes of '\\' and '/' never occur inside a longer
  // character, so replacing them bytewise cannot damage one.
  std::string path = MacRomanToUtf8(engine_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  size_t start = 0;
  if (!base.empty()) {
    // The native folder is taken as it stands; the engine path goes on inside it.
  } else if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
    std::lock_guard lock(drive_mutex);
    // OR with 0x20 turns a capital into a small letter: 'D' (0x44) becomes 'd' (0x64), index 3.
    const std::string& folder = drive_map[static_cast<size_t>((path[0] | 0x20) - 'a')];
    if (folder.empty()) return {};
    base = folder;
    // Continues after the colon. Empty components are skipped below, so "D:a" and "D:\a" name the
    // same file.
    start = 2;
  } else if (!path.empty() && path[0] == '/') {
    base = "/";
    start = 1;
  } else if (const size_t users = UsersComponentLength(engine_path)) {
    base = UsersHome();
    // "Users" is plain ASCII, so its length in the Mac Roman text is also the right offset in the
    // UTF-8 path.
    start = users;
  }
  // Remembered here because the loop drops it; WriteWhole recognises a folder's name by this final
  // slash.
  const bool trailing_separator = !path.empty() && path.back() == '/';
  std::string resolved = base;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    // Kept in the path instead of cancelling the component before it: after a symbolic link the
    // real parent is a different folder, and only the system knows it. "a\..\b" becomes "a/../b".
    if (component == "..") {
      resolved = Join(resolved, "..");
      continue;
    }
    // Each lookup runs in the folder resolved so far, so spelling is corrected level by level:
    // "DATA\INTRO" finds "data/intro". Once a component is missing, the ones after it keep the
    // engine's spelling.
    resolved = Join(resolved, FindEntry(resolved, component));
  }
  // Reached for an empty path or one of only "." components, which both mean the current folder.
  if (resolved.empty()) resolved = ".";
  if (trailing_separator && resolved.back() != '/') resolved += '/';
  return resolved;
}

std::string FullNativePath(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  // An unmapped drive stays empty instead of turning into the current folder. A drive may be
  // mapped to a relative folder, so a path with a drive letter can need the prefix below too.
  if (native.empty() || native.front() == '/') return native;
  return CurrentDirectory() + native;
}

bool IsAbsolutePath(std::string_view engine_path) {
  // Judged after translation: "D:\a" is absolute only if D is mapped to an absolute folder.
  const std::string native = NativePath(engine_path);
  return !native.empty() && native.front() == '/';
}

File::~File() { Close(); }

// Leaves -1 in the source, so only one object closes the descriptor.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), read_fault_(std::exchange(other.read_fault_, 0)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test, moving a file onto itself would close it.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    read_fault_ = std::exchange(other.read_fault_, 0);
  }
  return *this;
}

namespace {

std::atomic<ReadFaultHook> read_fault_hook{nullptr};

}  // namespace

void SetReadFaultHook(ReadFaultHook hook) { read_fault_hook = hook; }

bool File::Open(std::string_view engine_path, OpenMode mode) {
  // A failed open therefore leaves the object closed, never still on the earlier file.
  Close();
  std::string native = NativePath(engine_path);
  if (native.empty()) return false;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead: flags |= O_RDONLY; break;
    case OpenMode::kReadWrite: flags |= O_RDWR; break;
    case OpenMode::kCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(native.c_str(), flags, 0644);
  if (fd_ < 0) return false;
  struct stat info;
  // A folder can be opened for reading without error, so the type is checked on the descriptor
  // itself.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  // Loaded once, so the test and the call see the same hook even if another thread changes it. It
  // is asked once per open; a result other than 0 becomes the errno with which each read of this
  // file fails.
  if (const ReadFaultHook hook = read_fault_hook) read_fault_ = hook(native);
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  read_fault_ = 0;
}

// Repeats short reads, so a count below `size` means the end of the file was reached. An error
// returns -1 even after some bytes were read, and the file position has then already moved.
int64_t File::Read(void* buffer, size_t size) {
  if (fd_ < 0) return -1;
  if (read_fault_ != 0) {
    errno = read_fault_;
    return -1;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Like Read, but pread leaves the file position alone, so it can be mixed with Read and Seek.
int64_t File::ReadAt(int64_t offset, void* buffer, size_t size) const {
  if (fd_ < 0 || offset < 0) return -1;
  if (read_fault_ != 0) {
    errno = read_fault_;
    return -1;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t File::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return -1;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no bytes counts as a failure; otherwise the loop could run forever.
    if (n <= 0) return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool File::Seek(int64_t offset) { return fd_ >= 0 && offset >= 0 && ::lseek(fd_, offset, SEEK_SET) == offset; }

int64_t File::Tell() const { return fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR); }

int64_t File::Size() const {
  struct stat info;
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Waits until the system has passed the file's data to the storage device.
bool File::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

namespace {

std::optional<FileStatus> StatusOf(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  // Device and inode together identify a file, whatever path led to it.
  return FileStatus{static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtime),
                    static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileStatus> File::Status() const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return StatusOf(info);
}

bool ReadWholeFile(std::string_view engine_path, std::vector<uint8_t>& contents, std::string* reason) {
  File file;
  if (!file.Open(engine_path, OpenMode::kRead)) {
    // Opens the file a second time to learn the cause; the general text remains for when that
    // attempt finds nothing wrong.
    if (reason) *reason = UnreadableReason(engine_path).value_or("cannot be opened");
    return false;
  }
  const int64_t size = file.Size();
  if (size >= 0) contents.resize(static_cast<size_t>(size));
  const int64_t got = size < 0 ? -1 : file.Read(contents.data(), contents.size());
  if (got < 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  // The size was only a snapshot: a file that has shrunk since then gives fewer bytes, and the
  // unused tail is cut off.
  contents.resize(static_cast<size_t>(got));
  return true;
}

std::optional<std::string> UnreadableReason(std::string_view engine_path) {
  const std::string native = NativePath(engine_path);
  if (native.empty()) return "no such drive";
  // Not blocking: a named pipe without a writer would hold the open.
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  // errno is saved before close can overwrite it.
  const int error = ::fstat(fd, &info) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0) return std::strerror(error);
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return std::nullopt;
}

namespace {

// The native path that a write of `native` lands on: the target of a
// symbolic link (relative targets from the link's folder), else the path itself.
std::optional<std::string> WriteTarget(std::string native, std::string& reason) {
  // A rename onto a link would replace the link itself, so the chain is followed to its end first.
  // The bound stops links that lead in a circle.
  for (int links = 0; links < 40; ++links) {
    struct stat info;
    // A missing path also ends the chain, so a link to a file that does not exist yet leads to
    // where it will be made.
    if (::lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return native;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(native.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      reason = "cannot follow the link: " + std::string(std::strerror(errno));
      return std::nullopt;
    }
    target.resize(static_cast<size_t>(length));
    const size_t slash = native.rfind('/');
    // A relative target counts from the link's own folder: "saves/a" pointing to "../b" gives
    // "saves/../b".
    native = target.empty() || target.front() == '/' || slash == std::string::npos
                 ? target
                 : native.substr(0, slash + 1) + target;
  }
  reason = "cannot follow the link: " + std::string(std::strerror(ELOOP));
  return std::nullopt;
}

std::string FolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/a" lies in "/", where cutting at the slash would leave nothing.
  return slash == 0 ? "/" : native.substr(0, slash);
}

bool WriteAll(int fd, std::span<const uint8_t> contents) {
  // A write that returns 0 sets no errno; the caller takes the 0 left here as a sign to report
  // EIO.
  errno = 0;
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The process id in the name of a temporary file made beside a file named
// `base` ("BASE.tmpPID-N"); nothing for any other name.
std::optional<pid_t> TemporaryWriter(std::string_view name, std::string_view base) {
  if (!name.starts_with(base) || !name.substr(base.size()).starts_with(".tmp")) return std::nullopt;
  const std::string_view rest = name.substr(base.size() + 4);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return std::nullopt;
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // At most nine digits are accepted, so the number fits both long and a 32-bit pid_t. Beside
  // "game.sav", the name "game.sav.tmp812-3" gives 812, while "game.sav.tmp812" gives nothing.
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Removes the temporary files beside `native` whose writers are gone: a
// writer killed between making its file and renaming it leaves a whole copy.
void RemoveTemporariesOfGoneWriters(const std::string& native) {
  const std::string folder = FolderOf(native);
  // Without a slash, rfind returns npos, and npos + 1 wraps to 0: the whole name is taken.
  const std::string base = native.substr(native.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    // Signal 0 sends nothing and only tests whether the process exists. Failure with EPERM means
    // it runs under another user, so only ESRCH proves it gone.
    const std::optional<pid_t> writer = TemporaryWriter(entry->d_name, base);
    // A writer that still runs (another process's, or this one's own) is mid-write.
    if (!writer || *writer == ::getpid() || ::kill(*writer, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// A new file beside `native`, created here and nowhere else (O_EXCL); -1 on failure.
int CreateTemporaryBeside(const std::string& native, mode_t mode, std::string& temporary) {
  // Shared by all threads, so two writes of one file at the same time get different temporary
  // names.
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = native + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name already taken is worth another try with the next number; other errors go
    // straight back with errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Until the rename, a reader finds the old file whole; after it, the new one. Each failure before
// that point leaves the old contents in place and removes the temporary. With `must_exist` a
// missing file is an error, otherwise it is created.
bool WriteWhole(std::string_view engine_path, std::span<const uint8_t> contents, bool must_exist, std::string& reason) {
  // The players' folder is made at its first file, private to the user.
  if (!must_exist && IsInUsersHome(engine_path) && !MakeUsersHome()) {
    reason = "cannot make the folder " + UsersHome() + ": " + std::strerror(errno);
    return false;
  }
  const std::string path = NativePath(engine_path);
  if (path.empty() || path.back() == '/') {
    reason = path.empty() ? "no such drive" : "names a folder";
    return false;
  }
  const std::optional<std::string> target = WriteTarget(path, reason);
  if (!target) return false;
  const std::string& native = *target;
  struct stat old_file;
  const bool exists = ::stat(native.c_str(), &old_file) == 0;
  // Only ENOENT shows that the file is missing; after another error, such as a denied folder,
  // nothing is known about it and the write stops.
  if (!exists && (errno != ENOENT || must_exist)) {
    reason = std::strerror(errno);
    return false;
  }
  if (exists && !S_ISREG(old_file.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  // Renaming needs only the folder's permission: ask for the file's own.
  if (exists && ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  RemoveTemporariesOfGoneWriters(native);
  std::string temporary;
  // When replacing, the copy stays private until it has received the old file's mode, so its
  // contents are at no time open to more users than before. A new file gets the usual mode less
  // the umask.
  const int fd = CreateTemporaryBeside(native, exists ? 0600 : 0666, temporary);
  if (fd < 0) {
    reason = "cannot make a file beside it: " + std::string(std::strerror(errno));
    return false;
  }
  int error = 0;
  // The rename brings in a different inode, so the old permission bits must be carried over by
  // hand.
  if (exists && ::fchmod(fd, old_file.st_mode & 07777) != 0) error = errno;
  if (!error && !WriteAll(fd, contents)) error = errno ? errno : EIO;
  // Must come before the rename: after a crash the name could otherwise refer to a file whose data
  // never reached the disk.
  if (!error && ::fsync(fd) != 0) error = errno;
  // Runs even after an error, to give the descriptor back. Some file systems report a failed write
  // only here; the first error is the one kept.
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), native.c_str()) != 0) error = errno;
  if (error) {
    reason = std::strerror(error);
    ::unlink(temporary.c_str());
    return false;
  }
  // The new name lasts only once the folder is on the disk too.
  const int folder = ::open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a failure here does not turn the result into false.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(std::string_view engine_path, std::span<const uint8_t> contents, std::string* reason) {
  std::string why;
  const bool ok = WriteWhole(engine_path, contents, false, why);
  if (!ok && reason) *reason = why;
  return ok;
}

bool ReplaceFileAtomically(std::string_view engine_path, std::span<const uint8_t> contents, std::string* reason) {
  std::string why;
  // Passing true also skips making the players' folder, since a file that must exist needs no new
  // folder.
  const bool ok = WriteWhole(engine_path, contents, true, why);
  if (!ok && reason) *reason = why;
  return ok;
}

std::optional<FileStatus> GetFileStatus(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  struct stat info;
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return std::nullopt;
  return StatusOf(info);
}

bool FileExists(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  struct stat info;
  // stat follows links, so a link to a regular file counts and one without a target does not.
  return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PathExists(std::string_view engine_path) {
  const std::string native = NativePath(engine_path);
  struct stat info;
  // Accepts an entry of any type, including a link whose target is missing.
  return !native.empty() && ::lstat(native.c_str(), &info) == 0;
}

bool IsRegularFileInside(std::string_view engine_folder, std::string_view engine_path) {
  const std::string folder = NativePath(engine_folder);
  const std::string native = NativePath(engine_path);
  if (folder.empty() || native.empty()) return false;
  // realpath resolves links and ".." on both sides, so a link in the folder that leads elsewhere
  // is not inside. It returns null for a path that does not exist, and the answer is then false.
  char* real_folder = ::realpath(folder.c_str(), nullptr);
  char* real_file = ::realpath(native.c_str(), nullptr);
  bool inside = false;
  if (real_folder && real_file) {
    // The slash keeps "/data/cast2/a" from passing as inside "/data/cast". The root already ends
    // in one.
    const std::string prefix = std::string(real_folder) + (std::string_view(real_folder) == "/" ? "" : "/");
    struct stat info;
    inside = std::string_view(real_file).starts_with(prefix) && ::stat(real_file, &info) == 0 && S_ISREG(info.st_mode);
  }
  std::free(real_folder);
  std::free(real_file);
  return inside;
}

bool DirectoryExists(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  struct stat info;
  return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFile(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  // Removes a link itself, not the file it leads to.
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

bool RenameFile(std::string_view from_engine_path, std::string_view to_engine_path) {
  const std::string from = NativePath(from_engine_path);
  const std::string to = NativePath(to_engine_path);
  // Replaces an existing file of the new name; fails when the two paths are on different file
  // systems.
  return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeDirectory(std::string_view engine_path) {
  std::string native = NativePath(engine_path);
  return !native.empty() && (::mkdir(native.c_str(), 0755) == 0 || errno == EEXIST);
}

// Names come in the directory's own order, not sorted. A folder that cannot be read gives the same
// empty list as an empty one.
std::vector<std::string> ListDirectory(std::string_view engine_path) {
  std::vector<std::string> names;
  std::string native = NativePath(engine_path);
  if (native.empty()) return names;
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.push_back(Utf8ToMacRoman(name));
  }
  ::closedir(dir);
  return names;
}

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  // Fails when the current folder was removed or its path does not fit; "./" still works as a
  // prefix.
  if (!::getcwd(path.data(), path.size())) return "./";
  path.resize(path.find('\0'));
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The path need not exist yet: the loop climbs to the nearest folder that answers. From "/a/b" it
// tries "/a/", then "/". 512 is the answer when none does.
uint32_t FileSystemBlockSize(std::string_view engine_path) {
  std::string native = FullNativePath(engine_path);
  while (!native.empty()) {
    struct statvfs info;
    if (::statvfs(native.c_str(), &info) == 0) return info.f_bsize > 0 ? static_cast<uint32_t>(info.f_bsize) : 512;
    if (native == "/") break;
    if (native.back() == '/') native.pop_back();
    native.resize(native.rfind('/') + 1);  // the folder above; "/" at the top
  }
  return 512;
}

std::string LocalCacheFolder() {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  if (base.back() != '/') base += '/';
  ::mkdir(base.c_str(), 0700);
  std::string folder = base + "tamsel/";
  // The base folder's own mkdir is not checked above: if the base is still missing, this one fails
  // and the result is empty.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Returned in engine form, so it can go back through NativePath even when the user's folder has
  // characters outside Mac Roman.
  return EnginePathOfNative(folder);
}

}  // namespace host
