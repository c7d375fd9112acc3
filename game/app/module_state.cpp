/*
 * Puts process-wide state back to its starting values by calling each module's own reset in turn.
 * State added to a module needs its reset called from here as well, or it carries over from one
 * test case to the next.
 */
#include "game/app/module_state.h"

#include "game/app/game_main.h"
#include "game/base/cursor_cache.h"
#include "game/base/font_cache.h"
#include "game/base/messages.h"
#include "game/base/resource_folders.h"
#include "game/base/settings.h"
#include "game/base/system_checks.h"
#include "game/objects/module_state.h"
#include "game/progress/player_roster.h"
#include "game/progress/progress_ledger.h"
#include "game/stage/game_stage.h"
#include "game/stage/pause_everything.h"
#include "game/stage/scene_cursor.h"
#include "game/stage/sound_commands.h"
#include "game/stage/sound_effects.h"

void ResetGameState() {
  // The run's own objects go first: the start-up script before the scripts'
  // state, the resource files before the platform's tables.
  ResetGameRun();
  SetGameStage(nullptr);
  ClearPlayerList();
  ReleaseLedgerTables();
  ReleaseResourceFiles();
  DestroyFontCache();
  ResetSoundEffects();
  DestroyCursorCache();
  ClearCursorHotSpots();
  SetAnimatedCursorMaker(nullptr);
  ResetObjectsState();
  ForgetSceneCursor();
  ResetMusicSettings();
  ForgetPause();
  ForgetSettings();
  ForgetFatalMessages();
  // Print errors start out shown, so the reset value is true.
  SetShowsPrintErrors(true);
}
