/*
 * Composes a backdrop and a list of trinkets on an off-screen canvas and brings the changed parts
 * to the window from an idle task. Two region sets carry a change through a frame: pending_ is
 * what has to be redrawn on the canvas, frame_ what has to reach the window, with a second copy of
 * both when pages flip. Update ticks the trinkets, runs the hook, then draws if dirty_ is set.
 * Trinket time is host time less paused_total_, which suspensions and audio shifts adjust.
 */
#include "engine/script/stage.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "host/clock.h"

namespace {

// The stage's event point hook: window points become canvas points.
void AddCurrentStageScroll(ZQPoint& point) {
  // The current stage is looked up at each event, so the hook outlives any one stage; with none,
  // the point stays as it is. With a scroll of 40, window x 10 becomes canvas x 50.
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) {
    point.Set(point.X() + stage->ScrollX(), point.Y() + stage->ScrollY());
  }
}

// Whether two palettes give different program colours (entries 10 to 245)
// once stored: canvases keep pure black and pure white apart from the
// static colours, so those are compared as stored.
bool ProgramColorsDiffer(const ZQPalette& shown, const ZQPalette& wanted) {
  // Compares the high byte of each channel, so 0x1200 and 0x12FF count as equal, and black (0, 0,
  // 0) equals (1, 1, 1).
  auto stored = [](const ZQColor& color) {
    int red = color.Red() >> 8;
    int green = color.Green() >> 8;
    int blue = color.Blue() >> 8;
    if (red == 0 && green == 0 && blue == 0) red = green = blue = 1;
    if (red == 255 && green == 255 && blue == 255) red = green = blue = 254;
    return (red << 16) | (green << 8) | blue;
  };
  for (size_t i = 10; i <= 245; ++i) {
    if (stored(shown[i]) != stored(wanted[i])) return true;
  }
  return false;
}

}  // namespace

// ---- Backdrop ----

int ZQBackdrop::DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect&) {
  // The plain backdrop paints the region white and returns 0, which tells DrawBackdropRegion that
  // no further area was painted.
  const ZQColor white(0xFFFF, 0xFFFF, 0xFFFF);
  target.SetFillEnabled(true);
  target.SetFrameEnabled(false);
  target.SetFillColor(white);
  target.SetPenColor(white);
  target.PaintRegion(region);
  return 0;
}

// Takes one bit at a time; a combination of bits matches no case and gives null.
ZQCallbackSlot* ZQBackdrop::HookFor(int32_t ignore_bit) {
  if (ignore_flags_ & ignore_bit) return nullptr;
  switch (ignore_bit) {
    case kBackdropIgnoresMouseDown: return &hooks_[0];
    case kBackdropIgnoresMouseUp: return &hooks_[1];
    case kBackdropIgnoresMouseMove: return &hooks_[2];
    case kBackdropIgnoresDoubleClick: return &hooks_[3];
    default: return nullptr;
  }
}

// ---- Construction and destruction ----

ZQTrinketStage::ZQTrinketStage(const ZQRect& rect, ZQBackdrop* backdrop, int frame_style, int32_t width, int32_t height,
                               bool page_flip)
    : ZQWindowChild(rect, frame_style, true), backdrop_(backdrop) {
  if (!CurrentStage()) SetCurrentStage(this);
  if (width < 0) width = rect.Width();
  if (height < 0) height = rect.Height();
  const int32_t depth = IsDirectDrawInUse() ? GetScreenDepth() : 8;
  canvas_ = std::make_unique<ZQMemCanvas>(width, height, depth, page_flip ? 3u : 1u);
  // Must be settled before ResetRegions below, which fills the second buffer's regions only when
  // page_flipping_ is true.
  page_flipping_ = page_flip && IsDirectDrawInUse() && Canvas()->AttachBackBuffer(canvas_.get());
  ResetRegions();

  const ZQMemberBinder<ZQTrinketStage> update(this, &ZQTrinketStage::Update);
  frame_task_ = StartIdleTask(update);
  frame_task_->SetDue([this](uint32_t now) { return MillisecondsUntilUpdate(now); });
  time_shift_listener_ = std::make_unique<ZQMemberBinder<ZQTrinketStage>>(this, &ZQTrinketStage::ReceiveAudioTimeShift);
  AddAudioTimeListener(time_shift_listener_.get());
}

