/*
 * Holds the place, depth, visibility and mouse attributes of objects on a stage, turns changes to
 * them into repaint requests and carries those out. Setters funnel into SetAttribute, which calls
 * Invalidate where the picture changes; that marks the trinket's update state per buffer and adds
 * its painted area to the stage's pending region. Redraw later handles one buffer: PlanRepaint
 * weighs the marks against the frame region, Draw runs under a clip, and that buffer's marks are
 * cleaned. Position attributes are applied as given, while MoveBy passes through the move limits.
 * The stage is held weakly, so it is looked up afresh and may be null.
 */
#include "engine/script/trinket.h"

#include <optional>

#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/stage.h"

namespace {

// What every new trinket starts with, and whether move limits hold.
struct TrinketDefaults {
  ZQCursor* default_grab_cursor = nullptr;
  ZQCursor* default_hover_cursor = nullptr;
  int32_t default_visibility = 1;
  bool move_limits_enabled = true;
};

// Built on the first call, so code that runs during static initialization elsewhere still finds it
// ready.
TrinketDefaults& Defaults() {
  static TrinketDefaults defaults;
  return defaults;
}

// Empty and unset regions meet nothing. Rectangles that share just an edge do not meet either, as
// right and bottom are excluded: x ranges 0 to 10 and 10 to 20 have no pixel in common.
bool RegionsMeet(const ZQRegion& a, const ZQRegion& b) {
  if (IsEmptyRegion(a) || IsEmptyRegion(b)) return false;
  return !IsEmptyRegion(a.Intersection(b));
}

}  // namespace

ZQRegion RegionOfRect(const ZQRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return ZQRegion(0, 0, 0, 0);
  return ZQRegion(rect);
}

// IsSet is asked first because Area is dereferenced; callers rely on this test before they use
// Area themselves.
bool IsEmptyRegion(const ZQRegion& region) { return !region.IsSet() || region.Area()->IsEmpty(); }

void SetDefaultTrinketVisibility(int32_t visible) { Defaults().default_visibility = visible; }
int32_t DefaultTrinketVisibility() { return Defaults().default_visibility; }
void SetMoveLimitsEnabled(bool enabled) { Defaults().move_limits_enabled = enabled; }
bool MoveLimitsEnabled() { return Defaults().move_limits_enabled; }
// The member initializers of TrinketDefaults are the one source of the starting values. Trinkets
// that already exist keep the cursors and visibility they copied, but the move-limit switch is
// read at each move and so changes for them too.
void ResetTrinketDefaults() { Defaults() = TrinketDefaults{}; }

void ZQTrinket::SetDefaultGrabCursor(ZQCursor* cursor) { Defaults().default_grab_cursor = cursor; }
ZQCursor* ZQTrinket::DefaultGrabCursor() { return Defaults().default_grab_cursor; }
void ZQTrinket::SetDefaultHoverCursor(ZQCursor* cursor) { Defaults().default_hover_cursor = cursor; }
ZQCursor* ZQTrinket::DefaultHoverCursor() { return Defaults().default_hover_cursor; }

// ---- Construction and destruction ----

ZQTrinket::ZQTrinket(ZQTrinketStage* stage, int32_t redraw_mode)
    : redraw_mode_(redraw_mode),
      stage_(stage),
      visible_(Defaults().default_visibility),
      hover_cursor_(Defaults().default_hover_cursor),
      grab_cursor_(Defaults().default_grab_cursor) {
  // A null stage is accepted: the flags stay 0, and JoinStage then just records the redraw marks.
  // With a stage, the move limits start as its whole canvas, for example (0, 0, 640, 480) for a
  // canvas of 640 by 480.
  if (stage) {
    flags_ = stage->NewTrinketFlags();
    move_limits_ = ZQRect(0, 0, stage->OffscreenCanvas()->Width(), stage->OffscreenCanvas()->Height());
  }
  // Virtual calls made from here reach the base versions, since the derived part does not exist
  // yet, and the bounds are not set. The whole-redraw state is what counts: Redraw asks
  // PaintedArea again when it draws.
  JoinStage();
}

