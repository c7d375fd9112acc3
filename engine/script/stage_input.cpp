// The stage's input routing: mouse and key messages of the stage window
// become trinket operations and script events.
//
// Every handler called here may destroy the trinket it serves, or others
// (scripts do so from "mouseUp"); each routing operation holds a dispatch
// scope so that their memory lasts until it returns, and checks after every
// callout that the trinket it works on is still there.
#include <algorithm>

#include "engine/platform/canvas.h"
#include "engine/platform/input.h"
#include "engine/script/stage.h"
#include "host/message.h"
#include "host/window_constants.h"

namespace {

// The values every stage shares.
struct StageInputState {
  ZQTrinketStage* current_stage = nullptr;
  // Held as a plain pointer: SetKeyFocus refuses a trinket that is gone, and ReleaseKeyFocus
  // clears it before running the focus-lost handler.
  ZQTrinket* key_focus = nullptr;
  // Cleared when its trinket leaves the stage, so it never dangles.
  ZQTrinket* hovered = nullptr;
  // Set while a fly-on or fly-off is delivered: hover tracking waits.
  bool hover_guard = false;
  // Living ZQHoverHolds: hover tracking waits too.
  int hover_holds = 0;
  // Only OnMouseMove writes the code here; the other mouse handlers replace just the point.
  ZQStageEvent event_record;
  // Written at the end of MouseDown and MouseMove, so handlers running inside them still read the
  // previous point. MouseMove subtracts it to get the drag distance.
  ZQPoint last_mouse_point;
  ZQCursor* stage_default_cursor = nullptr;
};

StageInputState& State() {
  static StageInputState state;
  return state;
}

// A plain flag is enough, without a count, because UpdateHover returns at once while it is set and
// so never creates a second guard inside the first.
class HoverGuard {
 public:
  HoverGuard() { State().hover_guard = true; }
  ~HoverGuard() { State().hover_guard = false; }
  HoverGuard(const HoverGuard&) = delete;
  HoverGuard& operator=(const HoverGuard&) = delete;
};

}  // namespace

// ---- Program-wide values ----

ZQTrinketStage* ZQTrinketStage::CurrentStage() { return State().current_stage; }
void ZQTrinketStage::SetCurrentStage(ZQTrinketStage* stage) { State().current_stage = stage; }

// The old holder is released before the new one is tested, so its focus-lost handler has already
// run when IsGone is asked. Passing the trinket that already has the focus releases it, handler
// included, and then gives the focus back; null just releases.
void ZQTrinketStage::SetKeyFocus(ZQTrinket* trinket) {
  if (State().key_focus) ReleaseKeyFocus(State().key_focus);
  State().key_focus = trinket && !trinket->IsGone() ? trinket : nullptr;
}

void ZQTrinketStage::ReleaseKeyFocus(ZQTrinket* trinket) {
  if (!trinket || State().key_focus != trinket) return;
  // Cleared before the handler runs, so a handler that releases the same trinket again stops at
  // the test above instead of running itself a second time.
  State().key_focus = nullptr;
  trinket->RunHandler(kHandlerFocusLost);
}

ZQTrinket* ZQTrinketStage::KeyFocus() { return State().key_focus; }
ZQTrinket* ZQTrinketStage::HoveredTrinket() { return State().hovered; }
void ZQTrinketStage::ClearHoveredTrinket() { State().hovered = nullptr; }

// The cursor is stored even when it isn't applied; UpdateHover picks it up the next time the mouse
// is found over no trinket.
void ZQTrinketStage::SetStageDefaultCursor(ZQCursor* cursor, bool apply) {
  State().stage_default_cursor = cursor;
  if (apply && CurrentStage()) CurrentStage()->ApplyCursor(cursor);
}

ZQCursor* ZQTrinketStage::StageDefaultCursor() { return State().stage_default_cursor; }
const ZQStageEvent& ZQTrinketStage::EventRecord() { return State().event_record; }
ZQPoint ZQTrinketStage::LastMousePoint() { return State().last_mouse_point; }
// This also zeroes the count of hover holds, so no ZQHoverHold may live across it: its destructor
// would take the count to -1.
void ZQTrinketStage::ResetProgramWideValues() { State() = StageInputState{}; }

