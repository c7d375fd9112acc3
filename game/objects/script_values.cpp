#include "game/objects/script_values.h"

#include "engine/platform/names.h"
#include "engine/script/command.h"
#include "engine/script/numbers.h"
#include "engine/script/object.h"
#include "engine/script/variable.h"

std::vector<std::string> PropertyValues(const char* last) {
  std::vector<std::string> values;
  for (const char* value = NextScriptArg(); *value; value = NextScriptArg()) values.emplace_back(value);
  values.emplace_back(last ? last : "");
  return values;
}

std::vector<int32_t> PropertyIntegers(const char* last) {
  std::vector<int32_t> numbers;
  for (const std::string& value : PropertyValues(last)) numbers.push_back(script_numbers::ReadInteger(value));
  return numbers;
}

bool HasScriptClass(const ZQScriptObject* object, std::initializer_list<std::string_view> names) {
  const char* name = object ? object->ClassName() : nullptr;
  if (!name) return false;
  for (std::string_view wanted : names) {
    if (SameNameIgnoringCase(name, wanted)) return true;
  }
  return false;
}

ZQScriptObject* NamedObject() {
  const char* name = NextScriptArg();
  return *name ? ZQScriptVariableTable::Get().FindObject(name, false) : nullptr;
}
