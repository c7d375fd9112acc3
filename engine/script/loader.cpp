#include "engine/script/loader.h"

#include "engine/platform/stream.h"
#include "engine/script/compiled_form.h"

namespace {

// Scripts name scripts in the data folders: a name that is absolute, has a
// drive or climbs out with ".." is refused.
bool StaysInDataFolders(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// No script comes near this size; a larger file is refused before it is read.
constexpr int32_t kLargestScriptFile = 16 * 1024 * 1024;

// The whole payload of a stream; false when it is empty, unreadable or too large.
bool ReadWholeStream(ZQIStream& stream, std::vector<uint8_t>& contents) {
  if (stream.TotalSize() <= 0 || stream.TotalSize() > kLargestScriptFile) return false;
  stream.SetBuffer(ZQIStream::kWholeData, nullptr);
  const int32_t size = stream.ReadChunk();
  if (size <= 0 || !stream.Data()) return false;
  contents.assign(stream.Data(), stream.Data() + size);
  return true;
}

}  // namespace

ZQScriptRead ReadScriptSource(const std::string& name, ZQScriptStreamFactory factory) {
  ZQScriptRead read;
  const bool allowed = name.size() <= kLongestScriptName && StaysInDataFolders(name);
  bool found = false;
  if (allowed) {
    ZQIStreamFile file(name);
    found = ReadWholeStream(file, read.contents);
  }
  if (!found) {
    read.contents.clear();
    if (!factory) {
      read.alert = "can't find " + name;
      return read;
    }
    std::unique_ptr<ZQIStream> stream = allowed ? factory(name) : nullptr;
    if (!stream || !ReadWholeStream(*stream, read.contents)) {
      read.contents.clear();
      read.alert = name + " not found";
      return read;
    }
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

ZQScriptCompilation LoadScriptProgram(const std::string& name, ZQScriptStreamFactory factory, ZQScriptProgram& program) {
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
