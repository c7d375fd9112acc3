/*
 * Compiles scripts from memory and renders the resulting items as short text for comparison.
 * CompileText serves includes from a map in place of files, and ItemShape looks the words up in
 * the global variable table, which must still hold the symbols of that program.
 */
#include "tests/script/script_test_support.h"

#include "engine/script/compiled_form.h"
#include "engine/script/dump.h"
#include "engine/script/variable.h"

std::string WithCarriageReturns(const std::string& text) {
  std::string converted = text;
  for (char& c : converted) {
    if (c == '\n') c = '\r';
  }
  return converted;
}

CompiledScript CompileText(const std::string& text, const std::map<std::string, std::string>& includes) {
  auto reader = [&includes](const std::string& name) {
    ZQScriptRead read;
    auto found = includes.find(name);
    if (found == includes.end()) {
      // An unknown name keeps the default status and carries only the alert.
      read.alert = "can't find " + name;
      return read;
    }
    std::string contents = WithCarriageReturns(found->second);
    read.contents.assign(contents.begin(), contents.end());
    read.status = IsCompiledScript(read.contents) ? ZQScriptReadStatus::kCompiled : ZQScriptReadStatus::kText;
    return read;
  };
  CompiledScript compiled;
  std::string source = WithCarriageReturns(text);
  compiled.result =
      CompileScript("main.mps", std::vector<uint8_t>(source.begin(), source.end()), reader, compiled.program);
  return compiled;
}

std::string ItemShape(const ZQScriptProgram& program) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  std::string shape;
  for (const ZQScriptItem& item : program.items) {
    if (!shape.empty()) shape += ' ';
    shape += ScriptOperationName(item.code);
    switch (OperandKindOf(item.code)) {
      case ZQOperandKind::kTarget: shape += "->" + std::to_string(item.operand); break;
      case ZQOperandKind::kWordList: {
        shape += '(';
        // The operand is the index of the list's first symbol, and -1 ends the list. Symbols 4, 9,
        // -1 print two names.
        for (size_t s = static_cast<size_t>(item.operand); program.symbols[s] != -1; ++s) {
          if (shape.back() != '(') shape += ' ';
          shape += table.At(program.symbols[s])->Name();
        }
        shape += ')';
        break;
      }
      case ZQOperandKind::kNone: break;
    }
  }
  return shape;
}

// The folder must exist before it can become the current one; members are built in declaration
// order, folder_ first.
ScriptFolderScope::ScriptFolderScope() : current_(folder_.Path()) {}
