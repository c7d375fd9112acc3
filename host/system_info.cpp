/*
 * Asks the system about memory, disk space and write access, turning a failure on the way into an
 * empty result or false. The memory text is read whole and then parsed apart from the file. The
 * two path queries convert the engine path first and give up when the result is empty.
 */
#include "host/system_info.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "host/files.h"

namespace host {

std::optional<uint64_t> ParseAvailableMemory(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = meminfo.find(kKey);
  // Only the first match is tried, and it must start a line.
  if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n')) return std::nullopt;
  at += kKey.size();
  while (at < meminfo.size() && meminfo[at] == ' ') ++at;
  uint64_t kilobytes = 0;
  const char* begin = meminfo.data() + at;
  const char* end = meminfo.data() + meminfo.size();
  auto [next, error] = std::from_chars(begin, end, kilobytes);
  // The file counts in units of 1024 bytes; the limit keeps the product below from wrapping
  // around.
  if (error != std::errc() || next == begin || kilobytes > UINT64_MAX / 1024) return std::nullopt;
  return kilobytes * 1024;
}

std::optional<uint64_t> AvailableMemoryBytes() {
  // The kernel's files report no size: read until the end.
  File file;
  if (!file.Open("/proc/meminfo", OpenMode::kRead)) return std::nullopt;
  std::string contents;
  char chunk[4096];
  int64_t got = 0;
  while ((got = file.Read(chunk, sizeof chunk)) > 0 && contents.size() < 65536)
    contents.append(chunk, static_cast<size_t>(got));
  return ParseAvailableMemory(contents);
}

std::optional<uint64_t> FreeDiskBytes(std::string_view engine_path) {
  const std::string native = FullNativePath(engine_path);
  struct statvfs info;
  if (native.empty() || ::statvfs(native.c_str(), &info) != 0) return std::nullopt;
  // Widened before multiplying; the free blocks are counted in units of f_frsize.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool CanWrite(std::string_view engine_path) {
  const std::string native = FullNativePath(engine_path);
  return !native.empty() && ::access(native.c_str(), W_OK) == 0;
}

}  // namespace host
