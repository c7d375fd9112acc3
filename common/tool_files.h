#pragma once
// Files as the tools read and write them: native paths, inputs read whole
// with every read checked and their size bounded, outputs written whole to a
// temporary file beside them and renamed into place, so that a failed run
// leaves what was there before.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// A regular file's bytes, or nothing with the reason in `reason` (a missing
// or unreadable file, a folder or a device, a file larger than `largest` bytes,
// or one larger than the memory that can be had).
std::optional<std::vector<uint8_t>> ReadInputFile(const std::string& path, uint64_t largest, std::string& reason);

// True when `path` names something that is neither a regular file nor a
// folder: a device or a named pipe, whose reading may wait for ever.
bool IsSpecialFile(const std::string& path);

// Writes `bytes` as the file `path` (with the mode a new file gets): to a
// temporary file in the same folder, flushed to the disk, then renamed over
// `path`. False with the reason when any step fails; `path` is then untouched.
// A symbolic link is followed: its target is written so, the link stays. A
// character device or a named pipe (/dev/null, a pipe with a reader, also
// through a link such as /dev/stdout) is written into as it is; a pipe without a reader, a folder and anything else
// that is not a regular file are refused.
bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason);

// True when `output` names an existing file that is also one of `inputs`
// (the same file by device and inode, whatever the names).
bool IsOneOf(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace cli