void ZQTrinketStage::ApplyCursor(ZQCursor* cursor) {
  if (manage_cursors_) Canvas()->SetCursor(cursor);
}

// ---- Finding trinkets ----

ZQTrinket* ZQTrinketStage::FindTrinketAt(const ZQPoint& point) {
  ZQListIterator<ZQTrinket> walk(trinkets_);
  // The list is sorted by rising z, so walking from the tail meets the topmost trinket first and
  // the first match is the answer.
  for (walk.ToLast(); !walk.AtEnd(); walk.Previous()) {
    if (walk.Current()->AcceptsPoint(point)) return walk.Current();
  }
  return nullptr;
}

ZQTrinket* ZQTrinketStage::TrinketAt(const ZQPoint& point) {
  ZQTrinket* found = FindTrinketAt(point);
  // A miss stores null, so a search over empty space also makes the stage forget its current
  // trinket. Hover tracking uses FindTrinketAt to avoid that.
  current_.Reset(found);
  return found;
}

bool ZQTrinketStage::InVisibleArea(const ZQPoint& point) const {
  const ZQWndCanvas* window = Canvas();
  // Points are canvas points, so the window's rectangle is shifted by the scroll: a window 640
  // wide scrolled to x 100 spans 100 to 740.
  return ZQRect(scroll_x_, scroll_y_, scroll_x_ + window->Width(), scroll_y_ + window->Height()).ContainsPoint(point);
}

// True tells the caller that the click was taken and the window's own hook must not run as well.
// The hook gets the address of the caller's point, which is good only during the call.
bool ZQTrinketStage::RunBackdropHook(int32_t ignore_bit, const ZQPoint& point) {
  ZQCallbackSlot* hook = backdrop_ ? backdrop_->HookFor(ignore_bit) : nullptr;
  if (!hook || !*hook || !InVisibleArea(point)) return false;
  hook->InvokeWith(reinterpret_cast<ZQValue>(&point));
  return true;
}

int32_t ZQTrinketStage::LowestMouseZ() const {
  // The strictest limit wins. With RestrictMouse(500) and no suspension this is max(-32767, 500,
  // -32767) = 500; with neither in force it equals the lowest drawn z, which IsMouseRestricted
  // reads as unrestricted.
  return std::max({lowest_drawn_z_, mouse_restricted_to_, suspended_ ? kMovieLayerZ : lowest_drawn_z_});
}

void ZQTrinketStage::RestrictMouse(int32_t lowest_z) {
  // The limit must be stored first, because DropStaleHolder reads it through LowestMouseZ.
  mouse_restricted_to_ = lowest_z;
  DropStaleHolder();
}

// Limits don't stack: a later RestrictMouse replaces the earlier one, and this lifts the limit
// entirely.
void ZQTrinketStage::UnrestrictMouse() { mouse_restricted_to_ = lowest_drawn_z_; }

void ZQTrinketStage::DropStaleHolder(bool mouse_down) {
  ZQTrinket* current = CurrentTrinket();
  if (!current) return;
  // Without this, ClickTarget would keep choosing the old holder, see that it ignores the press,
  // and never search for the trinket under the point.
  const bool stale_press =
      mouse_down && current->MouseState() == kMousePressed && current->HasFlag(kTrinketIgnoresMouseDown);
  if (current->Z() >= LowestMouseZ() && !stale_press) return;
  current->SetMouseState(kMouseFree);
  current_.Reset();
}

// ---- Window events ----

void ZQTrinketStage::OnMouseDown() {
  State().event_record.point = GetEventMousePosition();
  MouseDown(State().event_record.point);
}

void ZQTrinketStage::OnMouseUp() {
  State().event_record.point = GetEventMousePosition();
  MouseUp(State().event_record.point);
}

void ZQTrinketStage::OnDoubleClick() {
  State().event_record.point = GetEventMousePosition();
  DoubleClick(State().event_record.point);
}

void ZQTrinketStage::OnMouseMove() {
  State().event_record.code = kStageEventMouseMove;
  State().event_record.point = GetEventMousePosition();
  // Copied before the hook runs, because the hook gets a pointer to the shared record and may
  // change it, or another event may overwrite it.
  const ZQPoint point = State().event_record.point;
  ZQWeak<ZQTrinketStage> self(this);
  move_hook_.InvokeWith(reinterpret_cast<ZQValue>(&State().event_record));
  if (self) MouseMove(point);
}

