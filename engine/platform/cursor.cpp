/*
 * Chooses the cursor the system shows and keeps its visibility under control. One shared state
 * record holds the chosen and kept cursors and the hidden flag, with null standing for the default
 * arrow. Select makes a cursor current, hands it to the canvas and applies it; Apply reaches the
 * host only for the active window's canvas, or for any canvas while no window is active.
 */
#include "engine/platform/cursor.h"

#include <utility>

#include "engine/platform/canvas.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/window_child.h"
#include "host/cursor.h"
#include "host/resource_image.h"

namespace {

// The cursor chosen (null: the default arrow) and whether it is hidden.
struct CursorState {
  ZQCursor* current_cursor = nullptr;
  // Kept while something (a dialog) shows a cursor of its own.
  ZQCursor* saved_cursor = nullptr;
  bool current_hidden = false;
};

CursorState& State() {
  static CursorState state;
  return state;
}

host::SystemCursorShape ShapeOf(int16_t id) {
  switch (id) {
    case kCursorWait: return host::SystemCursorShape::kWait;
    case kCursorIBeam: return host::SystemCursorShape::kIBeam;
    case kCursorCross: return host::SystemCursorShape::kCross;
    default: return host::SystemCursorShape::kArrow;
  }
}

}  // namespace

ZQCursor::ZQCursor() : handle_(host::Cursor::FromSystem(host::SystemCursorShape::kArrow)) {}

ZQCursor::ZQCursor(int16_t id, ZQResourceModule* module) : id_(id) {
  if (id < 0) {
    // An unlisted negative id such as -7 gets the arrow shape but keeps -7 as its Id(), unlike a
    // failed resource load, which resets the id to -1.
    handle_ = host::Cursor::FromSystem(ShapeOf(id));
    return;
  }
  block_ = std::make_unique<ZQResourceBlock>(id, "CURSOR", module);
  // A module without a library of its own stands for the program's resources.
  const host::ResourceImage& resources = module ? module->Image() : host::ProgramResources();
  handle_ = host::Cursor::FromResources(resources, static_cast<uint16_t>(id));
  if (!handle_) {
    id_ = kCursorArrow;
    handle_ = host::Cursor::FromSystem(host::SystemCursorShape::kArrow);
    block_.reset();
  }
}

ZQCursor::~ZQCursor() {
  DetachCursorFromWindows(this);
  block_.reset();
  // Cleared directly because SetCurrentCursor would call OnDeselect on the object being destroyed.
  if (State().current_cursor == this) State().current_cursor = nullptr;
  if (State().saved_cursor == this) State().saved_cursor = nullptr;
}

void DeleteCursor(ZQCursor* cursor) {
  if (auto* object = dynamic_cast<ZQLifetime*>(cursor)) return DestroyObject(object);
  delete cursor;
}

void ZQCursor::Apply(ZQWndCanvas* canvas) {
  ZQWindowChild* active = GetActiveChildWindow();
  if (active && active->Canvas() != canvas) return;
  host::SetCursor(handle_.get());
  // Reasserts the hidden flag, so changing cursors while hidden does not bring the pointer back.
  SetSystemCursorVisible(!State().current_hidden);
}

void ZQCursor::Hide() { SetSystemCursorVisible(false); }

void ZQCursor::Show() { SetSystemCursorVisible(true); }

void ZQCursor::Select(ZQWndCanvas* canvas) {
  if (CurrentCursorOrDefault() == this) return;
  // Comes before the canvas call: should SetCursor lead back into Select, the test above ends the
  // recursion.
  SetCurrentCursor(this);
  if (canvas) canvas->SetCursor(this);
  Apply(canvas);
}

ZQCursor* DefaultCursor() {
  // Never destroyed: window canvases and the current-cursor state may refer to it until the very end.
  static ZQCursor* const arrow = new ZQCursor();
  return arrow;
}

void SetCurrentCursor(ZQCursor* cursor) {
  ZQCursor* previous = CurrentCursorOrDefault();
  ZQCursor* next = cursor ? cursor : DefaultCursor();
  // The state still names the old cursor while OnDeselect runs.
  if (previous != next) previous->OnDeselect();
  State().current_cursor = next == DefaultCursor() ? nullptr : next;
  // Only a null request is applied here; a caller passing a cursor must apply it itself, as Select
  // does.
  if (!cursor) {
    if (ZQWindowChild* active = GetActiveChildWindow()) next->Apply(active->Canvas());
  }
}

ZQCursor* GetCurrentCursor() { return State().current_cursor; }

ZQCursor* CurrentCursorOrDefault() { return State().current_cursor ? State().current_cursor : DefaultCursor(); }

void SaveCurrentCursor() { State().saved_cursor = State().current_cursor; }

ZQCursor* TakeSavedCursor() { return std::exchange(State().saved_cursor, nullptr); }

void HideCurrentCursor() {
  if (State().current_hidden) return;
  State().current_hidden = true;
  CurrentCursorOrDefault()->Hide();
}

void ShowCurrentCursor() {
  if (!State().current_hidden) return;
  State().current_hidden = false;
  CurrentCursorOrDefault()->Show();
}

bool IsCurrentCursorHidden() { return State().current_hidden; }

// Changes only the record: no cursor is notified and the system's show counter stays as it is.
void ResetCursorSelection() { State() = CursorState{}; }

void SetSystemCursorVisible(bool show) {
  const int wanted = show ? 0 : -1;
  // The counter is known only from a call's result, so one call comes first and the loops correct
  // it. Showing at 0 gives 1, then steps back to 0; hiding at 2 gives 1, then 0, then -1.
  int count = host::ShowCursor(show);
  while (count > wanted) count = host::ShowCursor(false);
  while (count < wanted) count = host::ShowCursor(true);
}
