/*
 * Calls the script engine's reset first, then the resume, start or reset function of each kind of
 * game object that keeps shared state.
 */
#include "game/objects/module_state.h"

#include "engine/script/module_state.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"
#include "game/objects/motion_paths.h"
#include "game/objects/object_handles.h"
#include "game/objects/timer.h"

void ResetObjectsState() {
  ResetScriptState();
  ResumeAllPaths();
  ResumeSimpleLines();
  ResumeFidgets();
  StartTimers();
  RCharacter::ResetClassState();
  RAnimation::ResetDefaultCursors();
  ResetObjectHandles();
}
