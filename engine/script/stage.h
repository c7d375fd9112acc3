#pragma once
// ZQTrinketStage: the play area. A child window that holds the trinkets in
// drawing order, draws them into an 8-bit offscreen canvas over its backdrop
// and copies what changed to the window; it also turns the window's mouse
// and key messages into trinket operations and script events.
//
// Frame update (an idle task, once per loop pass): every trinket's Tick from
// bottom to top; the after-tick hook; then, when anything was invalidated,
// the backdrop repaints the pending area, every trinket that meets the
// growing frame region redraws itself (ZQTrinket::Redraw), and the frame
// region is copied to the window while blitting is enabled by the game or by
// a shown dialog.
//
// The stage clock is the host clock less the time the stage was suspended
// and the time the sound system reports (a paused audio device, a mixer that
// fell behind); animations time themselves by it. While the device is paused
// (a dialog is up) the clock runs on for what ticks meanwhile, the dialog's
// own trinkets; the device's resume takes the time back, so that after the
// dialog the game's clock reads as if no time had passed, and what stood
// still goes on without catching up or waiting.
//
// Input: a mouse down goes to the topmost trinket that accepts the point
// (touchy, visible, not ignoring mouse downs, at or above the lowest z that
// takes the mouse, HitTest; among equal z the newest) or, on empty space, to the backdrop's
// hook (inside the visible area) or else the window's own hook. The trinket
// that is pressed or has the capture is the current trinket and gets the
// following events wherever they happen; a movable pressed trinket follows
// the mouse within its move limits. Hover tracking fires "flyOff" on the
// trinket the mouse left and "flyOn" on the one it entered. Keys go to the
// trinket with the key focus, else to the window's key hook.
//
// While a movie holds the window (the stage is suspended) or a dialog is up,
// the mouse reaches only what lies in the movie's (the dialog's) layer and
// above: no trinket below, and neither the backdrop's nor the window's hooks;
// a trinket below that held the mouse lets go of it.
//
// For classes built on the stage (the game stage, dialogs, movies, cursor
// sprites): the stage flags (blit enabled, dialog blit switch, manage
// cursors, new-trinket flags) and the hooks (move hook, after-tick hook) are
// the levers; Suspend and Resume hand the window to a movie that draws
// straight to it.
#include <cstdint>
#include <memory>

#include "engine/platform/canvas.h"
#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/list.h"
#include "engine/platform/window_child.h"
#include "engine/script/callback_slot.h"
#include "engine/script/trinket.h"

class ZQIdleTask;
class ZQIStream;
class ZQResourceBlock;

// The lowest drawn z that a stage starts with.
inline constexpr int32_t kLowestDrawnZ = -32767;

// Bits of the backdrop's ignore flags: that mouse hook is skipped.
enum ZQBackdropIgnore : int32_t {
  kBackdropIgnoresMouseDown = 1,
  kBackdropIgnoresMouseUp = 2,
  kBackdropIgnoresMouseMove = 4,
  kBackdropIgnoresDoubleClick = 8,
};

// The background layer of a stage: it repaints under changed areas, keeps
// and restores patches for stamped pictures, takes the palette, and holds
// the hooks for clicks on empty stage space. The game's scene background
// derives from it.
class ZQBackdrop {
 public:
  ZQBackdrop() = default;
  virtual ~ZQBackdrop() = default;
  ZQBackdrop(const ZQBackdrop&) = delete;
  ZQBackdrop& operator=(const ZQBackdrop&) = delete;

  // Loads the picture; nothing in the base.
  virtual void LoadPicture(ZQIStream&) {}
  virtual void LoadPictureResource(ZQResourceBlock*) {}
  // The canvas holding the picture; null in the base.
  virtual ZQCanvas* Canvas() { return nullptr; }
  // Keeps the pixels under the rectangle before `stamper` is stamped there;
  // nothing in the base.
  virtual void SavePatch(const ZQRect&, const ZQTrinket* /*stamper*/) {}
  // Puts back the pixels kept for the stamper's latest stamp and drops them; nothing in the base.
  virtual void RestorePatch(const ZQTrinket* /*stamper*/) {}
  // Repaints the region of `target`. Nonzero means that it painted and
  // `painted` holds the painted bounds; the base fills the region white and returns 0.
  virtual int DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect& painted);
  // Nothing in the base.
  virtual void SetPalette(const ZQPalette&) {}

  // The mouse hooks are called with a pointer to the stage point (const ZQPoint*).
  void SetMouseDownHandler(const ZQFunctor* hook) { hooks_[0].Set(hook); }
  void SetMouseUpHandler(const ZQFunctor* hook) { hooks_[1].Set(hook); }
  void SetMouseMoveHandler(const ZQFunctor* hook) { hooks_[2].Set(hook); }
  void SetDoubleClickHandler(const ZQFunctor* hook) { hooks_[3].Set(hook); }
  ZQFunctor* MouseDownHandler() const { return hooks_[0].Get(); }
  void SetIgnoreFlags(int32_t bits) { ignore_flags_ |= bits; }
  void ClearIgnoreFlags(int32_t bits) { ignore_flags_ &= ~bits; }
  int32_t IgnoreFlags() const { return ignore_flags_; }

 private:
  friend class ZQTrinketStage;
  // The hook for an ignore bit, or null when it is ignored or unset.
  ZQCallbackSlot* HookFor(int32_t ignore_bit);

  ZQCallbackSlot hooks_[4];
  int32_t ignore_flags_ = 0;
};