// The script object base starts fresh instead of being copied, because Clone transfers that part
// with CopyScriptObject. mouse_state_ is left out of the list on purpose of the rule that a copy
// holds no mouse, so it starts as kMouseFree.
ZQTrinket::ZQTrinket(const ZQTrinket& other)
    : ZQScriptObject(),
      redraw_mode_(other.redraw_mode_),
      stage_(other.stage_),
      flags_(other.flags_),
      limits_on_(other.limits_on_),
      snap_area_(other.snap_area_),
      bounds_(other.bounds_),
      z_(other.z_),
      id_(other.id_),
      tag_(other.tag_),
      move_limits_(other.move_limits_),
      clip_flag_(other.clip_flag_),
      touchy_(other.touchy_),
      grid_step_x_(other.grid_step_x_),
      grid_step_y_(other.grid_step_y_),
      grid_origin_x_(other.grid_origin_x_),
      grid_origin_y_(other.grid_origin_y_),
      virtual_x_(other.virtual_x_),
      virtual_y_(other.virtual_y_),
      outside_x_(other.outside_x_),
      outside_y_(other.outside_y_),
      visible_(other.visible_),
      movable_(other.movable_),
      stamped_(other.stamped_),
      hover_cursor_(other.hover_cursor_),
      grab_cursor_(other.grab_cursor_) {
  // JoinStage below marks the buffers in use as whole again, so the copied marks survive just for
  // buffer 1 of a stage that does not flip pages.
  for (int buffer = 0; buffer < 2; ++buffer) {
    update_state_[buffer] = other.update_state_[buffer];
    update_region_[buffer] = other.update_region_[buffer];
  }
  // A handler that the source's class bound to the source serves the copy.
  const void* source = &other;
  for (int slot = 0; slot < kHandlerCount; ++slot) {
    handlers_[slot] = other.handlers_[slot];
    ZQFunctor* handler = handlers_[slot].Get();
    // Handlers aimed at some other object keep their target. The retargeting must touch the copy's
    // own clone, never the functor the source still uses.
    if (handler && handler->GetTarget() == source) handler->SetTarget(this);
  }
  JoinStage();
}

ZQTrinket::~ZQTrinket() = default;

void ZQTrinket::JoinStage() {
  // The z must be final before this call, since Insert places the trinket by its depth.
  if (ZQTrinketStage* stage = Stage()) stage->trinkets_.Insert(this);
  MarkForRedraw();
}

void ZQTrinket::OnDestroy() {
  // Key focus and hover are kept by the stage class, not by one stage, so they are dropped before
  // the stage check: otherwise they would still point here after the stage has gone.
  ZQTrinketStage::ReleaseKeyFocus(this);
  ZQTrinketStage* stage = Stage();
  const bool hovered = ZQTrinketStage::HoveredTrinket() == this;
  if (hovered) ZQTrinketStage::ClearHoveredTrinket();
  // A stage that is going reads as gone, and unlinks its trinkets itself.
  if (!stage) return;
  // Asked for while the stage, bounds, z and visibility still describe the area to be uncovered.
  Invalidate();
  stage->trinkets_.Remove(this);
  if (stage->current_.Get() == this) stage->current_.Reset();
  // The new hover search must come after the unlinking, or it could find this trinket again at the
  // same mouse position.
  if (hovered) {
    ShowDefaultCursor();
    BoundsChanged();
  }
}

// ---- Script members ----

void ZQTrinket::WriteArgs(std::string& out) const {
  // Appends to what the caller already has in out. Bounds of (10, 20, 110, 70) add "10 20 110 70",
  // with no space before or after.
  out += script_numbers::FormatInteger(bounds_.Left()) + " " + script_numbers::FormatInteger(bounds_.Top()) + " " +
         script_numbers::FormatInteger(bounds_.Right()) + " " + script_numbers::FormatInteger(bounds_.Bottom());
}

