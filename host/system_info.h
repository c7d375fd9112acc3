#pragma once
// What the start-up checks ask of the system: free memory, free disk space
// and whether this process may write a file or folder. Each answer is empty
// when the system cannot tell.
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// Memory available to new programs (MemAvailable of /proc/meminfo), in bytes.
std::optional<uint64_t> AvailableMemoryBytes();
// Reads the MemAvailable line of a /proc/meminfo text.
std::optional<uint64_t> ParseAvailableMemory(std::string_view meminfo);
// Bytes an unprivileged user may still write on the file system that holds the path.
std::optional<uint64_t> FreeDiskBytes(std::string_view engine_path);
// Whether this process may write the existing file or folder.
bool CanWrite(std::string_view engine_path);

}  // namespace host
