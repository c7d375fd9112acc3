#pragma once
// The script compiler: turns the text form of a script into a program whose
// words are records of the variable table.
//
// Lines end with a carriage return; every other control character, the space
// and the characters 127 to 255 separate words (the latter only outside
// quotes). "[" and "]" at the start of a statement open and close blocks
// (elsewhere they are words); ";" starts a comment. A first
// word that ends in "=" makes an assignment; a keyword followed by a space or
// the end of the line a keyword statement; anything else is a command call.
// `if`, `for`, `procedure` and `else` take the statement that follows as
// their body.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/script/program.h"

struct ZQScriptDiagnostic {
  std::string file;
  int line = 0;  // counted by carriage returns, from 1
  std::string message;
  bool is_error = true;
};

// What reading a script or an include gave.
enum class ZQScriptReadStatus {
  kText,      // a text, in `contents`
  kCompiled,  // a compiled form, in `contents`
  kFatal,     // not found or too long: `alert` says which; the program ends
};

struct ZQScriptRead {
  ZQScriptReadStatus status = ZQScriptReadStatus::kFatal;
  std::vector<uint8_t> contents;
  std::string alert;
};

using ZQScriptReader = std::function<ZQScriptRead(const std::string& name)>;

struct ZQScriptCompilation {
  enum Outcome { kCompiled, kError, kFatal };
  Outcome outcome = kError;
  // Alert texts, in order, for the user ("Unquote ...", "FILE:12: what is wrong: <source>").
  std::vector<std::string> alerts;
  // Errors and the traps a script writer falls into, for lint.
  std::vector<ZQScriptDiagnostic> diagnostics;
};

// Compiles `text` (the contents of `file_name`) into `program`, adding its
// words to the initialised variable table; includes are read with `reader`.
ZQScriptCompilation CompileScript(const std::string& file_name, const std::vector<uint8_t>& text,
                                  const ZQScriptReader& reader, ZQScriptProgram& program);
