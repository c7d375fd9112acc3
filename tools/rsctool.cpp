// rsctool: makes and inspects the game's resource files (".rsc"). `list` and
// `extract` read through the game's own resource-file reader, so they show
// what the game sees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "engine/platform/ne_reader.h"
#include "host/text_encoding.h"
#include "tools/rsc/ne_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: rsctool build [--name-table] [--shift N] MANIFEST OUT.rsc\n"
    "       rsctool list FILE.rsc\n"
    "       rsctool extract FILE.rsc TYPE ID OUT\n"
    "       rsctool --help | --version\n"
    "\n"
    "build    writes a resource file from a manifest of lines \"TYPE ID FILE\"\n"
    "         (ID from 1 to 32767, FILE relative to the manifest, '#' starts a\n"
    "         comment line); --name-table numbers every type and names them in a\n"
    "         name table; --shift N (0 to 16) sets the alignment shift, else the\n"
    "         smallest that fits is chosen\n"
    "list     prints \"TYPE ID LENGTH\" for every resource, sorted by type and id\n"
    "extract  writes one resource's bytes, up to its alignment unit\n";

// Why the path cannot be read as a file (the system's reason, or that it is
// not a regular file), or nothing when it can.
std::string UnreadableReason(const std::string& path) {
  // Not blocking: a named pipe without a writer would hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // errno is turned into text at once, before another call can change it.
  if (fd < 0) return cli::ErrnoText(errno);
  struct stat info {};
  // The reason for a failed fstat is saved here because close may overwrite errno; closing first
  // would risk reporting the wrong cause.
  const int error = ::fstat(fd, &info) == 0 ? 0 : errno;
  ::close(fd);
  // Only when fstat succeeded does `info` hold the file's mode, so its error is dealt with before
  // the two mode tests.
  if (error != 0) return cli::ErrnoText(error);
  // A directory opens without error when read-only, so it has to be caught here; it gets the
  // system's own wording.
  if (S_ISDIR(info.st_mode)) return cli::ErrnoText(EISDIR);
  return S_ISREG(info.st_mode) ? std::string() : "not a regular file";
}

// The resource file's name for the game's reader; false after saying why it is not one.
bool CheckResourceFile(const cli::CommandLine& tool, const std::string& path, std::string& file) {
  // An open or fstat error wins over "not a resource file", since the reader is asked only when
  // the path is a readable regular file.
  std::string reason = UnreadableReason(path);
  // `file` is set even when the check fails; callers use it only after true. Messages keep the
  // UTF-8 `path`, while the reader gets the Mac Roman name.
  file = host::Utf8ToMacRoman(path);
  if (reason.empty() && !IsNEResourceFile(file)) reason = "not a resource file";
  if (reason.empty()) return true;
  tool.Failure(path, reason);
  return false;
}

// Turns a failed write into the command's exit status, with the reason reported against the output
// path.
int WriteOutput(const cli::CommandLine& tool, const std::string& path, std::span<const uint8_t> bytes) {
  std::string reason;
  if (!cli::WriteOutputFile(path, bytes, reason)) return tool.Failure(path, reason);
  return cli::kSuccess;
}

// Options may stand before, between or after the two paths; only the order of the paths matters,
// manifest first.
int Build(const cli::CommandLine& tool, const std::vector<std::string>& args) {
  rsc::NEWriterOptions options;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--name-table") {
      options.name_table = true;
    } else if (args[i] == "--shift" && i + 1 < args.size()) {
      // `++i` consumes the number as well, so it is not taken for a path on the next round.
      const std::optional<int64_t> shift = cli::ParseInteger(args[++i], 0, 16);
      if (!shift) return tool.UsageError("--shift takes a number from 0 to 16");
      options.shift = static_cast<unsigned>(*shift);
    } else if (args[i].starts_with("--")) {
      return tool.UsageError("unknown option " + args[i]);
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) return tool.UsageError("build takes MANIFEST and OUT.rsc");
  const std::string& out = paths[1];
  rsc::ManifestError error;
  // The size limit depends on the shift, so the manifest can be read only after all options are
  // parsed. Without --shift the limit is the largest at any shift.
  const auto manifest = rsc::ReadManifest(paths[0], rsc::LargestResource(options.shift), error);
  if (!manifest) return tool.Failure(error.what, error.reason);
  // This has to come before the write, which would otherwise replace the manifest or a resource's
  // file with the output.
  if (cli::IsOneOf(out, manifest->files)) return tool.Failure(out, "is one of the inputs");
  std::string reason;
  const auto file = rsc::WriteNEResourceFile(manifest->resources, options, reason);
  if (!file) return tool.Failure(out, reason);
  return WriteOutput(tool, out, *file);
}

