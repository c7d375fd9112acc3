/*
 * Keeps SDL's form of the host cursor last shown and rebuilds it through Make when another cursor
 * or, for the program's own images, another scale comes in. The host cursor is held by pointer and
 * read again on a scale change, so it must stay alive while it is the one shown.
 */
#include "host/sdl/sdl_cursor.h"

#include <SDL.h>

#include "host/cursor.h"
#include "host/icon.h"

namespace host {
namespace {

SDL_SystemCursor SdlShape(SystemCursorShape shape) {
  switch (shape) {
    case SystemCursorShape::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursorShape::kIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursorShape::kCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

SDL_Cursor* MakeSdlCursor(const Cursor& cursor, int to, int from) {
  if (cursor.IsSystem()) return SDL_CreateSystemCursor(SdlShape(cursor.Shape()));
  const CursorImage scaled = ScaleCursorImage({cursor.HotSpot(), *cursor.Image()}, to, from);
  const IconImage& image = scaled.image;
  // The surface borrows the pixels of `scaled` rather than copying them, so `scaled` has to
  // outlive it.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, scaled.hot_spot.x, scaled.hot_spot.y);
  SDL_FreeSurface(surface);
  return made;
}

}  // namespace

SdlCursor::~SdlCursor() { Forget(); }

void SdlCursor::Show(const Cursor* cursor, bool visible) {
  if (cursor != cursor_) Make(cursor);
  SDL_ShowCursor(cursor && visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlCursor::SetScale(int to, int from) {
  // Cross-multiplied to compare the fractions without rounding: 4/2 against a stored 2/1 gives 4 *
  // 1 = 2 * 2, so nothing is remade.
  if (to <= 0 || from <= 0 || int64_t{to} * scale_from_ == int64_t{from} * scale_to_) return;
  scale_to_ = to;
  scale_from_ = from;
  if (cursor_ && !cursor_->IsSystem()) Make(cursor_);
}

void SdlCursor::Make(const Cursor* cursor) {
  SDL_Cursor* previous = made_;
  made_ = cursor ? MakeSdlCursor(*cursor, scale_to_, scale_from_) : nullptr;
  cursor_ = cursor;
  if (made_) SDL_SetCursor(made_);
  // The new one is set first: freeing the cursor SDL shows puts SDL's own arrow in its place.
  if (previous) SDL_FreeCursor(previous);
}

// Drops the pointers without freeing, as SDL frees the cursors itself; with cursor_ cleared, a
// later Show builds the cursor anew.
void SdlCursor::Forget() {
  cursor_ = nullptr;
  made_ = nullptr;
}

}  // namespace host
