#pragma once
// ZQTrinket: the base of every visible script object on a stage; every
// picture a script can place (sprites, texts, buttons, dialog parts, movies,
// sprite cursors) derives from it.
//
// A trinket belongs to one ZQTrinketStage for its whole life. It has bounds
// on the stage canvas (right and bottom excluded), a depth z (larger is
// nearer the viewer), visibility and mouse attributes, a flag word that masks
// input, native handlers for mouse and key input, and two cursors. It never
// draws on its own: it reports changes by invalidating (Invalidate,
// InvalidateRegion, MarkForRedraw), and the stage's frame update calls
// Redraw, which calls Draw with the canvas clipped to what needs repainting.
//
// Writing a trinket class:
// - Override Draw (paint the trinket into StageCanvas() at Bounds()) and
//   Clone (construct the copy with the copy constructor, then
//   CopyScriptObject(this, copy)). Set the bounds with SetBounds or
//   SetBoundsRect; call Invalidate before a change of appearance that the
//   stage must repaint, or MarkForRedraw when only the trinket itself changes
//   over the same pixels.
// - Override Tick for per-frame work, and the input operations (MouseDown,
//   MouseUp, MouseMove, DoubleClick, KeyDown, FlyOn, FlyOff) to react to
//   input; the base ones run the native handlers. The stage fires the script
//   events after them.
// - Override Region for a hit shape other than the bounds (within them: the
//   stage's point search turns away points outside the bounds first);
//   HitTest and the intersection tests follow it.
// - RegisterMembers first calls the base class's, then declares the class's
//   own members with ZQScriptMembers (engine/script/members.h).
//
// Lifetime: a trinket is destroyed with DestroyObject (or deleted by its
// owner). It leaves its stage at once, its area is repainted, and the stage
// forgets it as current, hovered or focused trinket; its memory lives on
// until the dispatch in progress ends. Any code that calls out (a handler, a
// script event, a virtual operation a script class may override) and then
// touches the trinket again checks IsGone first, or holds it in a ZQWeak.
// Owners of other trinkets hold them in ZQWeak: the stage may destroy a
// child before its owner.
#include <cstdint>
#include <string>

#include "engine/platform/application.h"
#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/callback_slot.h"
#include "engine/script/object.h"

class ZQCanvas;
class ZQCursor;
class ZQTrinketStage;

// Flag bits: what a trinket ignores.
enum ZQTrinketFlag : int32_t {
  kTrinketIgnoresMouseDown = 0x1,  // also not found by the stage's point search
  kTrinketIgnoresMouseUp = 0x2,
  kTrinketIgnoresMouseMove = 0x4,
  kTrinketIgnoresDoubleClick = 0x8,
  kTrinketIgnoresKeys = 0x20,  // keys are dropped while it has the key focus
  kTrinketNoFlyOn = 0x80,
  kTrinketNoFlyOff = 0x100,
  kTrinketNoTick = 0x200,
  // Every input bit and the no-tick bit: what dialogs and the pause command set.
  kTrinketStandStill = 0x3AF,
};

// The attributes of SetAttribute.
enum ZQTrinketAttribute : int32_t {
  kAttributeX = 0,
  kAttributeY = 1,
  kAttributePosition = 2,  // value x, second value y
  kAttributeZ = 3,
  kAttributeVisible = 4,
  kAttributeMovable = 5,
  kAttributeStamped = 6,
  kAttributeTouchy = 7,
};

// Depths. Ordinary trinkets use z up to kHighestOrdinaryZ; the three layers
// above are set only through SetTopLayer.
inline constexpr int32_t kHighestOrdinaryZ = 32764;
inline constexpr int32_t kMovieLayerZ = 32765;
inline constexpr int32_t kDialogLayerZ = 32766;
inline constexpr int32_t kCursorLayerZ = 32767;
// The top layers by SetTopLayer level.
enum ZQTopLayer : int32_t { kTopLayerMovie = 0, kTopLayerDialog = 1, kTopLayerCursor = 2 };

// How the mouse holds a trinket.
enum ZQMouseState : int32_t {
  kMousePressed = 0,  // held by a mouse down without capture
  kMouseFree = 1,
  kMouseCaptured = 2,       // SetCapture
  kMouseCapturedHover = 3,  // SetCapture with hover tracking
};

