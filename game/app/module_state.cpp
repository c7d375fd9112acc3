#include "game/app/module_state.h"

#include "game/app/cursor_cache.h"
#include "game/app/font_cache.h"
#include "game/app/game_main.h"
#include "game/app/game_stage.h"
#include "game/app/messages.h"
#include "game/app/pause_everything.h"
#include "game/app/player_roster.h"
#include "game/app/progress_ledger.h"
#include "game/app/resource_folders.h"
#include "game/app/scene_cursor.h"
#include "game/app/settings.h"
#include "game/app/sound_commands.h"
#include "game/app/sound_effects.h"
#include "game/app/system_checks.h"
#include "game/objects/module_state.h"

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
  SetShowsPrintErrors(true);
}