ZQTrinketStage::~ZQTrinketStage() = default;

void ZQTrinketStage::OnDestroy() {
  // Trinkets first, always the top one of those left; an owner that goes
  // takes its children along. The stage reads as gone to them, so they do not
  // unlink themselves: their memory waits for the end of the walk, and each
  // leaves the list here.
  {
    ZQDispatchScope dispatch;
    while (ZQTrinket* top = trinkets_.Last()) {
      DestroyObject(top);
      // Last() would otherwise return the same trinket again and the loop would not end.
      trinkets_.Remove(top);
    }
  }
  // Unregistered before it is freed, since the audio side was given its bare pointer.
  RemoveAudioTimeListener(time_shift_listener_.get());
  time_shift_listener_.reset();
  frame_task_.reset();  // leaves the idle list
  move_hook_.Clear();
  after_tick_hook_ = nullptr;
  Canvas()->SetCursor(nullptr);
  if (page_flipping_) Canvas()->DetachBackBuffer(canvas_.get());
  canvas_.reset();
  backdrop_.reset();
  if (CurrentStage() == this) SetCurrentStage(nullptr);
  ZQWindowChild::OnDestroy();
}

// ---- The frame update ----

void ZQTrinketStage::Update() {
  // Trinkets destroyed by ticks and hooks stay in memory until the frame is done.
  ZQDispatchScope dispatch;
  // A tick or the hook may destroy the stage itself, so members are touched again only after this
  // weak reference is checked.
  ZQWeak<ZQTrinketStage> self(this);
  TickTrinkets();
  if (!self) return;
  if (after_tick_hook_) after_tick_hook_->Invoke();
  if (self) DrawFrame();
}

void ZQTrinketStage::DrawFrame() {
  if (!dirty_) return;
  // Cleared before drawing, so a request that arrives while drawing survives to the next frame.
  dirty_ = false;
  RedrawBackdrop();
  DrawTrinkets();
  if (blit_enabled_ || dialog_blit_) BlitFrame();
}

void ZQTrinketStage::TickTrinkets() {
  // Worked out afresh on each pass, with 1 as the floor. Trinkets that do not tick still have
  // their say in the rate.
  frame_rate_request_ = 1;
  trinkets_.ForEach([this](ZQTrinket* trinket) {
    frame_rate_request_ = std::max(frame_rate_request_, trinket->DesiredFrameRate());
    if (!trinket->HasFlag(kTrinketNoTick)) trinket->Tick();
  });
}

// Gives the idle task the shortest wait among the ticking trinkets. A dirty stage or an installed
// hook wants the next frame whatever the trinkets say; with nothing to tick the answer stays
// kIdleNotDue.
uint32_t ZQTrinketStage::MillisecondsUntilUpdate(uint32_t now) {
  if (dirty_ || after_tick_hook_) return kIdleDueNextFrame;
  const uint32_t clock = now - paused_total_;
  uint32_t until = kIdleNotDue;
  trinkets_.ForEach([&](const ZQTrinket* trinket) {
    if (!trinket->HasFlag(kTrinketNoTick)) until = std::min(until, trinket->MillisecondsUntilTick(clock));
  });
  return until;
}

void ZQTrinketStage::RedrawBackdrop() {
  // A copy, because drawing the backdrop can add to pending_ while the region is in use.
  const ZQRegion pending = pending_[buffer_];
  DrawBackdropRegion(pending);
}

void ZQTrinketStage::DrawBackdropRegion(const ZQRegion& region) {
  if (!backdrop_ || IsEmptyRegion(region)) return;
  ZQRect painted = ZQRect::kEmpty;
  // A nonzero result means the backdrop painted an area of its own, given in `painted`; it joins
  // the regions so that trinkets over it are redrawn too.
  if (!backdrop_->DrawRegion(*canvas_, region, painted)) return;
  const ZQRegion area = RegionOfRect(painted);
  AddPendingRegion(area);
  AddDirtyRegion(area);
}