void ZQTrinket::RegisterMembers() {
  ZQScriptMembers<ZQTrinket> members(*this);
  members.Event("mouseDown").Event("mouseUp").Event("dblClick").Event("flyOn").Event("flyOff");
  members
      .Method("place", [](ZQTrinket& trinket,
                          const ScriptPointArgs& at) { trinket.SetAttribute(kAttributePosition, at.x, at.y); })
      .Method("offset", [](ZQTrinket& trinket, const ScriptPointArgs& by) {
        int32_t dx = by.x;  // MoveBy may shorten the step and writes it back
        int32_t dy = by.y;
        // The qualified call skips overrides of MoveBy, so a script's offset moves the trinket
        // itself. The move limits still apply, as the base MoveBy asks the virtual ConstrainMove.
        trinket.ZQTrinket::MoveBy(dx, dy);
      });
  // Script writes go through the virtual SetAttribute, so a class that overrides it sees them as
  // well; the tag is a plain field and is set directly.
  members
      .Property(
          "x", [](ZQTrinket& trinket, int32_t x) { trinket.SetAttribute(kAttributeX, x); }, &ZQTrinket::X)
      .Property(
          "y", [](ZQTrinket& trinket, int32_t y) { trinket.SetAttribute(kAttributeY, y); }, &ZQTrinket::Y)
      .Property(
          "visible", [](ZQTrinket& trinket, int32_t on) { trinket.SetAttribute(kAttributeVisible, on); },
          &ZQTrinket::IsVisible)
      .Property(
          "movable", [](ZQTrinket& trinket, int32_t on) { trinket.SetAttribute(kAttributeMovable, on); },
          &ZQTrinket::IsMovable)
      .Property(
          "z", [](ZQTrinket& trinket, int32_t z) { trinket.SetAttribute(kAttributeZ, z); }, &ZQTrinket::Z)
      .Property(
          "touchy", [](ZQTrinket& trinket, int32_t on) { trinket.SetAttribute(kAttributeTouchy, on); },
          &ZQTrinket::IsTouchy)
      .Property("tag", &ZQTrinket::SetTag, &ZQTrinket::Tag)
      .ReadOnlyProperty("width", [](ZQTrinket& trinket) { return trinket.Bounds().Width(); })
      .ReadOnlyProperty("height", [](ZQTrinket& trinket) { return trinket.Bounds().Height(); });
}

// ---- Attributes ----

void ZQTrinket::SetAttribute(int32_t attribute, int32_t value, int32_t second_value) {
  ZQTrinketStage* stage = Stage();
  switch (attribute) {
    case kAttributeX:
    case kAttributeY:
    case kAttributePosition: {
      // Each of the three attributes is turned into a full target position, with the axis not
      // named keeping its value. At (10, 20), kAttributeY with 35 gives x 10 and y 35, which is an
      // offset of (0, 15). The move limits are not consulted here.
      const int32_t x = attribute == kAttributeY ? bounds_.Left() : value;
      const int32_t y = attribute == kAttributeX ? bounds_.Top() : attribute == kAttributeY ? value : second_value;
      if (x == bounds_.Left() && y == bounds_.Top()) return;
      // Subtracting in 64 bits keeps the distance between two far-apart 32-bit positions from
      // overflowing.
      OffsetBounds(int64_t{x} - bounds_.Left(), int64_t{y} - bounds_.Top());
      return;
    }
    case kAttributeZ:
      // The layers above are out of reach from here: a z of 40000 becomes 32764. An unchanged z
      // returns below without a re-sort, so setting the same z again does not lift the trinket
      // within its group.
      if (value > kHighestOrdinaryZ) value = kHighestOrdinaryZ;
      if (value == z_) return;
      // Repainted at the old depth first: below the lowest drawn z the re-sort repaints nothing.
      Invalidate();
      z_ = value;
      // The base version is named because a class may override Resort with nothing, and the list
      // order must still follow the new z.
      ZQTrinket::Resort();
      if (stage) stage->NoteZ(value);
      return;
    case kAttributeVisible: {
      // Invalidate ignores a hidden trinket, so hiding has to invalidate before visible_ is
      // written and showing has to do it after. A change from one nonzero value to another
      // repaints nothing.
      const bool showing = !visible_ && value;
      if (visible_ && !value) {
        Invalidate();
        if (ZQTrinketStage::HoveredTrinket() == this) ZQTrinketStage::ClearHoveredTrinket();
      }
      visible_ = value;
      // Repainted from the backdrop up: what the area shows now (a colour
      // effect's tint over it) is not drawn over a second time.
      if (showing) Invalidate();
      return;
    }
    case kAttributeMovable: movable_ = value; return;
    case kAttributeStamped: stamped_ = value; return;
    case kAttributeTouchy:
      touchy_ = value;
      // A trinket that stops reacting to the mouse must not go on holding it, so the current
      // trinket lets go here. Any other trinket keeps its mouse state.
      if (!value && stage && stage->CurrentTrinket() == this) {
        mouse_state_ = kMouseFree;
        stage->SetCurrentTrinket(nullptr);
      }
      return;
    default: return;
  }
}