// What the stage's move hook receives (as a pointer): the event code and the stage point.
struct ZQStageEvent {
  int32_t code = 0;
  ZQPoint point;
};
inline constexpr int32_t kStageEventMouseMove = 3;

class ZQTrinketStage : public ZQWindowChild {
 public:
  // A child window whose client area is `rect`, over a canvas of `width` by
  // `height` (negative: the rectangle's size); takes the backdrop (may be
  // null). The first stage made becomes the current stage. Page flipping is
  // used only when asked for and the exclusive display takes the canvas as its back buffer.
  ZQTrinketStage(const ZQRect& rect, ZQBackdrop* backdrop, int frame_style = kFramePlain, int32_t width = -1,
                 int32_t height = -1, bool page_flip = false);

  // ---- Window events ----
  void OnKeyDown() override;
  void OnDoubleClick() override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  // The frame update.
  void Update() override;
  // Its drawing half: repaints and shows what changed, without ticking the
  // trinkets (a cursor sprite disappears at once when the window loses the focus).
  void DrawFrame();

  // ---- The stage's own virtual operations, in slot order ----
  // Copies the whole backdrop canvas to the offscreen canvas.
  virtual void DrawBackdrop();
  // Copies the visible part of the offscreen canvas to the window (while blitting is enabled).
  virtual void BlitAll();
  // Input routing at a stage point.
  virtual void MouseDown(const ZQPoint& point);
  virtual void MouseUp(const ZQPoint& point);
  virtual void MouseMove(const ZQPoint& point);
  virtual void DoubleClick(const ZQPoint& point);
  // Deletes the old backdrop, takes the new one, repaints everything.
  virtual void SetBackdrop(ZQBackdrop* backdrop);
  // Marks the whole canvas for repainting (nothing without a backdrop).
  virtual void ResetRegions();
  // Adds to the frame region of buffer 0 (and 1 when flipping pages), within the canvas.
  virtual void AddDirtyRegion(const ZQRegion& region);
  virtual void TickTrinkets();
  virtual void DrawTrinkets();
  // Lets the backdrop repaint the pending region of the buffer being drawn.
  virtual void RedrawBackdrop();
  virtual void DrawBackdropRegion(const ZQRegion& region);
  // Shows the frame region: copies it to the window, or flips pages.
  virtual void BlitFrame();
  // The window shows the canvas from (x, y); mouse points become canvas points.
  virtual void SetScroll(int32_t x, int32_t y);
  // Hover tracking at a stage point; `force` re-delivers the hover cursor to an unchanged trinket.
  virtual void UpdateHover(const ZQPoint& point, bool force);

  // ---- Plain operations ----
  ZQBackdrop* Backdrop() const { return backdrop_.get(); }
  ZQMemCanvas* OffscreenCanvas() const { return canvas_.get(); }
  // Bottom (head) to top (tail).
  ZQList<ZQTrinket>& Trinkets() { return trinkets_; }
  // Hands the window to someone else: the frame task stops and the clock stands still.
  void Suspend();
  // The frame task runs again and the whole canvas is repainted.
  void Resume();
  bool IsSuspended() const { return suspended_; }
  // The idle task of the frame update.
  ZQIdleTask* FrameTask() const { return frame_task_.get(); }
  // When the frame update next has work, in milliseconds from the host clock's
  // `now`: at the next frame while anything is to be drawn or a hook runs
  // after the ticks, else when the first ticking trinket has work.
  uint32_t MillisecondsUntilUpdate(uint32_t now);
  // The stage clock now, in milliseconds; it stands still while the stage is suspended.
  uint32_t Clock() const;
  // Milliseconds the clock has been held back so far.
  uint32_t PausedTotal() const { return paused_total_; }
  // The sound system's report of audio time lost; held back only while the stage holds trinkets.
  int32_t OnAudioTimeShift(int32_t milliseconds);
  // Applies the palette to the canvases and the backdrop. With `blackout`,
  // an 8-bit window whose program colours change is filled black first, so
  // that the old picture never shows in the new colours.
  void SetPalette(const ZQPalette& palette, bool blackout);
  // Sets (clears) bits in the new-trinket flags and in every trinket, or
  // only in trinkets of that script class (exact name) when one is given.
  void SetFlags(int32_t bits, const char* class_name = nullptr);
  void ClearFlags(int32_t bits, const char* class_name = nullptr);
  int32_t NewTrinketFlags() const { return new_trinket_flags_; }
  void SetNewTrinketFlags(int32_t flags) { new_trinket_flags_ = flags; }

