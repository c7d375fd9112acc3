#pragma once
// Argument structs that several game objects' members share, and reading
// what scripts hand to those members.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/script/script_args.h"

class ZQScriptObject;

// The object held by the script variable of that name; null for an empty
// name or a name that holds no object.
struct NamedObjectArgs {
  ZQScriptObject* object = nullptr;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
  }
};

// The "cursor" property of animations and characters: the hover cursor's id,
// then the grab cursor's when a second value is written (0: unchanged).
struct CursorIdsArgs {
  int32_t hover_id = 0;
  int32_t grab_id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("hoverId", hover_id);
    visit("grabId", grab_id);
  }
};

// Whether the object's script class is one of `names`, compared without regard to case.
bool HasScriptClass(const ZQScriptObject* object, std::initializer_list<std::string_view> names);
