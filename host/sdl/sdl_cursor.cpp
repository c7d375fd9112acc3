#include "host/sdl/sdl_cursor.h"

#include <SDL.h>

#include "host/cursor.h"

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

SDL_Cursor* MakeSdlCursor(const Cursor& cursor) {
  if (cursor.IsSystem()) return SDL_CreateSystemCursor(SdlShape(cursor.Shape()));
  const IconImage& image = *cursor.Image();
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, cursor.HotSpot().x, cursor.HotSpot().y);
  SDL_FreeSurface(surface);
  return made;
}

}  // namespace

SdlCursor::~SdlCursor() { Forget(); }

void SdlCursor::Show(const Cursor* cursor, bool visible) {
  if (cursor != cursor_) {
    if (made_) SDL_FreeCursor(made_);
    made_ = cursor ? MakeSdlCursor(*cursor) : nullptr;
    cursor_ = cursor;
    if (made_) SDL_SetCursor(made_);
  }
  SDL_ShowCursor(cursor && visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlCursor::Forget() {
  cursor_ = nullptr;
  made_ = nullptr;
}

}  // namespace host
