#include "game/app/scene_commands.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/cursor.h"
#include "engine/platform/functor.h"
#include "engine/script/command.h"
#include "game/app/game_stage.h"

namespace {

void SceneCommand(ZQValue) {
  GameStage* stage = TheGameStage();
  const std::string picture = NextScriptArg();
  std::string palette = NextScriptArg();
  if (palette.empty()) palette = picture;
  ShowCurrentCursor();
  if (stage) {
    stage->LoadScene(static_cast<int16_t>(std::atoi(picture.c_str())), static_cast<int16_t>(std::atoi(palette.c_str())),
                     nullptr);
  }
}

void GoToBlackCommand(ZQValue) {
  if (GameStage* stage = TheGameStage()) stage->GoToBlack();
}

}  // namespace

void RegisterSceneCommands() {
  RegisterScriptFunction("Scene", SceneCommand);
  RegisterScriptFunction("GoToBlack", GoToBlackCommand);
  // The scene cursor, random numbers, stamping, pausing, overlaps, movies,
  // printing and the file commands join this group in their order.
}