void ZQTrinket::ChangeFlags(int32_t flags) {
  // TicksHeld reports changes of the no-tick bit, not calls. From flags 0x1, setting 0x3AF turns
  // bit 0x200 on and calls TicksHeld(true); setting 0x3AF again calls nothing. The new flags are
  // stored first, so an override already sees them.
  const bool was_held = HasFlag(kTrinketNoTick);
  flags_ = flags;
  if (HasFlag(kTrinketNoTick) != was_held) TicksHeld(!was_held);
}

void ZQTrinket::SetX(int32_t x) { SetAttribute(kAttributeX, x); }
void ZQTrinket::SetY(int32_t y) { SetAttribute(kAttributeY, y); }
void ZQTrinket::MoveTo(int32_t x, int32_t y) { SetAttribute(kAttributePosition, x, y); }

void ZQTrinket::GetPosition(int32_t& x, int32_t& y) const {
  x = bounds_.Left();
  y = bounds_.Top();
}

void ZQTrinket::SetZ(int32_t z) { SetAttribute(kAttributeZ, z); }

void ZQTrinket::BringToFront() {
  // The ordinary ceiling of SetAttribute applies: with a highest z of 7 the trinket gets 8, but
  // with 32764 the sum 32765 is cut back to 32764.
  if (ZQTrinketStage* stage = Stage()) SetAttribute(kAttributeZ, ZQSaturatedSum(stage->HighestZ(), 1));
}

void ZQTrinket::SendToBack() {
  if (ZQTrinketStage* stage = Stage()) SetAttribute(kAttributeZ, ZQSaturatedSum(stage->LowestZ(), -1));
}

void ZQTrinket::SetVisible(int32_t visible) { SetAttribute(kAttributeVisible, visible); }
void ZQTrinket::SetMovable(int32_t movable) { SetAttribute(kAttributeMovable, movable); }
void ZQTrinket::SetStamped(int32_t stamped) { SetAttribute(kAttributeStamped, stamped); }
void ZQTrinket::SetTouchy(int32_t touchy) { SetAttribute(kAttributeTouchy, touchy); }
void ZQTrinket::Show() { SetAttribute(kAttributeVisible, 1); }
void ZQTrinket::Hide() { SetAttribute(kAttributeVisible, 0); }
void ZQTrinket::EnableMoving() { SetAttribute(kAttributeMovable, 1); }
void ZQTrinket::DisableMoving() { SetAttribute(kAttributeMovable, 0); }
void ZQTrinket::Stamp() { SetAttribute(kAttributeStamped, 1); }
void ZQTrinket::Unstamp() { SetAttribute(kAttributeStamped, 0); }

void ZQTrinket::StampIntoBackdrop(bool keep_patch) {
  if (IsStamped()) return;
  ZQTrinketStage* stage = Stage();
  if (ZQBackdrop* backdrop = stage ? stage->Backdrop() : nullptr) {
    ZQCanvas* picture = backdrop->Canvas();
    if (keep_patch) {
      // The patch has to be saved before DrawStamp runs, or it would hold the stamp instead of
      // what the stamp covers. The picture may be null here, which is why StampArea takes a
      // pointer.
      SetAttribute(kAttributeStamped, 1);
      backdrop->SavePatch(StampArea(picture), this);
    }
    Invalidate();
    if (picture) DrawStamp(*picture);
  }
  // Without keep_patch the stamped flag stays 0, so the trinket can be shown, moved and stamped
  // again, leaving a picture each time.
  SetVisible(0);
  // Invalidate left a whole-redraw mark behind; the backdrop shows the picture now, so the mark is
  // dropped.
  SetUpdateState(kUpdateClean);
}

void ZQTrinket::UnstampFromBackdrop() {
  if (!IsStamped()) return;
  ZQTrinketStage* stage = Stage();
  if (ZQBackdrop* backdrop = stage ? stage->Backdrop() : nullptr) {
    backdrop->RestorePatch(this);
    SetAttribute(kAttributeStamped, 0);
  }
  SetVisible(1);
  // SetVisible repaints just when the trinket was hidden. This call covers one that was still
  // visible while stamped.
  Invalidate();
}

void ZQTrinket::DrawStamp(ZQCanvas&) {}
ZQRect ZQTrinket::StampArea(ZQCanvas*) { return Bounds(); }

void ZQTrinket::Resort() {
  if (ZQTrinketStage* stage = Stage()) {
    // A trinket that its class took out of the list stays out.
    if (stage->trinkets_.Remove(this)) stage->trinkets_.Insert(this);
  }
  Invalidate();
}

