#pragma once
// The scene cursor: a cursor that a scene puts over the stage's default
// cursor until it is restored. The first scene cursor after a restore keeps
// the default it replaced.
#include <cstdint>

class ZQCursor;

// The cursor of resource `id` (through the cursor service) becomes the
// scene cursor; a missing cursor changes nothing.
void SetSceneCursor(int16_t id);
void SetSceneCursorObject(ZQCursor* cursor);
// Puts the kept default cursor back; nothing without a scene cursor.
void RestoreSceneCursor();
// At start-up: scene cursor 1001 over the default cursor.
void ShowStartCursor();
ZQCursor* SceneCursor();
// Forgets the scene cursor and the kept default, as at the program's start.
void ForgetSceneCursor();
