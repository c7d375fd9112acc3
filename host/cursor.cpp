#include "host/cursor.h"

#include <SDL.h>

#include <cstdlib>
#include <limits>
#include <span>

#include "host/byte_order.h"

namespace host {
namespace {

constexpr size_t kGroupHeader = 6;
constexpr size_t kGroupEntry = 14;
constexpr uint16_t kCursorGroupType = 2;
constexpr size_t kHotSpotBytes = 4;


struct CursorState {
  const Cursor* shown = nullptr;
  int show_count = 0;
  SDL_Cursor* made = nullptr;  // SDL's form of the shown cursor
};

CursorState& State() {
  static CursorState state;
  return state;
}

bool HasSdlDisplay() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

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
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32, image.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, cursor.HotSpot().x, cursor.HotSpot().y);
  SDL_FreeSurface(surface);
  return made;
}

// Shows the state on the SDL display, when there is one.
void UpdateDisplay() {
  CursorState& state = State();
  if (!HasSdlDisplay()) return;
  SDL_ShowCursor(state.shown && state.show_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void ForgetMadeCursor() {
  CursorState& state = State();
  // Once the display closed, SDL has freed the cursors it made.
  if (state.made && HasSdlDisplay()) SDL_FreeCursor(state.made);
  state.made = nullptr;
}

}  // namespace

std::unique_ptr<Cursor> Cursor::FromSystem(SystemCursorShape shape) {
  std::unique_ptr<Cursor> cursor(new Cursor());
  cursor->shape_ = shape;
  return cursor;
}

std::unique_ptr<Cursor> Cursor::FromResources(const ResourceImage& resources, uint16_t group_id) {
  const ResourceImage::Entry* group =
      resources.Find(ResourceName::Number(kResGroupCursor), ResourceName::Number(group_id));
  if (!group) return nullptr;
  const std::span<const uint8_t> dir = group->data;
  if (dir.size() < kGroupHeader || ReadLe16(dir, 2) != kCursorGroupType) return nullptr;
  const size_t count = ReadLe16(dir, 4);
  if (dir.size() < kGroupHeader + count * kGroupEntry) return nullptr;
  int best_id = -1;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kGroupHeader + i * kGroupEntry;
    const int distance = std::abs(ReadLe16(dir, at) - kCursorSize);
    if (distance < best_distance) {
      best_distance = distance;
      best_id = ReadLe16(dir, at + 12);
    }
  }
  if (best_id < 0) return nullptr;
  const ResourceImage::Entry* entry =
      resources.Find(ResourceName::Number(kResCursor), ResourceName::Number(static_cast<uint16_t>(best_id)));
  if (!entry || entry->data.size() < kHotSpotBytes) return nullptr;
  std::optional<IconImage> image = DecodeIconBitmap(entry->data.subspan(kHotSpotBytes));
  if (!image) return nullptr;
  std::unique_ptr<Cursor> cursor(new Cursor());
  cursor->hot_spot_ = IntPoint{ReadLe16(entry->data, 0), ReadLe16(entry->data, 2)};
  cursor->image_ = std::make_unique<IconImage>(std::move(*image));
  return cursor;
}

Cursor::~Cursor() {
  if (State().shown == this) SetCursor(nullptr);
}

const Cursor* SetCursor(const Cursor* cursor) {
  CursorState& state = State();
  const Cursor* previous = state.shown;
  if (cursor == previous) return previous;
  state.shown = cursor;
  ForgetMadeCursor();
  if (cursor && HasSdlDisplay()) {
    state.made = MakeSdlCursor(*cursor);
    if (state.made) SDL_SetCursor(state.made);
  }
  UpdateDisplay();
  return previous;
}

const Cursor* ShownCursor() { return State().shown; }

int ShowCursor(bool show) {
  CursorState& state = State();
  state.show_count += show ? 1 : -1;
  UpdateDisplay();
  return state.show_count;
}

int CursorShowCount() { return State().show_count; }

bool IsCursorVisible() { return State().shown && State().show_count >= 0; }

void ShowCursorOnDisplay() {
  CursorState& state = State();
  state.made = nullptr;  // anything made for an earlier display went with it
  if (!state.shown || !HasSdlDisplay()) return;
  state.made = MakeSdlCursor(*state.shown);
  if (state.made) SDL_SetCursor(state.made);
  UpdateDisplay();
}

void ResetCursorState() {
  SetCursor(nullptr);
  State().show_count = 0;
  UpdateDisplay();
}

}  // namespace host
