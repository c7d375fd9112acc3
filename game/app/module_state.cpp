#include "game/app/module_state.h"

#include "game/app/messages.h"
#include "game/app/pause_everything.h"
#include "game/app/scene_cursor.h"
#include "game/app/settings.h"
#include "game/app/sound_commands.h"
#include "game/app/system_checks.h"
#include "game/objects/module_state.h"

void ResetGameState() {
  ResetObjectsState();
  ForgetSceneCursor();
  ResetMusicSettings();
  ForgetPause();
  ForgetSettings();
  ForgetFatalMessages();
  SetShowsPrintErrors(true);
}