void ZQTrinket::SetTopLayer(int32_t level) {
  if (level < kTopLayerMovie || level > kTopLayerCursor) return;
  // Levels 0, 1 and 2 give 32765, 32766 and 32767. z_ is written directly because SetAttribute
  // would cut these values down to 32764.
  const int32_t z = kMovieLayerZ + level;
  if (z == z_) return;
  z_ = z;
  ZQTrinket::Resort();
}

// ---- Shape ----

ZQRegion ZQTrinket::Region() const { return RegionOfRect(bounds_); }

bool ZQTrinket::HitTest(const ZQPoint& point) {
  // The region is kept in a local because Area points into it; the emptiness test guards that
  // pointer.
  const ZQRegion region = Region();
  return !IsEmptyRegion(region) && region.Area()->ContainsPoint(point.X(), point.Y());
}

bool ZQTrinket::Intersects(ZQTrinket& other) { return RegionsMeet(Region(), other.Region()); }
// Goes through the virtual Intersects, so a class that overrides that one changes both tests.
bool ZQTrinket::Touches(ZQTrinket& other) { return Intersects(other); }
bool ZQTrinket::IntersectsRegion(const ZQRegion& region) { return RegionsMeet(Region(), region); }

bool ZQTrinket::IntersectsRect(const ZQRect& rect) {
  const ZQRegion region = Region();
  return !IsEmptyRegion(region) && rect.Width() > 0 && rect.Height() > 0 && region.Area()->OverlapsRect(rect.ToHost());
}

bool ZQTrinket::AcceptsPoint(const ZQPoint& point) {
  // The hit shape lies within the bounds: a point outside them is turned away
  // before anything costlier is asked (the stage asks every trinket in turn).
  if (!touchy_ || !visible_ || HasFlag(kTrinketIgnoresMouseDown) || !bounds_.ContainsPoint(point)) return false;
  ZQTrinketStage* stage = Stage();
  return stage && z_ >= stage->LowestMouseZ() && HitTest(point);
}

// ---- Invalidation ----

int ZQTrinket::BufferCount() const {
  ZQTrinketStage* stage = Stage();
  return stage && stage->FlipsPages() ? 2 : 1;
}

void ZQTrinket::MarkStageDirty() {
  ZQTrinketStage* stage = Stage();
  // While PlanRepaint works on this trinket, redrawing_ points to it and the marking stays quiet.
  // Otherwise drawing one frame would order the next, and a still stage would never come to rest.
  if (stage && stage->redrawing_ != this) stage->MarkDirty();
}

void ZQTrinket::Invalidate() {
  ZQTrinketStage* stage = Stage();
  // The request uses the present bounds, z and visibility. Code about to change one of them must
  // therefore call this first if the old area needs repainting.
  if (!stage || !visible_ || z_ < stage->LowestDrawnZ()) return;
  MarkForRedraw();
  stage->AddPendingRegion(RegionOfRect(PaintedArea()));
}

// The region is in stage coordinates, like PaintedArea, not relative to the trinket's corner.
void ZQTrinket::InvalidateRegion(const ZQRegion& region) {
  ZQTrinketStage* stage = Stage();
  if (!stage || !visible_ || z_ < stage->LowestDrawnZ()) return;
  ZQTrinket::MarkRegionForRedraw(region);
  stage->AddPendingRegion(region);
}

void ZQTrinket::MarkForRedraw() {
  SetUpdateRegion(RegionOfRect(PaintedArea()));
  SetUpdateState(kUpdateWhole);
  MarkStageDirty();
}

void ZQTrinket::MarkRegionForRedraw(const ZQRegion& region) {
  // A whole redraw asked for already covers any part: it is never narrowed.
  for (int buffer = 0; buffer < BufferCount(); ++buffer) {
    if (update_state_[buffer] == kUpdateWhole) continue;
    // The new region replaces the old one: marking A and then B leaves just B. AddRegionForRedraw
    // leaves A and B together. The whole-redraw test is made per buffer because the buffers are
    // cleaned at different times.
    update_region_[buffer] = region;
    update_state_[buffer] = kUpdateRegion;
  }
  MarkStageDirty();
}

void ZQTrinket::AddRegionForRedraw(const ZQRegion& region) {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) {
    if (update_state_[buffer] == kUpdateWhole) continue;
    update_region_[buffer].Unite(region);
    update_state_[buffer] = kUpdateRegion;
  }
  MarkStageDirty();
}

