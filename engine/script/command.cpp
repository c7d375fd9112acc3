/*
 * Holds the registry of named native commands and the one argument list through which they are
 * passed texts. Texts pushed after a clear are drawn one by one with NextScriptArg, and a handler
 * answers through the result variable. Both stores are function-local statics built on first use,
 * so commands can be registered during the static initialisation of other files. The argument list
 * is shared, so clearing it for another call discards what the running one has not read.
 */
#include "engine/script/command.h"

#include <algorithm>
#include <deque>

#include "engine/platform/list.h"
#include "engine/script/variable.h"

namespace {

// The registry, whose entries go with it at program exit.
struct CommandRegistry {
  ZQList<ZQScriptCommandEntry> entries;
  ~CommandRegistry() { entries.RemoveAll(true); }
};

ZQList<ZQScriptCommandEntry>& Commands() {
  static CommandRegistry registry;
  return registry.entries;
}

// A deque keeps the texts in place as arguments are appended, so a text that
// NextScriptArg returned stays valid until the list is cleared.
struct ArgumentList {
  std::deque<std::string> texts;
  size_t cursor = 0;
};

ArgumentList& Arguments() {
  static ArgumentList arguments;
  return arguments;
}

}  // namespace

void RegisterScriptCommand(const char* name, const ZQFunctor* functor) {
  auto& commands = Commands();
  if (name) {
    if (ZQScriptCommandEntry* old = FindScriptCommand(name)) {
      commands.Remove(old);
      delete old;
    }
  }
  // An entry without a name is appended too, but its has_name stays false and FindScriptCommand
  // passes it over.
  auto* entry = new ZQScriptCommandEntry;
  if (name) {
    entry->name = name;
    entry->has_name = true;
    if (functor) entry->handler.reset(functor->Clone());
  }
  commands.Append(entry);
}

void RegisterScriptFunction(const char* name, ZQFunctionBinder::Function function) {
  const ZQFunctionBinder binder(function, 0);
  RegisterScriptCommand(name, &binder);
}

ZQScriptCommandEntry* FindScriptCommand(std::string_view name) {
  return Commands().FindFirst([&](ZQScriptCommandEntry* entry) { return entry->has_name && entry->name == name; });
}

void ReleaseScriptCommands() { Commands().RemoveAll(true); }

void ClearScriptArgs() {
  Arguments().texts.clear();
  Arguments().cursor = 0;
}

void PushScriptArg(std::string_view text) { Arguments().texts.emplace_back(text); }

void RewindScriptArgs() { Arguments().cursor = 0; }

const char* NextScriptArg() {
  ArgumentList& arguments = Arguments();
  // The cursor stays put at the end, so further calls keep returning an empty text; ScriptArgsLeft
  // tells a missing argument from one that is empty.
  if (arguments.cursor >= arguments.texts.size()) return "";
  return arguments.texts[arguments.cursor++].c_str();
}

size_t ScriptArgsLeft() {
  const ArgumentList& arguments = Arguments();
  return arguments.texts.size() - std::min(arguments.cursor, arguments.texts.size());
}

void SetResultText(std::string_view text) {
  if (ZQScriptVariable* result = ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)) result->SetText(text);
}

void SetResultNumber(int32_t number) {
  if (ZQScriptVariable* result = ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)) {
    result->SetInteger(number);
  }
}
