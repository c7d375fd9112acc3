// rsctool: makes and inspects the game's resource files (".rsc").
//   rsctool build [--name-table] [--shift N] MANIFEST OUT.rsc
//   rsctool list FILE.rsc
//   rsctool extract FILE.rsc TYPE ID OUT
// `list` and `extract` read through the game's own resource-file reader, so
// they show what the game sees.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/ne_reader.h"
#include "host/text_encoding.h"
#include "tools/rsc/ne_writer.h"
#include "tools/write_file.h"

namespace {

int Usage() {
  std::fputs(
      "usage: rsctool build [--name-table] [--shift N] MANIFEST OUT.rsc\n"
      "       rsctool list FILE.rsc\n"
      "       rsctool extract FILE.rsc TYPE ID OUT\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "rsctool: %s\n", message.c_str());
  return 1;
}

int Build(const std::vector<std::string>& args) {
  rsc::NEWriterOptions options;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--name-table") {
      options.name_table = true;
    } else if (args[i] == "--shift" && i + 1 < args.size()) {
      char* end = nullptr;
      const long shift = std::strtol(args[++i].c_str(), &end, 10);
      if (*end != '\0' || shift < 0 || shift > 16) return Fail("--shift takes a number from 0 to 16");
      options.shift = static_cast<unsigned>(shift);
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) return Usage();
  std::string error;
  const auto resources = rsc::ReadManifest(paths[0], error);
  if (!resources) return Fail(error);
  const auto file = rsc::WriteNEResourceFile(*resources, options, error);
  if (!file) return Fail(error);
  if (!WriteFileWhole(paths[1], *file)) return Fail("cannot write " + paths[1]);
  return 0;
}

int List(const std::string& path) {
  const std::string file = host::Utf8ToMacRoman(path);
  if (!IsNEResourceFile(file)) return Fail(path + " is not a resource file");
  std::vector<std::tuple<std::string, int16_t, int32_t>> lines;
  for (const std::string& type : ListNETypes(file)) {
    for (int16_t id : ListNEIds(file, type)) lines.emplace_back(type, id, FindNEResource(file, type, id).length);
  }
  std::sort(lines.begin(), lines.end());
  for (const auto& [type, id, length] : lines) {
    std::printf("%s %d %d\n", host::MacRomanToUtf8(type).c_str(), id, length);
  }
  return 0;
}

int Extract(const std::string& path, const std::string& type, const std::string& id_text, const std::string& out) {
  const std::string file = host::Utf8ToMacRoman(path);
  if (!IsNEResourceFile(file)) return Fail(path + " is not a resource file");
  char* end = nullptr;
  const long id = std::strtol(id_text.c_str(), &end, 10);
  if (id_text.empty() || *end != '\0' || id < 1 || id > 0x7FFF) return Fail("ID must be from 1 to 32767");
  ZQIStreamDLL16 stream(static_cast<int16_t>(id), host::Utf8ToMacRoman(type), file);
  if (stream.TotalSize() == 0) return Fail(path + " holds no " + type + " " + id_text);
  if (stream.ReadChunk() != stream.TotalSize()) return Fail("cannot read " + type + " " + id_text + " of " + path);
  if (!WriteFileWhole(out, std::span<const uint8_t>(stream.Data(), static_cast<size_t>(stream.TotalSize())))) {
    return Fail("cannot write " + out);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "build") return Build({args.begin() + 1, args.end()});
  if (command == "list" && args.size() == 2) return List(args[1]);
  if (command == "extract" && args.size() == 5) return Extract(args[1], args[2], args[3], args[4]);
  return Usage();
}
