/*
 * Matches an object's script class name against a list, ignoring case; a null object or class name
 * matches nothing.
 */
#include "game/objects/script_values.h"

#include "engine/platform/names.h"
#include "engine/script/object.h"

bool HasScriptClass(const ZQScriptObject* object, std::initializer_list<std::string_view> names) {
  const char* name = object ? object->ClassName() : nullptr;
  if (!name) return false;
  for (std::string_view wanted : names) {
    if (SameNameIgnoringCase(name, wanted)) return true;
  }
  return false;
}
