#pragma once
// Opaque 32-bit handles for script objects. Trinkets carry two free 32-bit
// fields (the id and the tag) that groups fill with a reference to a script
// object; a pointer does not fit there, so they hold a handle instead. A
// handle is never 0, stays the same for one object while it lives, and leads
// to nothing once the object is destroyed.
#include <cstdint>

class ZQScriptObject;

// The object's handle, made on first demand; 0 for null or a destroyed object.
int32_t ObjectHandle(ZQScriptObject* object);
// The living object of a handle; null for 0, an unknown handle or a destroyed object.
ZQScriptObject* ObjectFromHandle(int32_t handle);
// Forgets every handle given; the next one is 1 again, as at the program's start.
void ResetObjectHandles();
