/*
 * Shows the mouse pointer as a trinket drawn on the stage, either a plain sprite or one whose
 * picture is an inner animation. Apply hooks the stage's mouse moves; a move reaches TrackPoint,
 * which puts the sprite's hot spot on the mouse and swaps the sprite with the system pointer at
 * the edge of the move limits. The animated kind takes itself off the stage, puts an animation
 * there and passes drawing, position and visibility on to it. Cursors made by id share one choice
 * of animation source, which holds until ResetCursorSource.
 */
#include "engine/script/cursor_sprite.h"

#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/stream.h"
#include "engine/platform/window_child.h"
#include "engine/script/animation.h"
#include "engine/script/stage.h"

namespace {

// Where the animations of cursors made by id come from; decided by the first one.
enum class CursorSource { kUndecided, kLoaderHook, kCursorFile };
CursorSource cursor_source = CursorSource::kUndecided;

constexpr char kCursorFile[] = "cursors.rsc";

// The stage's move hook while a sprite cursor is current.
class FollowMouse : public ZQFunctor {
 public:
  explicit FollowMouse(ZQSpriteCursor* sprite) : sprite_(sprite) {}
  // The value must carry the address of a ZQStageEvent. The weak reference makes a late call do
  // nothing once the sprite is gone.
  void InvokeWith(ZQValue event) override {
    if (ZQSpriteCursor* sprite = sprite_.Get()) sprite->OnMouseMove(*reinterpret_cast<const ZQStageEvent*>(event));
  }
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new FollowMouse(*this); }

 private:
  ZQWeak<ZQSpriteCursor> sprite_;
};

// The animation of cursor `id`, from the source the first cursor chose.
std::unique_ptr<ZQIStream> CursorStream(int32_t id) {
  const auto resource_id = static_cast<int16_t>(id);
  const ZQAnimation::Loader loader = ZQAnimation::GetLoaderHook();
  // The first request settles the source for later ones: a hook that delivers a stream is kept,
  // while no hook or a null stream selects the cursor file.
  if (cursor_source == CursorSource::kUndecided) {
    std::unique_ptr<ZQIStream> stream(loader ? loader(resource_id) : nullptr);
    cursor_source = stream ? CursorSource::kLoaderHook : CursorSource::kCursorFile;
    if (stream) return stream;
  }
  // Once the hook is chosen, a null stream from it does not fall back to the file; that cursor has
  // no picture.
  if (cursor_source == CursorSource::kLoaderHook)
    return std::unique_ptr<ZQIStream>(loader ? loader(resource_id) : nullptr);
  return std::make_unique<ZQIStreamDLL16>(resource_id, "ASEQ", kCursorFile, ZQIStream::kWholeData);
}

}  // namespace

// ---- Sprite cursor ----

ZQSpriteCursor::ZQSpriteCursor(ZQTrinketStage* stage) : ZQTrinket(stage, kRedrawExactRegion) {
  SetAttribute(kAttributeTouchy, 0);
  SetAttribute(kAttributeMovable, 0);
  SetTopLayer(kTopLayerCursor);
  // TrackPoint still reads the move limits, but only as the area in which the sprite shows.
  SetLimitsOn(0);
  SetAttribute(kAttributeVisible, 0);
}

ZQSpriteCursor::~ZQSpriteCursor() = default;

void ZQSpriteCursor::OnDestroy() {
  if (GetCurrentCursor() == this) {
    if (ZQTrinketStage* stage = Stage()) stage->Canvas()->SetCursor(nullptr);
    // A stage that is not active leaves the sprite current: it steps down itself.
    if (GetCurrentCursor() == this) SetCurrentCursor(nullptr);
  }
  ZQTrinket::OnDestroy();
}

bool ZQSpriteCursor::MousePoint(ZQPoint& point) const {
  ZQTrinketStage* stage = Stage();
  if (!stage) return false;
  stage->GetMousePosition(point, nullptr);
  return true;
}

