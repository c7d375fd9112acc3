#pragma once
// Compiling scripts held in memory, and a compact picture of a program's items.
#include <map>
#include <string>
#include <vector>

#include "engine/script/compiler.h"
#include "engine/script/program.h"
#include "tests/support/temp_folder.h"

// Script texts are written with "\n" for readability and given to the
// compiler with carriage returns.
std::string WithCarriageReturns(const std::string& text);

struct CompiledScript {
  ZQScriptCompilation result;
  ZQScriptProgram program;
};

// Compiles `text` (lines as written, "\n" turned into carriage returns) with
// `includes` as the other files.
CompiledScript CompileText(const std::string& text, const std::map<std::string, std::string>& includes = {});

// The items as "name(words)" or "name->target", separated by spaces.
std::string ItemShape(const ZQScriptProgram& program);

// A fresh folder made the current folder while the object lives, so that
// scripts are found by their bare names.
class ScriptFolderScope {
 public:
  ScriptFolderScope();
  ScriptFolderScope(const ScriptFolderScope&) = delete;
  ScriptFolderScope& operator=(const ScriptFolderScope&) = delete;

  const std::string& Path() const { return folder_.Path(); }
  // Writes a file as it is given.
  void Write(const std::string& name, const std::string& contents) const { folder_.Write(name, contents); }
  // Writes a script, turning "\n" into carriage returns.
  void WriteScript(const std::string& name, const std::string& text) const { Write(name, WithCarriageReturns(text)); }
  std::string Read(const std::string& name) const { return folder_.Read(name); }

 private:
  TempFolder folder_;
  CurrentFolderScope current_;
};