// How an overlap with the frame region becomes the trinket's update area.
enum ZQRedrawMode : int32_t {
  kRedrawBoundingRect = 1,  // the bounding box of the old update area and the overlap
  kRedrawExactRegion = 2,   // the union of both
};

// Per stage buffer: what the next draw pass must repaint of the trinket.
enum ZQUpdateState : int32_t {
  kUpdateClean = 0,
  kUpdateRegion = 1,  // the update region
  kUpdateWhole = 2,   // the whole bounds
};

// The native handler slots.
enum ZQTrinketHandler : int32_t {
  kHandlerMouseDown,
  kHandlerMouseUp,
  kHandlerMouseMove,
  kHandlerDoubleClick,
  kHandlerKey,
  kHandlerFocusLost,
  kHandlerFlyOn,
  kHandlerFlyOff,
  kHandlerCount,
};

// A region of the rectangle's pixels; empty (never a stray pixel) for a
// rectangle without area, the empty rectangle included.
ZQRegion RegionOfRect(const ZQRect& rect);
// Whether a region holds no pixel (an unset region holds none).
bool IsEmptyRegion(const ZQRegion& region);

class ZQTrinket : public ZQScriptObject {
 public:
  // Joins the stage's list above every trinket of equal or lower z, and asks
  // to be drawn. The flags start as the stage's new-trinket flags.
  ZQTrinket(ZQTrinketStage* stage, int32_t redraw_mode = kRedrawExactRegion);
  ZQTrinket& operator=(const ZQTrinket&) = delete;

