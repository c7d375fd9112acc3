#pragma once
// The cursor-by-id function behind the cursor members of the game objects
// (RAnimation, RMultiTrinket, RCharacter, RHotSpot); the game sets it once
// it can load cursors. Without it those members leave the cursors as they are.
#include <cstdint>

class ZQCursor;

using ObjectCursorHook = ZQCursor* (*)(int16_t id);

void SetObjectCursorHook(ObjectCursorHook hook);
bool HasObjectCursorHook();
// The cursor of resource `id`; null without a hook.
ZQCursor* ObjectCursorById(int32_t id);
