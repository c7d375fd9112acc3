#pragma once
// A readable listing of a loaded program: its items with their word lists or
// jump targets, then the records of the variable table. Used by mpstool and
// by tests that compare programs.
#include <string>

#include "engine/script/program.h"

const char* ScriptOperationName(int32_t code);
std::string DumpScriptProgram(const ZQScriptProgram& program);
