/*
 * Keeps one replaceable function pointer and sends cursor lookups through it, narrowing the id to
 * 16 bits.
 */
#include "game/objects/object_cursors.h"

namespace {

ObjectCursorHook cursor_hook = nullptr;

}  // namespace

void SetObjectCursorHook(ObjectCursorHook hook) { cursor_hook = hook; }

bool HasObjectCursorHook() { return cursor_hook != nullptr; }

ZQCursor* ObjectCursorById(int32_t id) { return cursor_hook ? cursor_hook(static_cast<int16_t>(id)) : nullptr; }