void ZQTrinketStage::OnKeyDown() {
  ZQDispatchScope dispatch;
  if (!State().key_focus) return ZQWindowChild::OnKeyDown();
  // A focused trinket that ignores keys still swallows them; they don't fall through to the
  // window's hook.
  if (!State().key_focus->HasFlag(kTrinketIgnoresKeys)) State().key_focus->KeyDown();
}

// ---- Routing ----

bool ZQTrinketStage::StillCurrent(const ZQWeak<ZQTrinket>& trinket) const {
  return trinket.Get() && trinket.Get() == CurrentTrinket();
}

ZQTrinket* ZQTrinketStage::ClickTarget(const ZQPoint& point, bool double_click) {
  DropStaleHolder(true);
  ZQTrinket* trinket = CurrentTrinket();
  if (!trinket) trinket = TrinketAt(point);
  if (trinket && !trinket->HasFlag(double_click ? kTrinketIgnoresDoubleClick : kTrinketIgnoresMouseDown)) {
    return trinket;
  }
  // TrinketAt has made the trinket it found current even if that one ignores the event, so it must
  // be dropped or it would receive the following events.
  current_.Reset();
  if (IsMouseRestricted()) return nullptr;
  if (RunBackdropHook(double_click ? kBackdropIgnoresDoubleClick : kBackdropIgnoresMouseDown, point)) return nullptr;
  if (double_click) {
    ZQWindowChild::OnDoubleClick();
  } else {
    ZQWindowChild::OnMouseDown();
  }
  return nullptr;
}

void ZQTrinketStage::MouseDown(const ZQPoint& point) {
  ZQDispatchScope dispatch;
  if (ZQTrinket* trinket = ClickTarget(point, false)) {
    const ZQWeak<ZQTrinket> pressed(trinket);
    trinket->MouseDown();
    if (StillCurrent(pressed)) trinket->FireScriptEvent("mouseDown");
    if (StillCurrent(pressed)) {
      if (trinket->IsMovable()) {
        trinket->Resort();
        if (StillCurrent(pressed)) trinket->ShowGrabCursor();
        // Only a free trinket becomes pressed; a state that its handlers set, such as a capture,
        // is kept.
        if (StillCurrent(pressed) && trinket->MouseState() == kMouseFree) trinket->SetMouseState(kMousePressed);
      } else if (trinket->MouseState() == kMouseFree) {
        // A trinket that can't be dragged and took no capture doesn't hold the mouse after the
        // press, so hover tracking can go on.
        current_.Reset();
      }
    }
  }
  State().last_mouse_point = point;
}

void ZQTrinketStage::MouseUp(const ZQPoint& point) {
  ZQDispatchScope dispatch;
  DropStaleHolder();
  ZQTrinket* trinket = CurrentTrinket();
  if (!trinket || trinket->HasFlag(kTrinketIgnoresMouseUp)) {
    if (!IsMouseRestricted() && !RunBackdropHook(kBackdropIgnoresMouseUp, point)) ZQWindowChild::OnMouseUp();
  } else {
    // The trinket held at the start gets "mouseUp" even when its MouseUp let go of the capture.
    const ZQWeak<ZQTrinket> released(trinket);
    trinket->ClearMoveRemainder();
    trinket->ShowHoverCursor();
    // Snapping comes before the release handlers, so they see the trinket at its final position.
    if (released) trinket->SnapToGrid();
    if (released) trinket->MouseUp();
    if (released) trinket->FireScriptEvent("mouseUp");
    // Only an ordinary press ends here; a trinket that has captured the mouse stays current after
    // the button is released.
    if (StillCurrent(released) && trinket->MouseState() == kMousePressed) {
      trinket->SetMouseState(kMouseFree);
      current_.Reset();
    }
  }
  UpdateHover(point, false);
}