int List(const cli::CommandLine& tool, const std::string& path) {
  std::string file;
  if (!CheckResourceFile(tool, path, file)) return cli::kFailure;
  std::vector<std::tuple<std::string, int16_t, int32_t>> lines;
  for (const std::string& type : ListNETypes(file)) {
    for (int16_t id : ListNEIds(file, type)) lines.emplace_back(type, id, FindNEResource(file, type, id).length);
  }
  // Tuples compare by type, then id, then length. Types are compared in the reader's bytes, before
  // conversion to UTF-8, and ids as numbers, so 2 comes before 10.
  std::sort(lines.begin(), lines.end());
  for (const auto& [type, id, length] : lines) {
    std::printf("%s %d %d\n", host::MacRomanToUtf8(type).c_str(), id, length);
  }
  // printf may only fill a buffer, so a full disk or closed pipe can first show up at this flush.
  return std::fflush(stdout) == 0 ? cli::kSuccess : tool.SystemFailure("standard output");
}

int Extract(const cli::CommandLine& tool, const std::string& path, const std::string& type, const std::string& id_text,
            const std::string& out) {
  // The ID is checked before the file is touched, so a bad one is a usage error even when the file
  // is missing. The range also makes the cast to int16_t below lossless.
  const std::optional<int64_t> id = cli::ParseInteger(id_text, 1, 0x7FFF);
  if (!id) return tool.UsageError("ID must be from 1 to 32767");
  std::string file;
  if (!CheckResourceFile(tool, path, file)) return cli::kFailure;
  if (cli::IsOneOf(out, {path})) return tool.Failure(out, "is the resource file it would be extracted from");
  ZQIStreamDLL16 stream(static_cast<int16_t>(*id), host::Utf8ToMacRoman(type), file);
  // A total size of 0 is taken as "not there", so an empty resource would get the same message.
  if (stream.TotalSize() == 0) return tool.Failure(path, "holds no " + type + " " + id_text);
  // One chunk must bring the whole resource; the write below takes TotalSize() bytes from Data(),
  // which a shorter read would not have filled.
  if (stream.ReadChunk() != stream.TotalSize()) return tool.Failure(path, "cannot read " + type + " " + id_text);
  return WriteOutput(tool, out, {stream.Data(), static_cast<size_t>(stream.TotalSize())});
}

}  // namespace

int main(int argc, char** argv) {
  const cli::CommandLine tool("rsctool", kUsage);
  const std::vector<std::string> args = cli::Arguments(argc, argv);
  // Standard options are answered before the empty check and the command lookup; a value here is
  // the exit status.
  if (std::optional<int> status = tool.AnswerStandardOption(args)) return *status;
  if (args.empty()) return tool.UsageError("no command given");
  const std::string& command = args[0];
  if (command == "build") return Build(tool, {args.begin() + 1, args.end()});
  if (command == "list") return args.size() == 2 ? List(tool, args[1]) : tool.UsageError("list takes one FILE.rsc");
  if (command == "extract") {
    // The count includes the command word itself: extract plus its four arguments.
    if (args.size() != 5) return tool.UsageError("extract takes FILE.rsc, TYPE, ID and OUT");
    return Extract(tool, args[1], args[2], args[3], args[4]);
  }
  return tool.UsageError("unknown command " + command);
}
