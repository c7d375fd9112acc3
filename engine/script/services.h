#pragma once
// What the game lends the script classes: resources by type and id, shared
// fonts by id or by face name, cursors by id, its sound effects, its palette
// filter, and the two game functions the event class calls. The game fills
// one ZQServices at start-up and installs it; a class asks Services() when it
// needs one of them. A member left null means the class goes without: no
// stream, the stage window's font, the cursor left as it is, silence, the
// palette as it stands. A test installs only what it serves, and
// ResetServices() puts everything back as at the program's start.
//
// The animation class keeps loader hooks of its own, because sprites and
// buttons are drawn without the game too; LendResourcesToAnimations points
// them at the installed resources and ResetServices clears them.
#include <cstdint>
#include <string_view>

#include "engine/platform/canvas.h"

class ZQCursor;
class ZQFont;
class ZQIStream;

struct ZQServices {
  // A new stream, which the caller owns, on resource `id` of a four-letter
  // type ("ASEQ", "WAVE", "NFNT", "RRGB", "TEXT"), whole (ZQIStream::kWholeData)
  // or read in pieces of `chunk_size` bytes; null when no resource holds it.
  ZQIStream* (*load_resource)(int16_t id, std::string_view type, int32_t chunk_size) = nullptr;
  // Fonts counted by their users. Each get_font is one user more, and never
  // null; release_font is one fewer. share_font counts one user more of a font
  // get_font handed out, and says false (counting nothing) for any other.
  ZQFont* (*get_font)(int16_t id) = nullptr;
  void (*release_font)(ZQFont* font) = nullptr;
  bool (*share_font)(ZQFont* font) = nullptr;
  // A TrueType face by name, one user of which goes back through release_font.
  ZQFont* (*font_by_name)(std::string_view face_name, int32_t style, int32_t size) = nullptr;
  // The cursor of resource `id`, which the lender keeps; null when none is had.
  ZQCursor* (*cursor_by_id)(int16_t id) = nullptr;
  // Plays a sound effect by WAVE id, once, as the game plays its others.
  void (*play_sound_effect)(int16_t id) = nullptr;
  // Applied to every scene's and movie's new palette (`flags` 0) before the stage takes it.
  void (*filter_palette)(ZQPalette& palette, int32_t flags) = nullptr;
  // Puts the scene's cursor back (when an event object leaves).
  void (*restore_scene_cursor)() = nullptr;
  // Pauses the movie on the stage; true when one was playing.
  bool (*pause_movie)() = nullptr;
};

const ZQServices& Services();
void InstallServices(const ZQServices& services);
// Nothing lent, and the animation class's loader hooks cleared.
void ResetServices();
// Points the animation class's picture and sound loader hooks at the
// installed resources ("ASEQ" and "WAVE", whole).
void LendResourcesToAnimations();

// Conveniences over Services() that stand for a missing service; a 32-bit id is used as a 16-bit one.
// A new stream, or null without the resource or the loader.
ZQIStream* LoadServedResource(int32_t id, std::string_view type, int32_t chunk_size);
ZQIStream* LoadServedResource(int32_t id, std::string_view type);
// The cursor of resource `id`; null without it or without the cursor service.
ZQCursor* ServedCursor(int32_t id);