// Sprite and system pointer take turns: one is switched on as the other goes off. While the
// current cursor is hidden, both stay off.
void ZQSpriteCursor::SetShown(bool shown) {
  const bool hidden = IsCurrentCursorHidden();
  SetVisible(shown && !hidden ? 1 : 0);
  SetSystemCursorVisible(!shown && !hidden);
}

void ZQSpriteCursor::TrackPoint(const ZQPoint& point, bool force) {
  const ZQRect& area = *MoveLimits();
  const bool inside = area.ContainsPoint(point);
  // The tip is where the hot spot stood before this move, so visibility changes only when the
  // mouse crosses the area's edge, or when forced.
  const ZQPoint tip(Bounds().Left() + hot_spot_.X(), Bounds().Top() + hot_spot_.Y());
  if (force || area.ContainsPoint(tip) != inside) SetShown(inside);
  // With the mouse at x 100, hot spot x 4 and left edge 90, dx is 6: the left edge goes to 96 and
  // the hot spot to 100.
  int32_t dx = point.X() - hot_spot_.X() - Bounds().Left();
  int32_t dy = point.Y() - hot_spot_.Y() - Bounds().Top();
  MoveBy(dx, dy);
}

void ZQSpriteCursor::OnMouseMove(const ZQStageEvent& event) { TrackPoint(event.point, false); }

// Shifts the sprite back by the hot spot: a corner at (50, 50) with hot spot (4, 2) goes to (46,
// 48), leaving the tip at (50, 50).
void ZQSpriteCursor::SetHotSpot(const ZQPoint& hot_spot) {
  hot_spot_ = hot_spot;
  int32_t dx = -hot_spot.X(), dy = -hot_spot.Y();
  MoveBy(dx, dy);
}

void ZQSpriteCursor::Apply(ZQWndCanvas*) {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  const FollowMouse follow(this);
  stage->SetMoveHook(&follow);
  ZQPoint point;
  // On a stage that is not the active child window, the hook is set but the sprite is neither
  // placed nor shown yet.
  if (GetActiveChildWindow() == stage && MousePoint(point)) TrackPoint(point, true);
}

void ZQSpriteCursor::OnDeselect() {
  if (ZQTrinketStage* stage = Stage()) stage->SetMoveHook(nullptr);
  SetVisible(0);
}

void ZQSpriteCursor::OnWindowActivate() {
  ZQPoint point;
  if (MousePoint(point)) TrackPoint(point, true);
}

void ZQSpriteCursor::OnWindowDeactivate() {
  // Read before SetShown clears it; a frame is drawn only if there was a sprite to wipe off.
  const bool was_visible = IsVisible() != 0;
  SetShown(false);
  ZQTrinketStage* stage = Stage();
  if (was_visible && stage) stage->DrawFrame();
}

// Tracks the sprite's own tip, so the move is zero and only the visibility is worked out again.
void ZQSpriteCursor::ShowCursor() {
  TrackPoint(ZQPoint(Bounds().Left() + hot_spot_.X(), Bounds().Top() + hot_spot_.Y()), true);
}

// ---- Animated cursor ----

ZQAnimatedCursor::ZQAnimatedCursor(ZQIStream* stream, ZQTrinketStage* stage) : ZQSpriteCursor(stage) {
  BuildInner(stream);
}

ZQAnimatedCursor::ZQAnimatedCursor(int32_t id, ZQTrinketStage* stage) : ZQSpriteCursor(stage) {
  // An id with bit 15 set is taken as a negative 16-bit number and negated: 65534 reads as -2 and
  // becomes 2.
  if (id & 0x8000) id = -static_cast<int16_t>(id);
  const std::unique_ptr<ZQIStream> stream = CursorStream(id);
  BuildInner(stream.get());
}

ZQAnimatedCursor::~ZQAnimatedCursor() = default;

void ZQAnimatedCursor::OnDestroy() {
  DestroyObject(inner_.Get());
  ZQSpriteCursor::OnDestroy();
}

void ZQAnimatedCursor::ResetCursorSource() { cursor_source = CursorSource::kUndecided; }