void ZQTrinket::SetUpdateRegion(const ZQRegion& region) {
  // With page flipping a change has to reach both buffers, each of which is drawn in a pass of its
  // own, so requests are written to both and Redraw cleans one at a time.
  for (int buffer = 0; buffer < BufferCount(); ++buffer) update_region_[buffer] = region;
}

void ZQTrinket::AddUpdateRegion(const ZQRegion& region) {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) update_region_[buffer].Unite(region);
}

void ZQTrinket::SetUpdateState(int32_t state) {
  for (int buffer = 0; buffer < BufferCount(); ++buffer) update_state_[buffer] = state;
}

// ---- Bounds and moves ----

void ZQTrinket::BoundsChanged() {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  ZQPoint mouse;
  stage->GetMousePosition(mouse, nullptr);
  stage->UpdateHover(mouse, false);
}

// Asks for no repaint. A visible trinket that changes place this way needs an Invalidate
// beforehand, which covers the old area and makes Redraw draw whole at the new one.
void ZQTrinket::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  bounds_.Set(left, top, right, bottom);
  BoundsChanged();
}

void ZQTrinket::SetBoundsRect(const ZQRect& rect) {
  bounds_ = rect;
  BoundsChanged();
}

void ZQTrinket::OffsetBounds(int64_t dx, int64_t dy) {
  // Clears the old place. The new place needs no request of its own: the whole-redraw mark makes
  // Redraw draw there and add that area to the frame region.
  Invalidate();
  bounds_.Offset(dx, dy);
}

void ZQTrinket::MoveBy(int32_t& dx, int32_t& dy) {
  // From here on dx and dy hold the step really taken, so that a container can move its children
  // by the same amount. A step cut to (0, 0) repaints nothing.
  ConstrainMove(dx, dy);
  if (bounds_.IsNotEmpty()) {
    int64_t fit_x = dx, fit_y = dy;
    bounds_.FitOffset(fit_x, fit_y);
    dx = static_cast<int32_t>(fit_x);
    dy = static_cast<int32_t>(fit_y);
  }
  if (dx == 0 && dy == 0) return;
  OffsetBounds(dx, dy);
}

void ZQTrinket::MoveSelfBy(int32_t& dx, int32_t& dy) { ZQTrinket::MoveBy(dx, dy); }

// Returns the step allowed on one axis and remembers in virtual_position where an unlimited move
// would have led. With limits 0 to 540 and position 500, a delta of 60 asks for 560: the result is
// 40, the trinket waits at 540, and 560 is kept. A delta of -10 makes that 550, still outside, so
// the result is 0. A delta of -20 makes it 530, and the result is -10. The trinket thus rejoins
// the pointer without having slipped against it.
int32_t ZQTrinket::ConstrainAxis(int32_t delta, int32_t position, int32_t minimum, int32_t maximum,
                                 int32_t& virtual_position, int32_t& outside) {
  // Limits narrower than the trinket leave no place for it: it stays where it is on this axis.
  if (minimum > maximum) return 0;
  int32_t final_position = position;
  if (outside) {
    virtual_position = ZQSaturatedSum(virtual_position, delta);
    if (virtual_position >= minimum && virtual_position <= maximum) {
      final_position = virtual_position;
      outside = 0;
    }
  } else {
    const int32_t moved = ZQSaturatedSum(position, delta);
    if (moved > maximum) {
      virtual_position = moved;
      outside = 1;
      final_position = maximum;
    } else if (moved < minimum) {
      virtual_position = moved;
      outside = 1;
      final_position = minimum;
    } else {
      final_position = moved;
    }
  }
  // A delta of 0 can still move a trinket that starts beyond a limit: at 600 with a maximum of 540
  // the result is -60.
  return ZQSaturatedSum(final_position, -int64_t{position});
}

void ZQTrinket::ConstrainMove(int32_t& dx, int32_t& dy) {
  if (!Defaults().move_limits_enabled || !limits_on_) return;
  // The largest allowed left edge is the right limit less the width, so 640 and a width of 100
  // give 540. A width of 700 gives -60, below a minimum of 0, and ConstrainAxis then refuses the
  // move on this axis.
  dx = ConstrainAxis(dx, bounds_.Left(), move_limits_.Left(),
                     ZQSaturatedSum(move_limits_.Right(), -int64_t{bounds_.Width()}), virtual_x_, outside_x_);
  dy = ConstrainAxis(dy, bounds_.Top(), move_limits_.Top(),
                     ZQSaturatedSum(move_limits_.Bottom(), -int64_t{bounds_.Height()}), virtual_y_, outside_y_);
}

