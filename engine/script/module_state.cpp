/*
 * Returns the script layer's process-wide state to its starting point by calling each part's own
 * reset in a fixed order, keeping no state here.
 */
#include "engine/script/module_state.h"

#include "engine/platform/module_state.h"
#include "engine/script/animation.h"
#include "engine/script/button.h"
#include "engine/script/color_tables.h"
#include "engine/script/command.h"
#include "engine/script/cursor_sprite.h"
#include "engine/script/interpreter.h"
#include "engine/script/object.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"

void ResetScriptState() {
  ResetScriptScheduler();
  ClearScriptArgs();
  ZQTrinketStage::ResetProgramWideValues();
  ResetTrinketDefaults();
  RPButton::ResetDefaultCursors();
  ZQAnimation::ResetSettings();
  ZQAnimatedCursor::ResetCursorSource();
  ReleaseSceneRemapTable();
  ResetScriptObjectState();
  ResetServices();
  // Comes last, so that the script-side resets above have all run before the platform state
  // beneath them is reset.
  ResetPlatformState();
}
