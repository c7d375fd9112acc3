#pragma once
// The one way the program reaches files. Paths are the engine's own (Mac Roman,
// "\" or "/" between components, optionally a drive letter); they are mapped to
// native paths here: drive letters through a table, and every existing component
// found without regard to case, so that data written for a case-blind file
// system is found as it is named. A new last component is created as written.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Maps a drive letter ("D") to a native folder; an empty folder removes the mapping.
void MapDrive(char letter, std::string native_folder);
void ClearDriveMap();

// The native path for an engine path, or an empty text when it names an unmapped drive.
std::string NativePath(std::string_view engine_path);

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
  int64_t Write(const void* buffer, size_t size);
  bool Seek(int64_t offset);
  int64_t Tell() const;
  int64_t Size() const;
  // Forces written data to the disk.
  bool Flush();

 private:
  int fd_ = -1;
};

bool ReadWholeFile(std::string_view engine_path, std::vector<uint8_t>& contents);
// Writes the file whole: to a temporary file beside it, flushed, then renamed over
// the old one, so that a failure at any point leaves the old file as it was.
bool WriteFileAtomically(std::string_view engine_path, std::span<const uint8_t> contents);

bool FileExists(std::string_view engine_path);
bool DirectoryExists(std::string_view engine_path);
bool RemoveFile(std::string_view engine_path);
bool MakeDirectory(std::string_view engine_path);
// Names (Mac Roman) of the entries of a folder, without "." and "..".
std::vector<std::string> ListDirectory(std::string_view engine_path);
// The current folder as a native path ending in "/".
std::string CurrentDirectory();

}  // namespace host
