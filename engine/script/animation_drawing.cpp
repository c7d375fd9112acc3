// ZQAnimation's drawing: frames on the stage, in other canvases and in the
// backdrop (stamps), the pictures of deep stages, the pixel hit test, and
// colour effects with their repaint.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/animation.h"
#include "engine/script/sprite_renderer.h"
#include "engine/script/stage.h"

namespace {

constexpr int32_t kTranspose = 0x4;

ZQMemCanvas* AsMemCanvas(ZQCanvas& canvas) {
  return std::strcmp(canvas.ClassName(), "ZQMemCanvas") == 0 ? static_cast<ZQMemCanvas*>(&canvas) : nullptr;
}

ZQRect WholeCanvas(const ZQCanvas& canvas) { return ZQRect(0, 0, canvas.Width(), canvas.Height()); }

// Animations with colour effects recolour what lies beneath them, so they
// are drawn again whenever the pixels there may have changed, even while
// they do not step. Those that did not step in a tick wait here for the end
// of the tick pass, where the stage's after-tick hook runs RunColorEffectRepaint.
struct ColorEffectRepaint {
  std::vector<ZQWeak<ZQAnimation>> waiting;
  ZQWeak<ZQTrinketStage> stage;
  ZQFunctor* replaced_hook = nullptr;  // the stage's hook, put back after the repaint
  bool installed = false;
};

ColorEffectRepaint& WaitingForRepaint() {
  static ColorEffectRepaint repaint;
  return repaint;
}

bool IsWaiting(const std::vector<ZQWeak<ZQAnimation>>& waiting, const ZQTrinket* trinket) {
  return std::any_of(waiting.begin(), waiting.end(),
                     [trinket](const ZQWeak<ZQAnimation>& animation) { return animation.Get() == trinket; });
}

void RunColorEffectRepaint(ZQValue) {
  ColorEffectRepaint& repaint = WaitingForRepaint();
  const std::vector<ZQWeak<ZQAnimation>> waiting = std::move(repaint.waiting);
  repaint.waiting.clear();
  ZQFunctor* replaced = std::exchange(repaint.replaced_hook, nullptr);
  repaint.installed = false;
  ZQTrinketStage* stage = repaint.stage.Get();
  if (!stage) return;
  stage->SetAfterTickHook(replaced);

  const ZQRegion& pending = stage->PendingRegion(stage->BufferIndex());
  if (!IsEmptyRegion(pending)) {
    // What changed, with everything else on the stage that may have changed without repainting beneath it.
    ZQRect changed = pending.Bounds();
    stage->Trinkets().ForEach([&](ZQTrinket* trinket) {
      if (!IsWaiting(waiting, trinket)) changed = changed.Union(trinket->Bounds());
    });
    for (const ZQWeak<ZQAnimation>& held : waiting) {
      ZQAnimation* animation = held.Get();
      if (animation && animation->Bounds().Overlaps(changed)) animation->Invalidate();
    }
  }
  if (replaced) replaced->Invoke();
}

ZQFunctor& RepaintHook() {
  static ZQFunctionBinder hook(RunColorEffectRepaint, 0);
  return hook;
}

}  // namespace

// ---- Deep-stage pictures ----

ZQFrameCanvasCache::ZQFrameCanvasCache() = default;
ZQFrameCanvasCache::~ZQFrameCanvasCache() = default;

ZQMemCanvas& ZQFrameCanvasCache::Get(const ZQSpriteFrame& frame, int32_t slot, int32_t direction, int32_t depth,
                                     const ZQColorRemapTable* remap) {
  std::unique_ptr<ZQMemCanvas>& canvas = canvases_[{slot, direction}];
  if (!canvas) {
    const bool transposed = direction & kTranspose;
    canvas = std::make_unique<ZQMemCanvas>(transposed ? frame.Height() : frame.Width(),
                                           transposed ? frame.Width() : frame.Height(), depth, 1u);
    const ZQColor black(0, 0, 0);
    canvas->Erase(black);
    canvas->SetKeyColor(black);
    BlitSprite(0, 0, frame, *canvas, direction, ZQSpritePaint{nullptr, remap});
  }
  return *canvas;
}

void ZQAnimation::PrepareFrameCanvas() {
  if (!frame_canvases_) return;
  const ZQSpriteFrame* frame = CurrentFrame();
  prepared_canvas_ =
      frame ? &frame_canvases_->Get(*frame, data_->FrameSlot(shown_frame_), direction_, StageDepth(), remap_.Get())
            : nullptr;
}

// ---- Drawing ----

void ZQAnimation::Blit(ZQCanvas& canvas, int32_t x, int32_t y, const ZQSpriteFrame& frame, const ZQRect& clip,
                       int32_t direction) {
  ZQMemCanvas* target = AsMemCanvas(canvas);
  if (!target) return;
  const ZQSpritePaint paint{effects_.count != 0 ? &effects_ : nullptr, remap_.Get()};
  BlitSpriteClipped(x, y, frame, *target, clip, direction, paint);
}

void ZQAnimation::Draw() {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  ZQMemCanvas& canvas = *stage->OffscreenCanvas();
  const ZQRect& bounds = Bounds();
  if (prepared_canvas_) {
    canvas.CopyRect(*prepared_canvas_, 0, 0, prepared_canvas_->Width(), prepared_canvas_->Height(), bounds.Left(),
                    bounds.Top(), kSourceCopy | kCopyWithSourceKey);
    return;
  }
  const ZQSpriteFrame* frame = CurrentFrame();
  if (!frame) return;
  // The renderer writes straight into the pixels, past the canvas's clip region: clip here.
  ZQRect clip = *MoveLimits();
  const int buffer = stage->BufferIndex();
  if (UpdateState(buffer) == kUpdateRegion) clip.Intersect(UpdateRegion(buffer).Bounds());
  if (bounds.IsInside(clip)) {
    DrawFrame(bounds.Left(), bounds.Top(), *frame, direction_);
  } else {
    DrawFrameClipped(bounds.Left(), bounds.Top(), *frame, clip, direction_);
  }
}

