/*
 * Keeps one program-wide cursor state, a pointer and a show counter, and passes it to the display
 * after changes. Setting the pointer and moving the counter are independent; a cursor is visible
 * only when both allow it. The state does not own the cursor, so a Cursor takes itself out of it
 * when destroyed.
 */
#include "host/cursor.h"

#include <cstdlib>
#include <limits>
#include <span>

#include "host/byte_order.h"
#include "host/display.h"

namespace host {
namespace {

struct CursorState {
  const Cursor* shown = nullptr;
  int show_count = 0;
};

CursorState& State() {
  static CursorState state;
  return state;
}

// Shows the state on the display, when one is open.
void UpdateDisplay() {
  if (IsDisplayOpen()) Display().ShowCursor(State().shown, IsCursorVisible());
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
  // A group only lists images by number; the pixels are a separate resource, looked up by the
  // number chosen here.
  const std::optional<uint16_t> image_id = ChooseCursorImage(group->data, kCursorSize);
  if (!image_id) return nullptr;
  const ResourceImage::Entry* entry = resources.Find(ResourceName::Number(kResCursor), ResourceName::Number(*image_id));
  if (!entry) return nullptr;
  std::optional<CursorImage> image = DecodeCursorImage(entry->data);
  if (!image) return nullptr;
  std::unique_ptr<Cursor> cursor(new Cursor());
  cursor->hot_spot_ = image->hot_spot;
  cursor->image_ = std::make_unique<IconImage>(std::move(image->image));
  return cursor;
}

Cursor::~Cursor() {
  // Without this the state would keep a pointer to a destroyed object and hand it to the display
  // at the next update.
  if (State().shown == this) SetCursor(nullptr);
}

const Cursor* SetCursor(const Cursor* cursor) {
  CursorState& state = State();
  const Cursor* previous = state.shown;
  if (cursor == previous) return previous;
  state.shown = cursor;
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

void ResetCursorState() {
  SetCursor(nullptr);
  State().show_count = 0;
  // SetCursor ran while the old counter still stood, and does nothing if no cursor was set, so the
  // display needs the final state once more.
  UpdateDisplay();
}

}  // namespace host