void ZQTrinket::SetGrid(int32_t step_x, int32_t step_y, int32_t origin_x, int32_t origin_y) {
  grid_step_x_ = step_x;
  grid_step_y_ = step_y;
  grid_origin_x_ = origin_x;
  grid_origin_y_ = origin_y;
}

void ZQTrinket::SnapToGrid() {
  if (grid_step_x_ == 0 && grid_step_y_ == 0) return;
  if (snap_area_.IsNotEmpty() && !snap_area_.Overlaps(bounds_)) return;
  // Gives the distance to the nearest grid line. With position 47, origin 5 and step 20, the
  // quotient 2.1 rounds to 2, the line lies at 45 and the offset is -2. A step of 0 leaves its
  // axis alone, even when the other axis snaps.
  auto offset_to_grid = [](int32_t position, int32_t origin, int32_t step) {
    if (step == 0) return 0;
    const int32_t steps = script_numbers::RoundHalfDown(static_cast<double>(int64_t{position} - origin) / step);
    return ZQSaturate(origin + static_cast<int64_t>(step) * steps - position);
  };
  int32_t dx = offset_to_grid(bounds_.Left(), grid_origin_x_, grid_step_x_);
  int32_t dy = offset_to_grid(bounds_.Top(), grid_origin_y_, grid_step_y_);
  // The move limits can shorten this step and leave the trinket off the grid.
  MoveBy(dx, dy);
  // MoveBy is virtual, and an override may call out and destroy the trinket, so its fields are not
  // touched again before this check.
  if (IsGone()) return;
  // The drag is over: a position remembered beyond a limit would otherwise hold back the first
  // steps of the next one.
  ClearMoveRemainder();
}

// ---- Input and cursors ----

void ZQTrinket::SetHandler(ZQTrinketHandler slot, const ZQFunctor* handler) {
  // Values outside the slots are ignored, kHandlerCount included, as it is the array's size and
  // not a slot.
  if (slot >= 0 && slot < kHandlerCount) handlers_[slot].Set(handler);
}

void ZQTrinket::FlyOn() { RunHandler(kHandlerFlyOn); }
void ZQTrinket::FlyOff() { RunHandler(kHandlerFlyOff); }
void ZQTrinket::KeyDown() { RunHandler(kHandlerKey); }
void ZQTrinket::MouseDown() { RunHandler(kHandlerMouseDown); }
void ZQTrinket::MouseUp() { RunHandler(kHandlerMouseUp); }
void ZQTrinket::MouseMove() { RunHandler(kHandlerMouseMove); }
void ZQTrinket::DoubleClick() { RunHandler(kHandlerDoubleClick); }

bool ZQTrinket::TakesDoubleClick() const {
  const ZQFunctor* handler = Handler(kHandlerDoubleClick);
  return (handler && handler->MayAct()) || HandlesScriptEvent("dblClick");
}

void ZQTrinket::ShowGrabCursor() {
  if (ZQTrinketStage* stage = Stage()) stage->ApplyCursor(grab_cursor_);
}

void ZQTrinket::ShowHoverCursor() {
  if (ZQTrinketStage* stage = Stage()) stage->ApplyCursor(hover_cursor_);
}

void ZQTrinket::ShowDefaultCursor() {
  if (ZQTrinketStage* stage = Stage()) stage->ApplyCursor(ZQTrinketStage::StageDefaultCursor());
}

void ZQTrinket::SetHoverCursor(ZQCursor* cursor) {
  hover_cursor_ = cursor;
  // The field is set first so that the refresh finds the new cursor.
  if (ZQTrinketStage* stage = Stage()) stage->RefreshHover(true);
}

void ZQTrinket::SetCapture(bool take, bool track_hover) {
  ZQTrinketStage* stage = Stage();
  if (take) {
    if (stage) stage->SetCurrentTrinket(this);
    mouse_state_ = track_hover ? kMouseCapturedHover : kMouseCaptured;
    return;
  }
  // Letting go must not take the mouse from another trinket that has become current since. The
  // trinket's own state is reset in either case.
  if (stage && stage->CurrentTrinket() == this) stage->SetCurrentTrinket(nullptr);
  mouse_state_ = kMouseFree;
}