  // The topmost trinket that accepts the point, which also becomes the current trinket.
  ZQTrinket* TrinketAt(const ZQPoint& point);
  // The trinket that has the mouse: pressed, captured, or found by the last point search.
  ZQTrinket* CurrentTrinket() const { return current_.Get(); }
  void SetCurrentTrinket(ZQTrinket* trinket) { current_.Reset(trinket); }
  // Hover tracking at the mouse: the point of the mouse message being
  // handled, or where the mouse is when the message is no mouse message.
  void RefreshHover(bool force);

  // Trinkets below it are neither drawn nor found.
  int32_t LowestDrawnZ() const { return lowest_drawn_z_; }
  // Trinkets below it take no mouse input: the lowest drawn z, raised to the
  // movie layer while the stage is suspended and to the layer the mouse is
  // kept to (RestrictMouse). While it is raised, clicks on empty space reach no hook.
  int32_t LowestMouseZ() const;
  // Keeps the mouse to trinkets at `lowest_z` and above (a dialog keeps it to
  // its layer while it is up); one below that holds the mouse lets go at once.
  void RestrictMouse(int32_t lowest_z);
  void UnrestrictMouse();
  int32_t LowestZ() const { return lowest_z_; }
  int32_t HighestZ() const { return highest_z_; }
  int32_t ScrollX() const { return scroll_x_; }
  int32_t ScrollY() const { return scroll_y_; }
  bool FlipsPages() const { return page_flipping_; }
  int BufferIndex() const { return buffer_; }
  bool IsDirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  // Areas invalidated since the buffer was last drawn.
  const ZQRegion& PendingRegion(int buffer) const { return pending_[buffer & 1]; }
  // Adds to the pending region of buffer 0 (and 1 when flipping pages).
  void AddPendingRegion(const ZQRegion& region);
  // What of a region lies on the canvas. The pending and frame regions keep
  // only that: an object far off the canvas adds nothing, and the regions'
  // sizes stay within the coordinate range.
  ZQRegion OnCanvas(const ZQRegion& region) const;
  // The area repainted in the frame being drawn.
  const ZQRegion& FrameRegion(int buffer) const { return frame_[buffer & 1]; }
  // The largest DesiredFrameRate of the last tick pass.
  int32_t FrameRateRequest() const { return frame_rate_request_; }

  // The game's switch for copying frames to the window.
  void SetBlitEnabled(bool enabled) { blit_enabled_ = enabled; }
  bool BlitEnabled() const { return blit_enabled_; }
  // Set while a dialog is shown: frames reach the window even while the game has turned blitting off.
  void SetDialogBlit(bool enabled) { dialog_blit_ = enabled; }
  bool DialogBlit() const { return dialog_blit_; }
  // While set, trinkets apply their cursors to the window; a shown dialog clears it.
  void SetManageCursors(bool manage) { manage_cursors_ = manage; }
  bool ManagesCursors() const { return manage_cursors_; }
  // Shows a cursor over the stage window while the stage manages cursors (null: the arrow).
  void ApplyCursor(ZQCursor* cursor);

  // Run with a ZQStageEvent* on every mouse-move message before the stage
  // handles it (the cursor sprite follows the mouse); the stage keeps a clone.
  void SetMoveHook(const ZQFunctor* hook) { move_hook_.Set(hook); }
  // Run after the tick pass. Not owned and not cloned: whoever installs a
  // hook keeps it alive while installed and puts the one it replaced back
  // when it is done. An installer that may come again while installed
  // (the colour-effect repaint joins every tick) keeps its own "installed"
  // flag, so that it never saves itself as the hook to put back.
  // Returns the hook it replaces.
  ZQFunctor* SetAfterTickHook(ZQFunctor* hook);
  ZQFunctor* AfterTickHook() const { return after_tick_hook_; }

