#include "engine/script/loader.h"

#include "engine/script/compiled_form.h"
#include "host/files.h"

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

// Reads the whole file. Kept behind this one function so that it can move to
// the engine's file streams without touching the rest.
bool ReadScriptFile(const std::string& name, std::vector<uint8_t>& contents) {
  return host::ReadWholeFile(name, contents) && !contents.empty();
}

}  // namespace

ZQScriptRead ReadScriptSource(const std::string& name, ZQScriptStreamFactory factory) {
  ZQScriptRead read;
  const bool allowed = name.size() <= kLongestScriptName && StaysInDataFolders(name);
  if (!allowed || !ReadScriptFile(name, read.contents)) {
    read.contents.clear();
    if (!factory) {
      read.alert = "can't find " + name;
      return read;
    }
    if (!allowed || !factory(name, read.contents) || read.contents.empty()) {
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