void ZQTrinketStage::DrawTrinkets() {
  const int k = buffer_;
  // The region to blit starts again from the pending one, so an area marked earlier goes out only
  // if it is pending as well.
  frame_[k] = pending_[k];
  trinkets_.ForEach([k](ZQTrinket* trinket) { trinket->Redraw(k); });
  pending_[k].Clear();
}

void ZQTrinketStage::BlitFrame() {
  ZQRegion& frame = frame_[buffer_];
  if (IsEmptyRegion(frame)) return;
  if (page_flipping_) {
    // The canvas now stands for the other page, so buffer_ follows it (0, 1, 0). That page's own
    // pending region still holds the changes it has not been drawn with.
    frame.Clear();
    buffer_ = 1 - buffer_;
    Canvas()->Flip();
    return;
  }
  // Taken before the offset: the source corner is in canvas points, while the clipping region must
  // be in window points. With a scroll of 100, canvas left 150 goes to window left 50.
  const ZQRect area = frame.Bounds();
  frame.Offset(-scroll_x_, -scroll_y_);
  Canvas()->CopyRect(*canvas_, area.Left(), area.Top(), area.Width(), area.Height(), area.Left() - scroll_x_,
                     area.Top() - scroll_y_, kSourceCopy, &frame);
  frame.Clear();
}

void ZQTrinketStage::BlitAll() {
  if (!blit_enabled_ && !dialog_blit_) return;
  // A flip cannot copy a part, so the whole canvas is marked and the next DrawFrame shows it.
  if (page_flipping_) return ResetRegions();
  const ZQRect frame = GetFrameRect();
  Canvas()->CopyRect(*canvas_, scroll_x_, scroll_y_, frame.Width(), frame.Height(), 0, 0, kSourceCopy);
}

// Copies the picture without marking any region, so this alone does not bring it to the window.
void ZQTrinketStage::DrawBackdrop() {
  ZQCanvas* picture = backdrop_ ? backdrop_->Canvas() : nullptr;
  if (!picture) return;
  canvas_->CopyRect(*picture, 0, 0, picture->Width(), picture->Height(), 0, 0, kSourceCopy);
}

// ---- Regions ----

void ZQTrinketStage::ResetRegions() {
  if (!backdrop_) return;
  const ZQRegion whole = RegionOfRect(ZQRect(0, 0, canvas_->Width(), canvas_->Height()));
  AddPendingRegion(whole);
  AddDirtyRegion(whole);
  dirty_ = true;
}

ZQRegion ZQTrinketStage::OnCanvas(const ZQRegion& region) const {
  return region.Intersection(RegionOfRect(ZQRect(0, 0, canvas_->Width(), canvas_->Height())));
}

void ZQTrinketStage::AddPendingRegion(const ZQRegion& region) {
  const ZQRegion seen = OnCanvas(region);
  // Without page flipping buffer_ does not move, and a region gathered for the second buffer would
  // never be drawn or cleared.
  pending_[0].Unite(seen);
  if (page_flipping_) pending_[1].Unite(seen);
}

void ZQTrinketStage::AddDirtyRegion(const ZQRegion& region) {
  const ZQRegion seen = OnCanvas(region);
  frame_[0].Unite(seen);
  if (page_flipping_) frame_[1].Unite(seen);
}

void ZQTrinketStage::SetBackdrop(ZQBackdrop* backdrop) {
  // The stage owns its backdrop; resetting to the same pointer would delete the one it keeps.
  if (backdrop != backdrop_.get()) backdrop_.reset(backdrop);
  ResetRegions();
}

void ZQTrinketStage::SetScroll(int32_t x, int32_t y) {
  scroll_x_ = x;
  scroll_y_ = y;
  SetEventPointHook(AddCurrentStageScroll);
}

// ---- Clock ----