  // ---- Virtual operations, in slot order ----
  // Clone, WriteArgs and RegisterMembers are ZQScriptObject's.
  ZQScriptObject* Clone() override = 0;
  // "left top right bottom" of the bounds.
  void WriteArgs(std::string& out) const override;
  // The events "mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"; the
  // methods "place" and "offset"; the properties "x", "y", "visible",
  // "movable", "z", "touchy", "tag" and the read-only "width" and "height".
  void RegisterMembers() override;
  // Frames per second this trinket would like; 1.
  virtual int32_t DesiredFrameRate() { return 1; }
  // A dialog button's mnemonic; 0.
  virtual int32_t AcceleratorKey() { return 0; }
  // Asks for part of the trinket to be repainted (with what lies under it).
  // Nothing while it is hidden or below the stage's lowest drawn z.
  virtual void InvalidateRegion(const ZQRegion& region);
  // Asks for the whole trinket to be repainted, with what lies under its painted area.
  virtual void Invalidate();
  // While the stage manages cursors: the grab (hover) cursor over the stage window.
  virtual void ShowGrabCursor();
  virtual void ShowHoverCursor();
  // The one way attributes change; see ZQTrinketAttribute.
  virtual void SetAttribute(int32_t attribute, int32_t value, int32_t second_value = 0);
  // The trinket's shape; the bounds in the base. A value, so that any number of results live at once.
  virtual ZQRegion Region() const;
  // The point lies in Region.
  virtual bool HitTest(const ZQPoint& point);
  // The two Regions meet.
  virtual bool Intersects(ZQTrinket& other);
  virtual bool Touches(ZQTrinket& other);
  virtual bool IntersectsRegion(const ZQRegion& region);
  // Part of the rectangle lies in Region.
  virtual bool IntersectsRect(const ZQRect& rect);
  virtual const ZQRect& Bounds() const { return bounds_; }
  // What the trinket's pixels may cover, repainted when it changes or moves:
  // the bounds in the base; a class that draws past them widens it.
  virtual ZQRect PaintedArea() const { return bounds_; }
  // Moves to its z place in the stage list (on top of its z group), then
  // Invalidate. Classes whose pressing must not bring them forward override
  // it with nothing; SetTopLayer still re-sorts with this base operation.
  virtual void Resort();
  virtual void SetX(int32_t x);
  virtual int32_t X() const { return bounds_.Left(); }
  virtual void SetY(int32_t y);
  virtual int32_t Y() const { return bounds_.Top(); }
  virtual void MoveTo(int32_t x, int32_t y);
  virtual void GetPosition(int32_t& x, int32_t& y) const;
  virtual void SetZ(int32_t z);
  virtual int32_t Z() const { return z_; }
  // z one above the stage's highest (one below its lowest) z.
  virtual void BringToFront();
  virtual void SendToBack();
  virtual void SetVisible(int32_t visible);
  virtual int32_t IsVisible() const { return visible_; }
  virtual void SetMovable(int32_t movable);
  virtual int32_t IsMovable() const { return movable_; }
  virtual void SetStamped(int32_t stamped);
  virtual int32_t IsStamped() const { return stamped_; }
  virtual void SetTouchy(int32_t touchy);
  virtual int32_t IsTouchy() const { return touchy_; }
  virtual void Show();
  virtual void Hide();
  virtual void EnableMoving();
  virtual void DisableMoving();
  // Only the stamped flag; picture classes also draw themselves into the backdrop.
  virtual void Stamp();
  virtual void Unstamp();
  // Input operations: each runs its native handler when one is set. The
  // stage calls them and fires the matching script event afterwards.
  virtual void FlyOn();
  virtual void FlyOff();
  virtual void KeyDown();
  virtual void MouseDown();
  virtual void MouseUp();
  virtual void MouseMove();
  virtual void DoubleClick();
  // Whether a double click does anything here: a native handler that may act
  // or a script's "dblClick" handler. Classes that act on double clicks of
  // their own say so.
  virtual bool TakesDoubleClick() const;
  // Called by the stage on mouse up before MouseUp: moves the trinket onto
  // its grid when grid steps are set.
  virtual void SnapToGrid();
  // The limited move: ConstrainMove may shorten dx and dy, which the caller
  // reads back. Containers override it to move their children too.
  virtual void MoveBy(int32_t& dx, int32_t& dy);
  // The base MoveBy, moving only the trinket itself.
  virtual void MoveSelfBy(int32_t& dx, int32_t& dy);
  // The update area becomes the painted area (state whole), or the region (state
  // region), or grows by the region; a whole redraw already asked for stays
  // whole. The stage is marked dirty. Nothing is added to the stage's
  // pending area: what lies under is not repainted.
  virtual void MarkForRedraw();
  virtual void MarkRegionForRedraw(const ZQRegion& region);
  virtual void AddRegionForRedraw(const ZQRegion& region);
  // Hover tracking runs again at the mouse position, since the trinket under it may have changed.
  virtual void BoundsChanged();
  virtual void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void SetBoundsRect(const ZQRect& rect);
  // Buffer 0, and buffer 1 when the stage flips pages.
  virtual void SetUpdateRegion(const ZQRegion& region);
  virtual void AddUpdateRegion(const ZQRegion& region);
  virtual void SetUpdateState(int32_t state);
  // One step per stage tick pass (skipped while kTrinketNoTick is set).
  virtual void Tick() {}
  // Milliseconds from `clock` (the stage clock now) until Tick has work
  // again (the loop's kIdleDueNextFrame and kIdleNotDue), so that a still
  // stage lets the program sleep. A class that overrides Tick overrides this too.
  virtual uint32_t MillisecondsUntilTick(uint32_t /*clock*/) const { return kIdleNotDue; }
  // The stage stops ticking the trinket (kTrinketNoTick set: a pause holds
  // it) or ticks it again; nothing in the base.
  virtual void TicksHeld(bool /*held*/) {}
  // Paints the trinket into StageCanvas(); the canvas is clipped to what the frame repaints.
  virtual void Draw() = 0;
  // The frame's redraw step for `buffer`: decides what of the trinket the
  // growing frame region makes stale, adds it to the frame region, and draws.
  virtual void Redraw(int buffer);
  // Shortens a move so that the bounds stay inside the move limits; past a
  // limit the trinket waits there until the pointer comes back.
  virtual void ConstrainMove(int32_t& dx, int32_t& dy);
  // While the stage manages cursors: the stage default cursor over the stage window.
  virtual void ShowDefaultCursor();

