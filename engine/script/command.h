#pragma once
// Commands and the argument list. A statement whose first word names a
// registered command calls native code; so do the members of script objects.
// Native code takes its arguments as texts, one after another, from the
// shared argument list, and answers through RESULT.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/functor.h"

struct ZQScriptCommandEntry {
  std::string name;
  bool has_name = false;
  // Shared so that a running command survives being registered again meanwhile.
  std::shared_ptr<ZQFunctor> handler;
};

// Replaces an entry of exactly this name; keeps a clone of the functor. A null
// functor gives an entry without handler, a null name one without name or handler.
void RegisterScriptCommand(const char* name, const ZQFunctor* functor);
// The same for a plain function, which gets 0 as its argument.
void RegisterScriptFunction(const char* name, ZQFunctionBinder::Function function);
// The first entry of exactly this name (case-sensitive), or null.
ZQScriptCommandEntry* FindScriptCommand(std::string_view name);
// Frees every command (tests; the registry frees what is left at program exit).
void ReleaseScriptCommands();

void ClearScriptArgs();
// Appends a copy of the text; the cursor does not move.
void PushScriptArg(std::string_view text);
void RewindScriptArgs();
// The argument at the cursor, advancing it; an empty text when none is left.
// Valid until the list is cleared.
const char* NextScriptArg();
// How many texts are left after the cursor.
size_t ScriptArgsLeft();

// Set RESULT (index 2 of the variable table); nothing while the table is not initialised.
void SetResultText(std::string_view text);
void SetResultNumber(int32_t number);