void ZQTrinketStage::Suspend() {
  // A second call must not move pause_start_, or the time already spent suspended would be lost
  // from the count.
  if (suspended_) return;
  suspended_ = true;
  if (ZQApplication* app = GetApplication()) app->RemoveIdleTask(frame_task_.get());
  pause_start_ = host::NowMilliseconds();
  DropStaleHolder();
}

void ZQTrinketStage::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (ZQApplication* app = GetApplication()) app->AddIdleTask(frame_task_.get());
  // Suspended at 10000 with 500 in the total and resumed at 13000, the total becomes 3500: Clock()
  // gives 9500 both before and after, so trinkets see no jump.
  paused_total_ += host::NowMilliseconds() - pause_start_;
  pause_start_ = 0;
  ResetRegions();
}

uint32_t ZQTrinketStage::Clock() const { return (suspended_ ? pause_start_ : host::NowMilliseconds()) - paused_total_; }

// A positive shift sets the trinket clock back and a negative one moves it forward, through
// unsigned wraparound: -20 adds 20 ms to Clock(). Returns the shift applied, 0 when there are no
// trinkets.
int32_t ZQTrinketStage::OnAudioTimeShift(int32_t milliseconds) {
  if (trinkets_.Count() == 0) return 0;
  paused_total_ += static_cast<uint32_t>(milliseconds);
  return milliseconds;
}

void ZQTrinketStage::ReceiveAudioTimeShift(ZQValue milliseconds) {
  OnAudioTimeShift(static_cast<int32_t>(milliseconds));
}

// ---- Palette and flags ----

void ZQTrinketStage::SetPalette(const ZQPalette& palette, bool blackout) {
  ZQWndCanvas* window = Canvas();
  // Pixels of an 8-bit window are palette indices, so the old picture would show in the new
  // colours until the next blit; it is painted black first, unless the program colours stay the
  // same.
  if (blackout && window->Depth() == 8) {
    ZQPalette shown;
    window->GetPalette(shown);
    if (ProgramColorsDiffer(shown, palette)) {
      window->SetFillColor(ZQColor(0, 0, 0));
      window->SetFillEnabled(true);
      window->SetFrameEnabled(false);
      window->DrawRect(ZQRect(0, 0, window->Width(), window->Height()));
    }
  }
  canvas_->SetPalette(palette);
  if (backdrop_) backdrop_->SetPalette(palette);
  window->SetPalette(palette);
}

void ZQTrinketStage::SetFlags(int32_t bits, const char* class_name) { ChangeFlags(bits, class_name, true); }
void ZQTrinketStage::ClearFlags(int32_t bits, const char* class_name) { ChangeFlags(bits, class_name, false); }

void ZQTrinketStage::ChangeFlags(int32_t bits, const char* class_name, bool set) {
  if (bits == 0) return;
  new_trinket_flags_ = set ? new_trinket_flags_ | bits : new_trinket_flags_ & ~bits;
  trinkets_.ForEach([&](ZQTrinket* trinket) {
    // A null class_name matches every trinket; otherwise a trinket without a class name is passed
    // over.
    if (class_name && (!trinket->ClassName() || std::strcmp(trinket->ClassName(), class_name) != 0)) return;
    if (set) {
      trinket->SetFlags(bits);
    } else {
      trinket->ClearFlags(bits);
    }
  });
}

// The range only widens: from 0 to 5, a z of 7 makes it 0 to 7, and then -2 makes it -2 to 7.
void ZQTrinketStage::NoteZ(int32_t z) {
  if (z > highest_z_) {
    highest_z_ = z;
  } else if (z < lowest_z_) {
    lowest_z_ = z;
  }
}

// The hook is not owned: it is neither deleted here nor in OnDestroy, and the caller gets the
// previous one back to restore or chain. Null removes it.
ZQFunctor* ZQTrinketStage::SetAfterTickHook(ZQFunctor* hook) {
  ZQFunctor* previous = after_tick_hook_;
  after_tick_hook_ = hook;
  return previous;
}