void ZQAnimation::DrawFrameClipped(int32_t x, int32_t y, const ZQSpriteFrame& frame, const ZQRect& clip,
                                   int32_t direction) {
  if (ZQTrinketStage* stage = Stage()) Blit(*stage->OffscreenCanvas(), x, y, frame, clip, direction);
}

void ZQAnimation::DrawFrame(int32_t x, int32_t y, const ZQSpriteFrame& frame, int32_t direction) {
  if (ZQTrinketStage* stage = Stage()) {
    Blit(*stage->OffscreenCanvas(), x, y, frame, WholeCanvas(*stage->OffscreenCanvas()), direction);
  }
}

void ZQAnimation::DrawCurrentFrameInto(int32_t x, int32_t y, ZQCanvas& canvas) {
  if (const ZQSpriteFrame* frame = CurrentFrame()) Blit(canvas, x, y, *frame, WholeCanvas(canvas), direction_);
}

void ZQAnimation::DrawFrameIndex(int32_t n, int32_t x, int32_t y, ZQCanvas& canvas) {
  if (const ZQSpriteFrame* frame = data_->Frame(n)) Blit(canvas, x, y, *frame, WholeCanvas(canvas), direction_);
}

void ZQAnimation::SetDrawDirection(int32_t direction) {
  const auto byte = static_cast<uint8_t>(direction);
  if (byte == direction_) return;
  Invalidate();
  if ((byte ^ direction_) & kTranspose) {
    const ZQRect& bounds = Bounds();
    SetBoundsRect(ZQRect::Placed(bounds.Left(), bounds.Top(), bounds.Height(), bounds.Width()));
    if (IsGone()) return;
  }
  direction_ = byte;
  PrepareFrameCanvas();
}

// ---- Hit test ----

bool ZQAnimation::HitTest(const ZQPoint& point) {
  return Bounds().Intersection(*MoveLimits()).ContainsPoint(point) && PixelHitTest(point.X(), point.Y());
}

bool ZQAnimation::PixelHitTest(int32_t x, int32_t y) {
  const ZQSpriteFrame* frame = CurrentFrame();
  return frame && SpriteHitTest(*frame, Bounds().Left(), Bounds().Top(), direction_, x, y);
}

// ---- Stamping ----

void ZQAnimation::Stamp() { StampPicture(false); }

// A stamped animation stands stopped; an unstamped one paused.
void ZQAnimation::StampPicture(bool permanent) {
  if (IsStamped()) return;
  state_ = kAnimationStopped;
  StampIntoBackdrop(!permanent);
}

void ZQAnimation::Unstamp() {
  if (!IsStamped()) return;
  state_ = kAnimationPaused;
  UnstampFromBackdrop();
}

void ZQAnimation::DrawStamp(ZQCanvas& picture) { DrawCurrentFrameInto(Bounds().Left(), Bounds().Top(), picture); }

// ---- Colour effects ----

void ZQAnimation::SetColorEffects(int32_t count, std::span<const ZQTintShift> shifts) {
  FreeColorEffects();
  if (count == 0) return;
  SetZ(kColorEffectZ);
  ZQPalette palette;
  if (ZQTrinketStage* stage = Stage()) stage->OffscreenCanvas()->GetPalette(palette);
  effects_ = BuildColorEffects(count, shifts, palette);
}

void ZQAnimation::FreeColorEffects() {
  effects_ = ZQColorEffects{};
  ColorEffectRepaint& repaint = WaitingForRepaint();
  std::erase_if(repaint.waiting,
                [this](const ZQWeak<ZQAnimation>& animation) { return !animation.Get() || animation.Get() == this; });
  // The last one out gives the stage its own hook back.
  ZQTrinketStage* stage = repaint.stage.Get();
  if (repaint.installed && repaint.waiting.empty() && stage && stage->AfterTickHook() == &RepaintHook()) {
    stage->SetAfterTickHook(std::exchange(repaint.replaced_hook, nullptr));
    repaint.installed = false;
  }
}

void ZQAnimation::JoinColorEffectRepaint() {
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  ColorEffectRepaint& repaint = WaitingForRepaint();
  if (IsWaiting(repaint.waiting, this)) return;
  repaint.waiting.emplace_back(this);
  // Installed once a tick; a stage destroyed since took the hook with it.
  if (repaint.installed && repaint.stage.Get()) return;
  repaint.stage.Reset(stage);
  repaint.replaced_hook = stage->SetAfterTickHook(&RepaintHook());
  repaint.installed = true;
}

// ---- Colour replacement ----

void ZQAnimation::ReplaceColor(uint8_t old_index, uint8_t new_index, int32_t frame) {
  const std::pair<uint8_t, uint8_t> pair{old_index, new_index};
  ReplaceColors(std::span(&pair, 1), frame);
}

void ZQAnimation::ReplaceColors(std::span<const std::pair<uint8_t, uint8_t>> old_to_new, int32_t frame) {
  // Deep stages draw from pictures made once; their colours stay.
  if (StageDepth() != 8 || old_to_new.empty()) return;
  if (frame == -1) {
    // The current entry's frame; a control entry (whose code may equal kAllFrames) has none.
    if (CurrentEntry().code < 0) return;
    frame = CurrentEntry().code;
  }
  if (frame != ZQAseq::kAllFrames && !data_->Frame(frame)) return;
  data_.Edit().ReplaceColors(frame, old_to_new);
}