void ZQTrinketStage::MouseMove(const ZQPoint& point) {
  ZQDispatchScope dispatch;
  DropStaleHolder();
  ZQTrinket* trinket = CurrentTrinket();
  if (trinket && !trinket->HasFlag(kTrinketIgnoresMouseMove)) {
    const ZQWeak<ZQTrinket> moving(trinket);
    // Taken before any handler runs. A press at (100, 50) followed by a move to (108, 53) gives a
    // step of 8 and 3.
    int32_t dx = point.X() - State().last_mouse_point.X();
    int32_t dy = point.Y() - State().last_mouse_point.Y();
    trinket->MouseMove();
    if (StillCurrent(moving) && trinket->IsMovable()) trinket->MoveBy(dx, dy);
    if (StillCurrent(moving) && trinket->MouseState() == kMouseCapturedHover) UpdateHover(point, false);
  } else {
    if (!IsMouseRestricted() && !RunBackdropHook(kBackdropIgnoresMouseMove, point)) ZQWindowChild::OnMouseMove();
    UpdateHover(point, false);
  }
  State().last_mouse_point = point;
}

void ZQTrinketStage::DoubleClick(const ZQPoint& point) {
  // The second press of a quick pick-up: what can be dragged and takes no
  // double click is pressed, as a first press would.
  const ZQTrinket* under = CurrentTrinket() ? CurrentTrinket() : FindTrinketAt(point);
  if (under && under->IsMovable() && !under->HasFlag(kTrinketIgnoresDoubleClick) && !under->TakesDoubleClick()) {
    return MouseDown(point);
  }
  ZQDispatchScope dispatch;
  ZQTrinket* trinket = ClickTarget(point, true);
  if (!trinket) return;
  const ZQWeak<ZQTrinket> clicked(trinket);
  trinket->DoubleClick();
  if (clicked) trinket->FireScriptEvent("dblClick");
  // Asked afresh, since the handlers may have changed the holder; one left in the free state isn't
  // holding the mouse and is let go.
  ZQTrinket* current = CurrentTrinket();
  if (current && current->MouseState() == kMouseFree) current_.Reset();
}

void ZQTrinketStage::RefreshHover(bool force) {
  ZQPoint point;
  // Only a mouse message carries a point; after any other the mouse is asked where it is.
  if (host::IsClientMouseMessage(GetCurrentEvent().message)) {
    point = GetEventMousePosition();
  } else {
    GetMousePosition(point, nullptr);
  }
  UpdateHover(point, force);
}

void ZQTrinketStage::UpdateHover(const ZQPoint& point, bool force) {
  if (State().hover_guard || State().hover_holds > 0) return;
  ZQTrinket* current = CurrentTrinket();
  // A pressed or captured trinket keeps hover tracking still, except in the one capture state that
  // allows it.
  if (current && current->MouseState() != kMouseCapturedHover) return;
  ZQTrinket* entered = FindTrinketAt(point);
  ZQTrinket* left = State().hovered;
  // Empty space to empty space isn't cut short here, so the default cursor is applied again.
  if (entered == left && entered && !force) return;
  // Stored before the callouts, so handlers already see the new hovered trinket.
  State().hovered = entered;

  ZQDispatchScope dispatch;
  const ZQWeak<ZQTrinket> entered_alive(entered);
  if (entered != left && left && !left->HasFlag(kTrinketNoFlyOff)) {
    const ZQWeak<ZQTrinket> left_alive(left);
    HoverGuard guard;
    left->FlyOff();
    if (left_alive) left->FireScriptEvent("flyOff");
  }
  if (!entered) return ApplyCursor(State().stage_default_cursor);
  // The fly-off handlers may have destroyed the entered trinket, hence the test of the weak
  // reference before it is used.
  if (entered != left && entered_alive && !entered->HasFlag(kTrinketNoFlyOn)) {
    HoverGuard guard;
    entered->FlyOn();
    if (entered_alive) entered->FireScriptEvent("flyOn");
  }
  if (entered_alive) entered->ShowHoverCursor();
}

ZQHoverHold::ZQHoverHold() { ++State().hover_holds; }

ZQHoverHold::~ZQHoverHold() {
  // With two nested holds the first to end takes the count from 2 to 1 and returns; the second
  // reaches 0 and refreshes, forced so that the cursor is shown even over an unchanged trinket.
  if (--State().hover_holds > 0) return;
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) stage->RefreshHover(true);
}
