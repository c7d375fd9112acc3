#include "game/stage/scene_cursor.h"

#include "engine/script/services.h"
#include "engine/script/stage.h"

namespace {

constexpr int16_t kStartCursorId = 1001;

// The scene's cursor and the stage default it stands over.
struct SceneCursorState {
  ZQCursor* scene_cursor = nullptr;
  ZQCursor* saved_cursor = nullptr;
};

SceneCursorState& State() {
  static SceneCursorState state;
  return state;
}

}  // namespace

void SetSceneCursor(int16_t id) { SetSceneCursorObject(ServedCursor(id)); }

void SetSceneCursorObject(ZQCursor* cursor) {
  // Forgetting the scene cursor here would lose the default it replaced.
  if (!cursor) return;
  if (!State().scene_cursor) State().saved_cursor = ZQTrinketStage::StageDefaultCursor();
  State().scene_cursor = cursor;
  ZQTrinketStage::SetStageDefaultCursor(cursor, true);
}

void RestoreSceneCursor() {
  if (!State().scene_cursor) return;
  ZQTrinketStage::SetStageDefaultCursor(State().saved_cursor, true);
  State().saved_cursor = nullptr;
  State().scene_cursor = nullptr;
}

void ShowStartCursor() { SetSceneCursor(kStartCursorId); }

ZQCursor* SceneCursor() { return State().scene_cursor; }

void ForgetSceneCursor() { State() = SceneCursorState{}; }