bool ZQTrinket::IsCaptured(bool* tracks_hover) const {
  // Written whether or not the mouse is captured. kMousePressed does not count as captured.
  if (tracks_hover) *tracks_hover = mouse_state_ == kMouseCapturedHover;
  return mouse_state_ == kMouseCaptured || mouse_state_ == kMouseCapturedHover;
}

ZQCanvas* ZQTrinket::StageCanvas() const {
  ZQTrinketStage* stage = Stage();
  return stage ? stage->OffscreenCanvas() : nullptr;
}

// ---- The redraw step ----

ZQTrinket::Repaint ZQTrinket::PlanRepaint(ZQTrinketStage& stage, int k) {
  // Decides from this buffer's marks and the region the frame has repainted so far. A whole redraw
  // already asked for needs no further test.
  if (update_state_[k] == kUpdateWhole) return Repaint::kWhole;
  const ZQRegion& frame = stage.FrameRegion(k);
  const ZQRect area = PaintedArea();
  if (update_state_[k] == kUpdateClean && !area.IntersectsRegion(frame)) return Repaint::kNothing;
  // The frame has replaced all the pixels under the trinket, so nothing of its old picture is left
  // to keep.
  if (area.IsInsideRegion(frame)) {
    MarkForRedraw();
    return Repaint::kWhole;
  }
  // What the frame repaints under the trinket joins its update area.
  const ZQRegion overlap = RegionOfRect(area).Intersection(frame);
  if (!IsEmptyRegion(overlap)) {
    // With an old update area of (0, 0, 10, 10) and an overlap of (30, 0, 40, 10), this mode
    // repaints (0, 0, 40, 10), while the exact mode keeps two separate pieces and leaves the gap
    // alone.
    if (redraw_mode_ == kRedrawBoundingRect) {
      MarkRegionForRedraw(RegionOfRect(update_region_[k].Bounds().Union(overlap.Bounds())));
    } else {
      AddRegionForRedraw(overlap);
    }
  }
  // The bounding box decides, not the exact shape: pieces at both ends of a trinket 40 wide have a
  // box that covers it, so it is drawn whole instead of through a clip with a hole.
  if (area.IsInside(update_region_[k].Bounds())) {
    MarkForRedraw();
    return Repaint::kWhole;
  }
  return Repaint::kPartial;
}

void ZQTrinket::Redraw(int buffer) {
  ZQTrinketStage* stage = Stage();
  // The same conditions as in Invalidate. A trinket turned away here keeps its marks.
  if (!stage || !visible_ || z_ < stage->LowestDrawnZ()) return;
  // The marks have two slots, so the buffer number is reduced to 0 or 1.
  const int k = buffer & 1;
  // The marks made while planning are used up by this step; they ask for no further frame.
  stage->redrawing_ = this;
  const Repaint repaint = PlanRepaint(*stage, k);
  stage->redrawing_ = nullptr;
  if (repaint == Repaint::kNothing) return;
  // What is repainted grows the frame region, so that trinkets above follow.
  stage->AddDirtyRegion(repaint == Repaint::kWhole ? RegionOfRect(PaintedArea()) : update_region_[k]);

  // The clip: the repainted part, within the move limits when the trinket clips to them.
  std::optional<ZQRegion> clip;
  // Inside the limits the extra clip would cut nothing and is skipped. A trinket from x 600 to 700
  // with a right limit of 640 is drawn up to 640.
  if (clip_flag_ && !bounds_.IsInside(move_limits_)) {
    if (repaint == Repaint::kPartial) {
      SetUpdateRegion(update_region_[k].Intersection(RegionOfRect(move_limits_)));
      clip = update_region_[k];
    } else {
      clip = RegionOfRect(move_limits_);
    }
  } else if (repaint == Repaint::kPartial) {
    clip = update_region_[k];
  }
  // An empty clip leaves nothing to draw; it never means "no clip".
  if (!clip || !IsEmptyRegion(*clip)) {
    ZQCanvas* canvas = stage->OffscreenCanvas();
    if (clip) canvas->SetClipRegion(*clip);
    Draw();
    // The canvas is shared, so a clip left in place would also cut the trinkets drawn next.
    if (clip) canvas->SetClipRegion(ZQRegion());
  }
  // The buffer counts as clean even when an empty clip left nothing to draw. The other buffer
  // keeps its state until its own pass.
  update_region_[k].Clear();
  update_state_[k] = kUpdateClean;
}
