/*
 * Connects the script class "RDatFile" to a VariableFile that each object holds by value. The
 * constructor goes through OpenOrReport, so file_ is set even when the open fails, and IsOpen
 * tells the two cases apart. The registered lambdas read script arguments through the small
 * structs with a Visit method and pass them on to file_. OnDestroy hands the changes over for
 * saving, while Dump can be asked for at any time before.
 */
#include "game/objects/dat_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "host/text_encoding.h"

namespace {

ZQScriptClassRecord dat_file_class;

// On failure the reason goes to stderr, with the path converted from MacRoman, and the game is
// told; the caller still gets a VariableFile of the same capacity with an empty path.
VariableFile OpenOrReport(int32_t capacity, std::string_view path) {
  std::string reason;
  // `*file` is an lvalue, so std::move is needed to move the file out rather than copy it.
  if (std::optional<VariableFile> file = VariableFile::Open(capacity, path, reason)) return std::move(*file);
  std::fprintf(stderr, "Tamsel: %s: %s\n", host::MacRomanToUtf8(VariableFile::FilePath(path)).c_str(), reason.c_str());
  ReportUnopenableDataFile();
  return VariableFile(capacity, {});
}

// strnlen stops at the first zero byte or at the end of the value, so a value without a zero byte
// is read whole. The view borrows the bytes of `value`: copy it before the value goes away.
std::string_view Text(const VariableFile::RawValue& value) {
  const auto* text = reinterpret_cast<const char*>(value.data());
  return std::string_view(text, strnlen(text, value.size()));
}

// Empty text gives 0. The cast keeps characters above 127 as 128 to 255 rather than negative
// numbers.
uint8_t FirstCharacter(const std::string& text) { return text.empty() ? 0 : static_cast<uint8_t>(text.front()); }

struct NameArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

// The visit calls stand in the order a script gives the arguments: in `set prog var pontos 120`
// the name is "pontos" and the value "120".
struct NameValueArgs {
  std::string name;
  std::string value;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("value", value);
  }
};

// A position in a value, or an index in an array.
struct NamePositionArgs {
  std::string name;
  int32_t position = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("position", position);
  }
};

struct NamePositionValueArgs {
  std::string name;
  int32_t position = 0;
  std::string value;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("position", position);
    visit("value", value);
  }
};

struct ArrayArgs {
  std::string name;
  int32_t count = 0;
  std::string fill;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("count", count);
    visit("fill", fill);
  }
};

struct FactoryArgs {
  int32_t capacity = 0;
  std::string path;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("capacity", capacity);
    visit("path", path);
  }
};

}  // namespace

RDatFile::RDatFile(int32_t capacity, std::string_view path) : file_(OpenOrReport(capacity, path)) {}

void RDatFile::OnDestroy() {
  if (!IsOpen()) return;
  file_.SaveOrReport();
}

void RDatFile::Dump() {
  if (!IsOpen()) return;
  std::string reason;
  if (file_.Dump(reason)) return;
  std::fprintf(stderr, "Tamsel: %s: %s\n", host::MacRomanToUtf8(file_.DumpPath()).c_str(), reason.c_str());
  ReportUnwritableDumpFile();
}

// Writers receive their arguments already read, while readers fetch theirs with ReadScriptArgs
// when they run. "newVar" reads as empty text; writes to "varTime" and "deltaTime" are accepted
// and ignored.
void RDatFile::RegisterMembers() {
  ZQScriptMembers<RDatFile> members(*this);
  members
      .Property(
          "var", [](RDatFile& dat, const NameValueArgs& args) { dat.file_.SetText(args.name, args.value); },
          [](RDatFile& dat) { return dat.file_.GetText(ReadScriptArgs<NameArgs>().name); })
      .Property(
          "hexVar",
          [](RDatFile& dat, const NameValueArgs& args) {
            // Pointer and length are passed together, so zero bytes inside the text count as data.
            dat.file_.SetRaw(args.name,
                             std::span(reinterpret_cast<const uint8_t*>(args.value.data()), args.value.size()));
          },
          [](RDatFile& dat) { return std::string(Text(dat.file_.GetRaw(ReadScriptArgs<NameArgs>().name))); })
      .Property(
          "subVar",
          [](RDatFile& dat, const NamePositionValueArgs& args) {
            // Only the first character of the value is used: "abc" writes 'a', and empty text
            // writes a zero byte.
            dat.file_.SetCharAt(args.name, args.position, FirstCharacter(args.value));
          },
          [](RDatFile& dat) {
            const auto args = ReadScriptArgs<NamePositionArgs>();
            return dat.file_.CharAt(args.name, args.position);
          })
      .Property(
          "arrayVar",
          [](RDatFile& dat, const NamePositionValueArgs& args) {
            dat.file_.SetArrayChar(args.name, args.position, FirstCharacter(args.value));
          },
          [](RDatFile& dat) {
            const auto args = ReadScriptArgs<NamePositionArgs>();
            return dat.file_.ArrayCharAt(args.name, args.position);
          })
      .Property(
          "newVar", [](RDatFile& dat, const NameValueArgs& args) { dat.file_.AddVariable(args.name, args.value); },
          [](RDatFile&) { return ""; })
      .Property(
          "varTime", [](RDatFile&, const char*) {},
          [](RDatFile& dat) { return dat.file_.ChangeDate(ReadScriptArgs<NameArgs>().name); })
      .Property(
          "deltaTime", [](RDatFile&, const char*) {},
          [](RDatFile& dat) { return dat.file_.SecondsSinceChange(ReadScriptArgs<NameArgs>().name); })
      .Method("dump", [](RDatFile& dat) { dat.Dump(); })
      .Method("incSubVar",
              [](RDatFile& dat, const NamePositionArgs& args) { dat.file_.StepCharAt(args.name, args.position, 1); })
      .Method("decSubVar",
              [](RDatFile& dat, const NamePositionArgs& args) { dat.file_.StepCharAt(args.name, args.position, -1); })
      .Method("createArray", [](RDatFile& dat, const ArrayArgs& args) {
        // The fill is cut to one character too; an empty fill passes 0.
        dat.file_.CreateArray(args.name, args.count, FirstCharacter(args.fill));
      });
}

void RegisterDatFileClass() {
  RegisterScriptClass(&dat_file_class, RDatFile::kClassName, []() -> ZQScriptObject* {
    const auto args = ReadScriptArgs<FactoryArgs>();
    return new RDatFile(args.capacity, args.path);
  });
}

// Takes the address of the same record that registration used.
void UnregisterDatFileClass() { UnregisterScriptClass(&dat_file_class); }