  // ---- Program-wide values ----
  // The first stage made until it is destroyed; the game may set another.
  static ZQTrinketStage* CurrentStage();
  static void SetCurrentStage(ZQTrinketStage* stage);
  // The one trinket (of any stage) that gets the keys. Setting a new one
  // first releases the old one, which runs its focus-lost handler.
  static void SetKeyFocus(ZQTrinket* trinket);
  static void ReleaseKeyFocus(ZQTrinket* trinket);
  static ZQTrinket* KeyFocus();
  // The trinket found under the mouse by the last hover tracking.
  static ZQTrinket* HoveredTrinket();
  static void ClearHoveredTrinket();
  // The cursor shown when no trinket shows one; with `apply`, it is applied
  // to the current stage's window at once (when that stage manages cursors).
  static void SetStageDefaultCursor(ZQCursor* cursor, bool apply);
  static ZQCursor* StageDefaultCursor();
  // The point of the mouse message being handled, and of the last mouse down or move.
  static const ZQStageEvent& EventRecord();
  static ZQPoint LastMousePoint();
  // Forgets all of these, as at the program's start (between tests, with no stage alive).
  static void ResetProgramWideValues();

 protected:
  ~ZQTrinketStage() override;
  // Destroys the trinkets one at a time from the top (owners take their
  // children along), then the frame task, the listener and the hooks.
  void OnDestroy() override;

 private:
  friend class ZQTrinket;

  // The hook runs with the point when the backdrop has it, it is not
  // ignored, and the point lies in the visible area; false otherwise.
  bool RunBackdropHook(int32_t ignore_bit, const ZQPoint& point);
  bool InVisibleArea(const ZQPoint& point) const;
  // The topmost trinket that accepts the point; nothing is stored.
  ZQTrinket* FindTrinketAt(const ZQPoint& point);
  void ChangeFlags(int32_t bits, const char* class_name, bool set);
  // Widens the range of z values set through the attribute operation.
  void NoteZ(int32_t z);
  // Adds the region to the pending region(s) and the frame region(s); the stage is dirty.
  void AddPendingAndDirty(const ZQRegion& region);
  // The audio-time listener's body.
  void ReceiveAudioTimeShift(ZQValue milliseconds);
  // Before each mouse event: the trinket holding the mouse lets go of it when
  // it lies below the lowest z that takes the mouse, or (at a mouse down) is
  // still pressed from an earlier one but has since come to ignore mouse downs.
  void DropStaleHolder(bool mouse_down = false);
  bool IsMouseRestricted() const { return LowestMouseZ() > lowest_drawn_z_; }
  // Mouse down and double click: the trinket that has the mouse, else the
  // one under the point. Null when there is none or it ignores the event,
  // which then goes to the backdrop's hook or else the window's.
  ZQTrinket* ClickTarget(const ZQPoint& point, bool double_click);
  // The trinket is alive and still the current trinket.
  bool StillCurrent(const ZQWeak<ZQTrinket>& trinket) const;

  bool page_flipping_ = false;
  int buffer_ = 0;
  int32_t frame_rate_request_ = 1;
  bool manage_cursors_ = true;
  bool dirty_ = true;
  ZQList<ZQTrinket> trinkets_{[](ZQTrinket* existing, ZQTrinket* incoming) { return existing->Z() <= incoming->Z(); }};
  int32_t scroll_x_ = 0;
  int32_t scroll_y_ = 0;
  const int32_t lowest_drawn_z_ = kLowestDrawnZ;
  int32_t mouse_restricted_to_ = kLowestDrawnZ;
  std::unique_ptr<ZQFunctor> time_shift_listener_;
  uint32_t paused_total_ = 0;
  uint32_t pause_start_ = 0;
  bool suspended_ = false;
  ZQOwned<ZQIdleTask> frame_task_;
  bool blit_enabled_ = true;
  bool dialog_blit_ = false;
  ZQRegion frame_[2];
  ZQRegion pending_[2];
  std::unique_ptr<ZQBackdrop> backdrop_;
  std::unique_ptr<ZQMemCanvas> canvas_;
  int32_t lowest_z_ = 0;
  int32_t highest_z_ = 0;
  ZQWeak<ZQTrinket> current_;
  ZQCallbackSlot move_hook_;
  ZQFunctor* after_tick_hook_ = nullptr;
  int32_t new_trinket_flags_ = 0;
  // The trinket whose redraw step runs: its own marks need no further frame.
  ZQTrinket* redrawing_ = nullptr;
};

// Holds hover tracking back while it lives (holds nest); when the last one
// ends, hover tracking runs once at the mouse on the current stage. For
// native owners that make many trinkets at once, such as an activity's word
// tiles: each new trinket would otherwise search the whole stage, and those
// made later would not be found anyway.
class ZQHoverHold {
 public:
  ZQHoverHold();
  ~ZQHoverHold();
  ZQHoverHold(const ZQHoverHold&) = delete;
  ZQHoverHold& operator=(const ZQHoverHold&) = delete;
};