  // ---- Plain operations ----
  // The owning stage; null once the stage is destroyed.
  ZQTrinketStage* Stage() const { return stage_.Get(); }
  // The stage's offscreen canvas; null without a stage.
  ZQCanvas* StageCanvas() const;
  const ZQRect* MoveLimits() const { return &move_limits_; }
  void SetMoveLimits(const ZQRect& limits) { move_limits_ = limits; }
  // Forgets a move held at a limit.
  void ClearMoveRemainder() { outside_x_ = outside_y_ = 0; }
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t Id() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  int32_t Flags() const { return flags_; }
  // Setting or clearing kTrinketNoTick tells the trinket (TicksHeld).
  void SetFlags(int32_t bits) { ChangeFlags(flags_ | bits); }
  void ClearFlags(int32_t bits) { ChangeFlags(flags_ & ~bits); }
  bool HasFlag(int32_t bit) const { return (flags_ & bit) != 0; }
  int32_t RedrawMode() const { return redraw_mode_; }
  int32_t MouseState() const { return mouse_state_; }
  void SetMouseState(int32_t state) { mouse_state_ = state; }
  int32_t ClipFlag() const { return clip_flag_; }
  // When set, drawing is clipped to the move limits.
  void SetClipFlag(int32_t clip) { clip_flag_ = clip; }
  int32_t LimitsOn() const { return limits_on_; }
  // 0 exempts the trinket from move limits.
  void SetLimitsOn(int32_t on) { limits_on_ = on; }
  int32_t UpdateState(int buffer) const { return update_state_[buffer & 1]; }
  const ZQRegion& UpdateRegion(int buffer) const { return update_region_[buffer & 1]; }
  // SnapToGrid's settings: steps of 0 on both axes switch it off; an empty
  // snap area snaps everywhere, another only when it overlaps the bounds.
  void SetGrid(int32_t step_x, int32_t step_y, int32_t origin_x, int32_t origin_y);
  void SetSnapArea(const ZQRect& area) { snap_area_ = area; }
  // Whether the stage's point search may find the trinket at the point.
  bool AcceptsPoint(const ZQPoint& point);

  // Handler setters keep a clone of the functor (null clears). A handler may
  // replace or clear itself while it runs.
  void SetHandler(ZQTrinketHandler slot, const ZQFunctor* handler);
  ZQFunctor* Handler(ZQTrinketHandler slot) const { return handlers_[slot].Get(); }
  void SetMouseDownHandler(const ZQFunctor* handler) { SetHandler(kHandlerMouseDown, handler); }
  void SetMouseUpHandler(const ZQFunctor* handler) { SetHandler(kHandlerMouseUp, handler); }
  void SetMouseMoveHandler(const ZQFunctor* handler) { SetHandler(kHandlerMouseMove, handler); }
  void SetDoubleClickHandler(const ZQFunctor* handler) { SetHandler(kHandlerDoubleClick, handler); }
  void SetKeyHandler(const ZQFunctor* handler) { SetHandler(kHandlerKey, handler); }
  void SetFocusLostHandler(const ZQFunctor* handler) { SetHandler(kHandlerFocusLost, handler); }
  void SetFlyOnHandler(const ZQFunctor* handler) { SetHandler(kHandlerFlyOn, handler); }
  void SetFlyOffHandler(const ZQFunctor* handler) { SetHandler(kHandlerFlyOff, handler); }
  // Runs a handler; false when none is set.
  bool RunHandler(ZQTrinketHandler slot) { return handlers_[slot].Invoke(); }

  // Cursors are not owned.
  void SetGrabCursor(ZQCursor* cursor) { grab_cursor_ = cursor; }
  ZQCursor* GrabCursor() const { return grab_cursor_; }
  // Shows the new cursor at once when the trinket is under the mouse.
  void SetHoverCursor(ZQCursor* cursor);
  ZQCursor* HoverCursor() const { return hover_cursor_; }

  // Takes the mouse (the trinket becomes the stage's current trinket and gets
  // every mouse event until it lets go), with hover tracking when asked; or
  // lets it go.
  void SetCapture(bool take, bool track_hover = false);
  // True while captured; `tracks_hover` tells whether with hover tracking.
  bool IsCaptured(bool* tracks_hover = nullptr) const;
  // Moves to a top layer (kTopLayerMovie, kTopLayerDialog, kTopLayerCursor);
  // the stage's z range is left as it is.
  void SetTopLayer(int32_t level);

