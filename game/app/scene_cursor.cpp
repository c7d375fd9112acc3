/*
 * Swaps the stage's default cursor for a scene's own and later puts the former one back. While
 * scene_cursor is null nothing is saved, and a restore does nothing.
 */
#include "game/app/scene_cursor.h"

#include "engine/script/services.h"
#include "engine/script/stage.h"

namespace {

constexpr int16_t kStartCursorId = 1001;

ZQCursor* scene_cursor = nullptr;
ZQCursor* saved_cursor = nullptr;

}  // namespace

void SetSceneCursor(int16_t id) { SetSceneCursorObject(ServedCursor(id)); }

void SetSceneCursorObject(ZQCursor* cursor) {
  // Forgetting the scene cursor here would lose the default it replaced.
  if (!cursor) return;
  // Saved on the first change only: after setting A and then B, a restore still brings back the
  // cursor from before A.
  if (!scene_cursor) saved_cursor = ZQTrinketStage::StageDefaultCursor();
  scene_cursor = cursor;
  ZQTrinketStage::SetStageDefaultCursor(cursor, true);
}

void RestoreSceneCursor() {
  if (!scene_cursor) return;
  ZQTrinketStage::SetStageDefaultCursor(saved_cursor, true);
  saved_cursor = nullptr;
  scene_cursor = nullptr;
}

void ShowStartCursor() { SetSceneCursor(kStartCursorId); }

ZQCursor* SceneCursor() { return scene_cursor; }
