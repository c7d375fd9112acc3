/*
 * Fills one table of callbacks with the game's own functions and installs it, so that engine
 * classes reach resources, fonts, cursors, sound and the palette through the table. The default
 * cursors are set afterwards, each fetched from the cursor cache by its id.
 */
#include "game/app/game_services.h"

#include "engine/platform/resource_registry.h"
#include "engine/script/button.h"
#include "engine/script/cursor_sprite.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"
#include "game/base/cursor_cache.h"
#include "game/base/font_cache.h"
#include "game/base/palette_filter.h"
#include "game/objects/game_animation.h"
#include "game/stage/scene_commands.h"
#include "game/stage/scene_cursor.h"
#include "game/stage/sound_effects.h"

void InstallGameServices() {
  ZQServices services;
  services.load_resource = OpenResourceStream;
  services.get_font = GetFontById;
  services.release_font = ReleaseFont;
  services.share_font = ShareFont;
  services.cursor_by_id = GetCursorById;
  // Bounces sound their hits as the game's other effects sound.
  services.play_sound_effect = [](int16_t id) { PlaySoundEffect(id, true, 1); };
  services.filter_palette = BrightenPalette;
  services.restore_scene_cursor = RestoreSceneCursor;
  services.pause_movie = PauseMovie;
  InstallServices(services);
  LendResourcesToAnimations();
  SetAnimatedCursorMaker(MakeAnimatedCursor);
  ZQTrinketStage::SetStageDefaultCursor(GetCursorById(kArrowCursorId), false);
  ZQTrinket::SetDefaultGrabCursor(GetCursorById(kGrabCursorId));
  ZQTrinket::SetDefaultHoverCursor(GetCursorById(kGrabCursorId));
  RPButton::SetDefaultGrabCursor(GetCursorById(kGrabCursorId));
  RPButton::SetDefaultHoverCursor(GetCursorById(kGrabCursorId));
  // Animations take the arrow, which is also the stage's default, so by default the pointer does
  // not change over them; trinkets and buttons show the grab cursor.
  RAnimation::SetDefaultGrabCursor(GetCursorById(kArrowCursorId));
  RAnimation::SetDefaultHoverCursor(GetCursorById(kArrowCursorId));
}