  // Engine-wide cursors copied into each new trinket; null until start-up sets them.
  static void SetDefaultGrabCursor(ZQCursor* cursor);
  static ZQCursor* DefaultGrabCursor();
  static void SetDefaultHoverCursor(ZQCursor* cursor);
  static ZQCursor* DefaultHoverCursor();

 protected:
  ~ZQTrinket() override;

  // A copy on the same stage, placed like a new trinket: every field, its own
  // clones of the handlers (those bound to `other` are bound to the copy),
  // the update regions. The copy holds no mouse.
  ZQTrinket(const ZQTrinket& other);

  // DestroyObject: leave the stage at once: drop the key focus, repaint the
  // area, unlink, and stop being current or hovered. A class that overrides
  // it calls this one last.
  void OnDestroy() override;

  // How picture classes stamp: the trinket draws itself into the stage's
  // backdrop (DrawStamp) and hides. With `keep_patch` it counts as stamped and
  // the backdrop keeps what the stamp covers, which UnstampFromBackdrop puts
  // back before showing the trinket again; without, the stamp is for good.
  void StampIntoBackdrop(bool keep_patch);
  void UnstampFromBackdrop();
  // What a stamp leaves in the backdrop's picture, and the area of the
  // picture it may cover (the bounds unless the class draws past them).
  virtual void DrawStamp(ZQCanvas& picture);
  virtual ZQRect StampArea(ZQCanvas* picture);

 private:
  friend class ZQTrinketStage;

  // Joins the stage list at its z place and asks to be drawn.
  void JoinStage();
  void ChangeFlags(int32_t flags);
  // Moves the bounds (not the empty rectangle) by the offset, repainting the old area first.
  void OffsetBounds(int64_t dx, int64_t dy);
  enum class Repaint { kNothing, kWhole, kPartial };
  // The first half of the redraw step: what of the trinket the frame region makes stale.
  Repaint PlanRepaint(ZQTrinketStage& stage, int k);
  // One axis of ConstrainMove.
  static int32_t ConstrainAxis(int32_t delta, int32_t position, int32_t minimum, int32_t maximum,
                               int32_t& virtual_position, int32_t& outside);
  // 2 while the stage flips pages, else 1.
  int BufferCount() const;
  void MarkStageDirty();

  int32_t redraw_mode_;
  int32_t update_state_[2] = {kUpdateClean, kUpdateClean};
  ZQRegion update_region_[2];
  ZQWeak<ZQTrinketStage> stage_;
  int32_t mouse_state_ = kMouseFree;
  int32_t flags_ = 0;
  int32_t limits_on_ = 1;
  ZQRect snap_area_;
  ZQRect bounds_;
  int32_t z_ = 0;
  int32_t id_ = 0;
  int32_t tag_ = 0;
  ZQRect move_limits_;
  int32_t clip_flag_ = 0;
  int32_t touchy_ = 1;
  int32_t grid_step_x_ = 0;
  int32_t grid_step_y_ = 0;
  int32_t grid_origin_x_ = 0;
  int32_t grid_origin_y_ = 0;
  int32_t virtual_x_ = 0;
  int32_t virtual_y_ = 0;
  int32_t outside_x_ = 0;
  int32_t outside_y_ = 0;
  int32_t visible_;
  int32_t movable_ = 1;
  int32_t stamped_ = 0;
  ZQCallbackSlot handlers_[kHandlerCount];
  ZQCursor* hover_cursor_;
  ZQCursor* grab_cursor_;
};

// Visibility of new trinkets (1); the animated cursor builds its inner animation hidden.
void SetDefaultTrinketVisibility(int32_t visible);
int32_t DefaultTrinketVisibility();
// The move-limit switch (on); owners turn it off around moves that must ignore limits.
void SetMoveLimitsEnabled(bool enabled);
bool MoveLimitsEnabled();
// Puts the new trinkets' visibility and cursors and the move-limit switch back as at the program's start.
void ResetTrinketDefaults();
