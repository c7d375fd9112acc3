#pragma once
// What the factories of the leaf action types (leaf_actions.h) share in
// reading a type's arguments as an argument struct (script_args.h).
#include <cstdint>

#include "engine/script/object.h"

namespace action_args {

// How many of the arguments count: up to the last one given (not empty),
// which decides the form; those before it read as numbers even when empty (0).
template <class... Values>
int GivenUpTo(const Values&... values) {
  int given = 0, position = 0;
  ((++position, given = values.has_value() ? position : given), ...);
  return given;
}

// The object as the kind a type needs; null when it is not one.
template <class Kind>
Kind* ObjectOf(ZQScriptObject* object) {
  return dynamic_cast<Kind*>(object);
}

inline int16_t ResourceId(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace action_args
