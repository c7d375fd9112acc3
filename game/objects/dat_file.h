#pragma once
// RDatFile, the script class "RDatFile": a variable file (variable_file.h)
// for scripts, read whole when the object is made; when it is destroyed the
// variables it changed are written back, atomically. A file that cannot be
// opened or read shows "Unable to open data file" and ends the game with
// status 1; the object then holds free records in memory and never writes.
//
//   prog=RDatFile 300 Users\user3.dat
//   set prog var pontos 120
//   get prog var pontos p
//   play prog dump                 ; Users\USER3.TXT
//   prog=                          ; the file is written
#include <cstdint>
#include <string_view>

#include "engine/script/object.h"
#include "game/objects/variable_file.h"

class RDatFile : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RDatFile";

  // Opens the file (see VariableFile::Open), or reports it unopenable.
  RDatFile(int32_t capacity, std::string_view path);

  ZQScriptObject* Clone() override { return nullptr; }
  // The properties "var", "hexVar", "subVar", "arrayVar", "newVar",
  // "varTime", "deltaTime" and the methods "dump", "incSubVar", "decSubVar",
  // "createArray"; each takes the variable's name (and a position or an
  // index) as its first arguments.
  void RegisterMembers() override;

  VariableFile& File() { return file_; }
  // False when the file could not be opened: nothing is written then.
  bool IsOpen() const { return file_.HasFile(); }
  // Writes the listing; a listing that cannot be written is fatal as in the game.
  void Dump();

 protected:
  // Writes the changed variables; a write that fails keeps the old file and
  // says so (ReportUnsavedFile).
  void OnDestroy() override;

 private:
  VariableFile file_;
};

// `name=RDatFile capacity path`.
void RegisterDatFileClass();
void UnregisterDatFileClass();
