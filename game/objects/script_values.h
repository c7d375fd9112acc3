#pragma once
// Reading what scripts hand to the game objects' members.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class ZQScriptObject;

// The values a script wrote after a property's name, in order: the earlier
// ones from the argument list, then the last one, which the setter received.
std::vector<std::string> PropertyValues(const char* last);
std::vector<int32_t> PropertyIntegers(const char* last);

// Whether the object's script class is one of `names`, compared without regard to case.
bool HasScriptClass(const ZQScriptObject* object, std::initializer_list<std::string_view> names);

// The object held by the script variable that the next argument names; null
// for an empty argument or a name that holds no object.
ZQScriptObject* NamedObject();
