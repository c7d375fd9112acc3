#pragma once
// The one way the program reaches files. Paths are the engine's own (Mac Roman,
// "\" or "/" between components, optionally a drive letter); they are mapped to
// native paths here: drive letters through a table, and every existing component
// found without regard to case, so that data written for a case-blind file
// system is found as it is named. A new last component is created as written.
//
// Folders that the system names (the current folder, the user's folders, a
// folder from the environment or the settings) are native bytes, which Mac
// Roman cannot always hold. They reach engine paths through a drive letter or
// through EnginePathOfNative, whose bytes pass to the file system untouched;
// only what the engine appends to them (names from scripts and data) is
// converted, where it meets them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Maps a drive letter ("D") to a native folder; an empty folder removes the mapping.
void MapDrive(char letter, std::string native_folder);
void ClearDriveMap();

// Maps drive letters from the environment: TAMSEL_DRIVE_<letter>=<native folder>
// for any letter. Drive D, on which the game's default data root "D:\Data\" lies,
// maps to the current folder unless the environment names another folder for it.
void MapDrivesFromEnvironment();

// An engine path that names the native path as it stands; engine names may be
// appended to it (after a separator when it names a folder). It is the Mac
// Roman form when that converts back to the same bytes, else a form that
// carries the bytes between two kNativeMark characters.
std::string EnginePathOfNative(std::string_view native_path);
inline constexpr char kNativeMark = '\x01';

// The players' folder. A relative engine path whose first component is
// "Users" (any case) names a file of the Users home, wherever that lies:
// - the folder named by TAMSEL_USERS, when set;
// - else the current folder's "Users" (any case), when it is a folder, even
//   one this process may only read: its players are still there to play;
// - else $XDG_DATA_HOME/tamsel/Users/ (~/.local/share/tamsel/Users/ without it).
// The native folder, ending in "/".
std::string UsersHome();
// Why no file can be written into the Users home although it exists (this
// process may not make files in it); nothing when it may, or when the folder
// is yet to be made.
std::optional<std::string> UsersHomeUnwritableReason();
// True when the engine path is relative and its first component is "Users".
bool IsInUsersHome(std::string_view engine_path);
// Makes the Users home (mode 0700, with its missing parents) when it is
// missing; false when it cannot be made. Whole-file writes into it make it first.
bool MakeUsersHome();

// The native path for an engine path, or an empty text when it names an unmapped drive.
std::string NativePath(std::string_view engine_path);
// The same made absolute (a relative path starts at the current folder).
std::string FullNativePath(std::string_view engine_path);
// True when the path starts at the root once its drive letter is mapped.
bool IsAbsolutePath(std::string_view engine_path);

// Size, modification time and identity of an existing regular file.
struct FileStatus {
  int64_t size = 0;
  int64_t modified_seconds = 0;  // since the Unix epoch
  uint64_t device = 0;
  uint64_t inode = 0;

  // True when both name one file (through links, or names differing in case).
  bool IsSameFileAs(const FileStatus& other) const { return device == other.device && inode == other.inode; }
};

enum class OpenMode {
  kRead,       // existing file, reading
  kReadWrite,  // existing file, reading and writing
  kCreate,     // created or truncated, reading and writing
};

// An open file; closed when destroyed.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(std::string_view engine_path, OpenMode mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Bytes transferred, or -1 on failure. A short count at the end of the file is not a failure.
  int64_t Read(void* buffer, size_t size);
  // Reads at a file offset without moving the file position; several threads may share the file.
  int64_t ReadAt(int64_t offset, void* buffer, size_t size) const;
  int64_t Write(const void* buffer, size_t size);
  bool Seek(int64_t offset);
  int64_t Tell() const;
  int64_t Size() const;
  // Forces written data to the disk.
  bool Flush();
  std::optional<FileStatus> Status() const;

 private:
  int fd_ = -1;
  int read_fault_ = 0;  // the error every read fails with (tests' ReadFaultHook)
};

// For tests: a read error on demand. When a file is opened the hook is asked,
// with its native path, for the error (an errno value) that every read of
// that open file then fails with; 0 for none. Null (the default): no faults.
using ReadFaultHook = int (*)(const std::string& native_path);
void SetReadFaultHook(ReadFaultHook hook);

// A file's bytes, whole. False when it cannot be read whole, with the
// reason in `reason` when one is given ("No such file or directory" when
// nothing has the name).
bool ReadWholeFile(std::string_view engine_path, std::vector<uint8_t>& contents, std::string* reason = nullptr);
// Why the path cannot be read as a file: the system's reason, or that it is
// not a regular file; nothing when it opens for reading.
std::optional<std::string> UnreadableReason(std::string_view engine_path);

// Writes a file whole, so that it holds either its old bytes or `contents`
// whatever happens meanwhile (the process killed, the machine stopped, the
// disk full). Every file that holds a user's data is written this way.
// - The bytes go to a new file beside it, which is flushed to the disk and
//   renamed over the old one; then the folder is flushed, so that the rename
//   itself lasts.
// - The path resolves as every path does: an existing file is replaced under
//   its own spelling ("USERS\USER3.DAT" replaces users/user3.dat, never
//   lands beside it).
// - A symbolic link is written through: its target is replaced, the link stays.
// - The old file's permission bits are kept; a new file gets what the umask
//   leaves of 0666.
// - A file that this process may not write is refused, so that a read-only
//   file keeps its bytes.
// - Temporary files that writers killed before they finished left beside it
//   (named after it, ".tmp", the writer's process id) are removed first.
// False when the file was not written, with a reason for a user in `reason`
// when one is given; the old file is then as it was and no temporary file stays.
bool WriteFileAtomically(std::string_view engine_path, std::span<const uint8_t> contents,
                         std::string* reason = nullptr);
// The same for a file that must exist already: an absent file is not made
// (false, "no such file"), so that a file deleted meanwhile stays deleted.
bool ReplaceFileAtomically(std::string_view engine_path, std::span<const uint8_t> contents,
                           std::string* reason = nullptr);

std::optional<FileStatus> GetFileStatus(std::string_view engine_path);

bool FileExists(std::string_view engine_path);
// True when anything at all has the name: a file, a folder, a device, a link
// (also one whose target is missing).
bool PathExists(std::string_view engine_path);
// True when the path names a regular file that lies inside the folder once
// links are followed.
bool IsRegularFileInside(std::string_view engine_folder, std::string_view engine_path);
bool DirectoryExists(std::string_view engine_path);
bool RemoveFile(std::string_view engine_path);
// Renames a file, replacing one that has the new name.
bool RenameFile(std::string_view from_engine_path, std::string_view to_engine_path);
bool MakeDirectory(std::string_view engine_path);
// Names (Mac Roman) of the entries of a folder, without "." and "..".
std::vector<std::string> ListDirectory(std::string_view engine_path);
// The current folder as a native path ending in "/".
std::string CurrentDirectory();
// The block size of the file system that holds the path (or its nearest existing
// folder): the unit in which data files are best read. 512 when it cannot be told.
uint32_t FileSystemBlockSize(std::string_view engine_path);
// The per-user folder for local copies of data files, made when missing:
// $XDG_CACHE_HOME/tamsel/, or ~/.cache/tamsel/ without it. An engine path ending
// in "/"; empty when no such folder can be made.
std::string LocalCacheFolder();

}  // namespace host
