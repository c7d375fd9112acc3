#pragma once
// Mouse pointers that the stage draws itself: a sprite in the topmost layer
// that follows the mouse and is at the same time a ZQCursor that the cursor
// machinery makes current. Inside its area (its move limits) the sprite shows
// and the system pointer hides; outside, the system pointer comes back.
// ZQAnimatedCursor plays an ASEQ animation as the pointer: the game's cursor
// cache makes one per cursor resource, and a script dialog makes its own.
//
// Being both a trinket and a cursor, a sprite cursor has two Hide and two
// Show operations: the trinket's (visibility) and the cursor's (the system
// pointer), which ZQCursorSide keeps apart. Call them qualified.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"

class ZQAnimation;
class ZQIStream;
struct ZQStageEvent;

// ZQCursor's Hide and Show under names of their own.
class ZQCursorSide : public ZQCursor {
 public:
  void Hide() final { HideCursor(); }
  void Show() final { ShowCursor(); }

 protected:
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
};

class ZQSpriteCursor : public ZQTrinket, public ZQCursorSide {
 public:
  // Hidden, untouchable, fixed, in the cursor layer; the system arrow as cursor.
  explicit ZQSpriteCursor(ZQTrinketStage* stage);

  ZQScriptObject* Clone() override { return nullptr; }
  void Draw() override {}

  // Follows the stage point: shown while it lies in the move limits (on a
  // change of side, or always with `force`), its hot spot on the point.
  virtual void TrackPoint(const ZQPoint& point, bool force);
  virtual void OnMouseMove(const ZQStageEvent& event);

  // The tip of the pointer inside the picture; the sprite moves so that the tip stays.
  void SetHotSpot(const ZQPoint& hot_spot);
  const ZQPoint& HotSpot() const { return hot_spot_; }

  // ---- The cursor's side ----
  // Follows the stage's mouse moves, and the mouse at once when the stage is active.
  void Apply(ZQWndCanvas* canvas) override;
  void OnDeselect() override;
  void OnWindowActivate() override;
  // Hidden at once, without a tick of the stage.
  void OnWindowDeactivate() override;

 protected:
  ~ZQSpriteCursor() override;
  void HideCursor() override { SetShown(false); }
  void ShowCursor() override;
  // Leaves the cursor machinery before leaving the stage.
  void OnDestroy() override;
  // The sprite on show, or the system pointer (neither while the current cursor is hidden).
  virtual void SetShown(bool shown);

 private:
  // Where the mouse is in the stage.
  bool MousePoint(ZQPoint& point) const;

  ZQPoint hot_spot_;
};

class ZQAnimatedCursor : public ZQSpriteCursor {
 public:
  // The pointer plays the animation the stream holds (read whole; the caller keeps the stream).
  ZQAnimatedCursor(ZQIStream* stream, ZQTrinketStage* stage);
  // The pointer of cursor `id` (a system id such as -1 names animation 1):
  // through the animation loader hook while it found the first cursor asked
  // for, else from the resource file "cursors.rsc".
  ZQAnimatedCursor(int32_t id, ZQTrinketStage* stage);

  // Forgets which source the first cursor chose (tests, and a new run).
  static void ResetCursorSource();

  // The inner animation holds the picture, is on the stage and draws it; these go to it.
  void InvalidateRegion(const ZQRegion& region) override;
  void Invalidate() override;
  const ZQRect& Bounds() const override;
  void MoveTo(int32_t x, int32_t y) override;
  void SetVisible(int32_t visible) override;
  int32_t IsVisible() const override;
  void MoveBy(int32_t& dx, int32_t& dy) override;
  void MarkForRedraw() override;
  void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetBoundsRect(const ZQRect& rect) override;
  void SetInnerLimitsOn(int32_t on);
  int32_t InnerLimitsOn() const;

  // Null when the stream held no animation: the system pointer stands in.
  ZQAnimation* Inner() const { return inner_.Get(); }

 protected:
  ~ZQAnimatedCursor() override;
  void OnDestroy() override;
  void SetShown(bool shown) override;

 private:
  void BuildInner(ZQIStream* stream);

  ZQWeak<ZQAnimation> inner_;
};

// The game's cursor cache makes its cursors with this: an animated cursor of
// the stream (which it takes) on the current stage, its trinket id `id`,
// animating for ever, with the hot spot when one is given.
ZQCursor* MakeAnimatedCursor(ZQIStream* stream, int16_t id, const ZQPoint* hot_spot);
