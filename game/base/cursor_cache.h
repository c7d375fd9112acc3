#pragma once
// Animated cursors by ASEQ resource id, made once and kept until shutdown,
// with the hot spots that scripts declare for them before their first use.
#include <cstdint>

#include "engine/platform/geometry.h"

class ZQCursor;
class ZQIStream;

// Makes the animated cursor of an ASEQ stream (which it takes) on the current
// stage, animating for ever, with the hot spot when one is given. Installed by
// the cursor-sprite class; without a maker no cursor is made.
using ZQAnimatedCursorMaker = ZQCursor* (*)(ZQIStream* stream, int16_t id, const ZQPoint* hot_spot);
void SetAnimatedCursorMaker(ZQAnimatedCursorMaker maker);

// The game's standing pointers: the arrow, and the hand that grabs.
constexpr int16_t kArrowCursorId = 1000;
constexpr int16_t kGrabCursorId = 1002;

// The cursor, made on first use; null when no resource holds it (nothing is
// kept then, so the next request tries again). Cursor 1002's hot spot is
// always (7, 0); others take the first hot spot declared for them.
ZQCursor* GetCursorById(int16_t id);
// Declares a hot spot for cursors made after it.
void AddCursorHotSpot(int16_t id, const ZQPoint& hot_spot);
void ClearCursorHotSpots();
// Takes every default cursor back from the stage and the trinket classes,
// then deletes the cursors.
void DestroyCursorCache();
