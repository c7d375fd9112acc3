#include "engine/script/loader.h"

#include <optional>

#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "engine/script/compiled_form.h"
#include "host/files.h"

namespace {

// No script comes near this size; a larger file is refused before it is read.
constexpr int64_t kLargestScriptFile = 16 * 1024 * 1024;

// What kept a script from being read.
enum class ReadProblem { kNone, kMissing, kTooLarge, kUnreadable };

std::string Describe(const std::string& name, ReadProblem problem, const std::string& reason) {
  switch (problem) {
    case ReadProblem::kTooLarge: return name + " is too large";
    case ReadProblem::kUnreadable: return name + " cannot be read" + (reason.empty() ? "" : " (" + reason + ")");
    default: return name + " not found";
  }
}

// The whole payload of a stream (nothing for an empty one).
ReadProblem ReadWholeStream(ZQIStream& stream, std::vector<uint8_t>& contents) {
  if (stream.TotalSize() > kLargestScriptFile) return ReadProblem::kTooLarge;
  if (stream.TotalSize() == 0) return ReadProblem::kNone;
  if (stream.TotalSize() < 0) return ReadProblem::kUnreadable;
  stream.SetBuffer(ZQIStream::kWholeData, nullptr);
  const int32_t size = stream.ReadChunk();
  if (size <= 0 || !stream.Data()) return ReadProblem::kUnreadable;
  contents.assign(stream.Data(), stream.Data() + size);
  return ReadProblem::kNone;
}

// Why the file at `path` gave nothing: it is not there, too large, or does
// not read (`reason` gets the system's word).
ReadProblem ProblemOf(const std::string& path, std::string& reason) {
  if (!host::PathExists(path)) return ReadProblem::kMissing;
  const std::optional<host::FileStatus> status = host::GetFileStatus(path);
  if (status && status->size > kLargestScriptFile) return ReadProblem::kTooLarge;
  reason = host::UnreadableReason(path).value_or("");
  return ReadProblem::kUnreadable;
}

// The script file of that name in the current folder, read whole.
ReadProblem ReadCurrentFolderFile(const std::string& name, std::vector<uint8_t>& contents, std::string& reason) {
  const std::optional<host::FileStatus> status = host::FileExists(name) ? host::GetFileStatus(name) : std::nullopt;
  if (status && status->size <= kLargestScriptFile && host::ReadWholeFile(name, contents)) return ReadProblem::kNone;
  return ProblemOf(name, reason);
}

// The script file of that name along the search path, read whole through a
// file stream (so that the file cache applies).
ReadProblem ReadSearchPathFile(const std::string& name, std::vector<uint8_t>& contents, std::string& reason) {
  // Not opened: no such file, one too large for a stream, or one that does not open.
  if (!GetFileInfo(name).found) return ProblemOf(ResolvePath(name), reason);
  ZQIStreamFile file(name);
  return ReadWholeStream(file, contents);
}

// The current folder first, then the search path.
ReadProblem ReadScriptFile(const std::string& name, std::vector<uint8_t>& contents, std::string& reason) {
  const ReadProblem problem = ReadCurrentFolderFile(name, contents, reason);
  return problem == ReadProblem::kMissing ? ReadSearchPathFile(name, contents, reason) : problem;
}

}  // namespace

ZQScriptRead ReadScriptSource(const std::string& name, ZQScriptStreamFactory factory) {
  ZQScriptRead read;
  const bool allowed = name.size() <= kLongestScriptName && StaysInsideFolder(name);
  std::string reason;
  ReadProblem problem = allowed ? ReadScriptFile(name, read.contents, reason) : ReadProblem::kMissing;
  // Only a script that is not there at all is asked of the factory.
  if (problem == ReadProblem::kMissing) {
    if (!factory) {
      read.alert = "can't find " + name;
      return read;
    }
    std::unique_ptr<ZQIStream> stream = allowed ? factory(name) : nullptr;
    problem = stream ? ReadWholeStream(*stream, read.contents) : ReadProblem::kMissing;
  }
  if (problem != ReadProblem::kNone) {
    read.contents.clear();
    read.alert = Describe(name, problem, reason);
    return read;
  }
  if (IsCompiledScript(read.contents)) {
    read.status = ZQScriptReadStatus::kCompiled;
    return read;
  }
  if (read.contents.size() > kLongestScriptText) {
    read.alert = "Script too long";
    read.contents.clear();
    return read;
  }
  read.status = ZQScriptReadStatus::kText;
  return read;
}

ZQScriptCompilation LoadScriptProgram(const std::string& name, ZQScriptStreamFactory factory,
                                      ZQScriptProgram& program) {
  program = {};
  ZQScriptRead read = ReadScriptSource(name, factory);
  if (read.status == ZQScriptReadStatus::kFatal) {
    ZQScriptCompilation fatal;
    fatal.outcome = ZQScriptCompilation::kFatal;
    fatal.alerts.push_back(read.alert);
    fatal.diagnostics.push_back({name, 0, read.alert, true});
    return fatal;
  }
  if (read.status == ZQScriptReadStatus::kCompiled) {
    ZQScriptCompilation loaded;
    std::string error;
    if (ReadCompiledScript(read.contents, program, error)) {
      loaded.outcome = ZQScriptCompilation::kCompiled;
    } else {
      loaded.outcome = ZQScriptCompilation::kError;
      loaded.alerts.push_back(name + ": damaged compiled script (" + error + ")");
      loaded.diagnostics.push_back({name, 0, "damaged compiled script: " + error, true});
    }
    return loaded;
  }
  auto reader = [factory](const std::string& include) { return ReadScriptSource(include, factory); };
  return CompileScript(name, read.contents, reader, program);
}
