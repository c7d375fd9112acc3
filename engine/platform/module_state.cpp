/*
 * Runs the platform modules' reset functions one after another. The dispatch state goes first: it
 * deletes objects still waiting for a scope to end, so their destructors run before the states
 * below are reset.
 */
#include "engine/platform/module_state.h"

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/pause.h"
#include "engine/platform/print.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/search_path.h"
#include "engine/platform/sound.h"
#include "engine/platform/window_child.h"

void ResetPlatformState() {
  ResetDispatchState();
  ResetEventState();
  ResetCursorSelection();
  ResetChildWindowState();
  ResetMenuBarState();
  ResetDisplayFlags();
  ResetPrintOptions();
  FreeNETableCache();
  FreeResourceTypeTables();
  ClearSearchPath();
  ReleaseEveryPause();
  ResetSoundDevice();
}