// Without a stage or readable data, inner_ stays empty and the forwarding methods below must cope
// with that.
void ZQAnimatedCursor::BuildInner(ZQIStream* stream) {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  // The inner animation stands on the stage in the sprite's place.
  stage->Trinkets().Remove(this);
  std::optional<ZQAseqRef> data = stream ? ZQAnimation::ReadData(*stream) : std::nullopt;
  if (!data) return;
  // The default is lowered only around the constructor, so the animation starts out hidden, and is
  // then restored for other trinkets.
  const int32_t visibility = DefaultTrinketVisibility();
  SetDefaultTrinketVisibility(0);
  auto* inner = new ZQAnimation(std::move(*data), 0, 0, stage);
  SetDefaultTrinketVisibility(visibility);
  inner->SetAttribute(kAttributeTouchy, 0);
  inner->SetAttribute(kAttributeMovable, 0);
  inner->SetAttribute(kAttributeVisible, 0);
  inner->SetTopLayer(kTopLayerCursor);
  inner->SetLimitsOn(0);
  inner->Play();
  inner_.Reset(inner);
}

void ZQAnimatedCursor::SetShown(bool shown) {
  // Without a picture the system pointer stands in everywhere.
  if (!inner_) {
    SetSystemCursorVisible(!IsCurrentCursorHidden());
    return;
  }
  ZQSpriteCursor::SetShown(shown);
}

void ZQAnimatedCursor::InvalidateRegion(const ZQRegion& region) {
  if (ZQAnimation* inner = inner_.Get()) inner->InvalidateRegion(region);
}

void ZQAnimatedCursor::Invalidate() {
  if (ZQAnimation* inner = inner_.Get()) inner->Invalidate();
}

// The fallback gives TrackPoint a rectangle to reckon with even when there is no picture.
const ZQRect& ZQAnimatedCursor::Bounds() const {
  if (ZQAnimation* inner = inner_.Get()) return inner->Bounds();
  return ZQSpriteCursor::Bounds();
}

void ZQAnimatedCursor::MoveTo(int32_t x, int32_t y) {
  if (ZQAnimation* inner = inner_.Get()) inner->MoveTo(x, y);
}

void ZQAnimatedCursor::SetVisible(int32_t visible) {
  if (ZQAnimation* inner = inner_.Get()) inner->SetVisible(visible);
}

// Zero without a picture, so OnWindowDeactivate then draws no frame.
int32_t ZQAnimatedCursor::IsVisible() const {
  ZQAnimation* inner = inner_.Get();
  return inner ? inner->IsVisible() : 0;
}

void ZQAnimatedCursor::MoveBy(int32_t& dx, int32_t& dy) {
  if (ZQAnimation* inner = inner_.Get()) inner->MoveBy(dx, dy);
}

void ZQAnimatedCursor::MarkForRedraw() {
  if (ZQAnimation* inner = inner_.Get()) inner->MarkForRedraw();
}

void ZQAnimatedCursor::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (ZQAnimation* inner = inner_.Get()) inner->SetBounds(left, top, right, bottom);
}

void ZQAnimatedCursor::SetBoundsRect(const ZQRect& rect) {
  if (ZQAnimation* inner = inner_.Get()) inner->SetBoundsRect(rect);
}

void ZQAnimatedCursor::SetInnerLimitsOn(int32_t on) {
  if (ZQAnimation* inner = inner_.Get()) inner->SetLimitsOn(on);
}

int32_t ZQAnimatedCursor::InnerLimitsOn() const {
  ZQAnimation* inner = inner_.Get();
  return inner ? inner->LimitsOn() : 0;
}

// Takes ownership of the stream and deletes it on return, so the caller must not use it
// afterwards. A null stream still gives a cursor, but one without a picture.
ZQCursor* MakeAnimatedCursor(ZQIStream* stream, int16_t id, const ZQPoint* hot_spot) {
  const std::unique_ptr<ZQIStream> taken(stream);
  auto* cursor = new ZQAnimatedCursor(taken.get(), ZQTrinketStage::CurrentStage());
  cursor->SetId(id);
  if (ZQAnimation* inner = cursor->Inner()) inner->SetLoopCount(-1);
  if (hot_spot) cursor->SetHotSpot(*hot_spot);
  return cursor;
}
