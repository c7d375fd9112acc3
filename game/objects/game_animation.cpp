/*
 * Gives scripts and native code a sprite that adds events, tracking and editing of its frames and
 * colours to the base animation. A script's arguments pass through Load, which fetches the frame
 * data and builds the object with the default cursors and a paused callback that fires "finished".
 * Frame notification and the end frame each install themselves as the base's single frame
 * callback, so setting one displaces the other. Code that fires events opens a dispatch scope
 * first and tests IsGone before it touches the object again, since a handler may destroy it.
 */
#include "game/objects/game_animation.h"

#include <algorithm>
#include <utility>

#include "engine/platform/canvas.h"
#include "engine/platform/input.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "game/objects/script_values.h"

namespace {

ZQScriptClassRecord animation_class;
// The cursors of new animations; null: the trinket defaults of the moment.
struct AnimationDefaults {
  ZQCursor* default_grab_cursor = nullptr;
  ZQCursor* default_hover_cursor = nullptr;
};

AnimationDefaults& Defaults() {
  static AnimationDefaults defaults;
  return defaults;
}

constexpr ZQAseqEntry kHoldEntry{0, 0, kAseqHold, 0};
constexpr ZQAseqEntry kLoopEntry{0, 0, kAseqLoop, 0};
constexpr ZQAseqEntry kEndEntry{0, 0, kAseqEnd, 0};
// `replaceColor` reads at most this many values; the rest are dropped.
constexpr size_t kMostColorValues = 256;

// "x y id", or the id alone for the position stored in the animation: the
// values before the first left out tell the form.
struct AnimationArgs {
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

// Where "paint" draws: both coordinates, or the animation's own place.
struct PaintArgs {
  // Optional, since 0 is a valid coordinate and must differ from one left out.
  std::optional<int32_t> x;
  std::optional<int32_t> y;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("x", x);
    visit("y", y);
  }
};

ZQScriptObject* MakeGameAnimation() {
  std::vector<int32_t> arguments = ReadScriptArgs<AnimationArgs>().values.IntegersUpToEmpty();
  if (arguments.empty()) return nullptr;
  if (arguments.size() > 3) arguments.resize(3);
  // Three or more values are read as x, y and id; with one or two, the first is the id. So 10 20
  // 300 puts animation 300 at (10, 20), while 300 5 loads 300 at its stored position and ignores
  // the 5.
  const bool placed = arguments.size() == 3;
  const int32_t id = placed ? arguments[2] : arguments[0];
  RAnimation* animation = RAnimation::Load(id, placed ? arguments[0] : kEmbeddedPosition,
                                           placed ? arguments[1] : kEmbeddedPosition, ZQTrinketStage::CurrentStage());
  if (animation) animation->LoadSounds(-1);
  return animation;
}

}  // namespace

// ---- Class-wide values ----

void RAnimation::SetDefaultGrabCursor(ZQCursor* cursor) { Defaults().default_grab_cursor = cursor; }
void RAnimation::SetDefaultHoverCursor(ZQCursor* cursor) { Defaults().default_hover_cursor = cursor; }
void RAnimation::ResetDefaultCursors() { Defaults() = AnimationDefaults{}; }
// The fallback is looked up at each call and not stored, so a new animation takes the trinket
// default in force when it is made.
ZQCursor* RAnimation::DefaultGrabCursor() {
  ZQCursor* cursor = Defaults().default_grab_cursor;
  return cursor ? cursor : ZQTrinket::DefaultGrabCursor();
}
ZQCursor* RAnimation::DefaultHoverCursor() {
  ZQCursor* cursor = Defaults().default_hover_cursor;
  return cursor ? cursor : ZQTrinket::DefaultHoverCursor();
}

RAnimation* RAnimation::Load(int32_t id, int32_t x, int32_t y, ZQTrinketStage* stage) {
  std::optional<ZQAseqRef> data = LoadData(id);
  if (!data) return nullptr;
  auto* animation = new RAnimation(std::move(*data), x, y, stage);
  animation->SetResourceId(static_cast<int16_t>(id));
  return animation;
}

// ---- Construction and destruction ----

RAnimation::RAnimation(ZQAseqRef data, int32_t x, int32_t y, ZQTrinketStage* stage)
    : ZQAnimation(std::move(data), x, y, stage) {
  SetGrabCursor(DefaultGrabCursor());
  SetHoverCursor(DefaultHoverCursor());
  RestorePausedCallback();
  // Read back from the base and not taken from x and y, which may be kEmbeddedPosition instead of
  // real coordinates.
  GetPosition(origin_x_, origin_y_);
}

// The base copies the paused, frame and input callbacks bound to the source
// and binds them to the copy.
RAnimation::RAnimation(const RAnimation& other)
    : ZQAnimation(other),
      frame_handler_(other.frame_handler_),
      chosen_grab_cursor_(other.chosen_grab_cursor_),
      chosen_hover_cursor_(other.chosen_hover_cursor_),
      origin_x_(other.origin_x_),
      origin_y_(other.origin_y_),
      end_frame_(other.end_frame_),
      notification_value_(other.notification_value_),
      tracking_(other.tracking_) {}

RAnimation::~RAnimation() = default;

void RAnimation::OnDestroy() {
  {
    ZQDispatchScope dispatch;
    // Dying is no pause: nothing fires "finished" from here on.
    SetPausedCallback(nullptr, false);
    destroy_watchers_.RunOnce();
    frame_handler_.Clear();
    // Moved out before it runs, so the member is already empty if the handler sets or clears it,
    // and the functor lives until the call returns.
    if (std::unique_ptr<ZQFunctor> removal = std::move(group_removal_)) {
      // The value is a ZQTrinket pointer, while the frame handler gets an RAnimation pointer; each
      // receiver must cast back to the matching type.
      removal->InvokeWith(reinterpret_cast<ZQValue>(static_cast<ZQTrinket*>(this)));
    }
  }
  // Comes last, so that the watchers and the group handler run before the base begins its own
  // teardown.
  ZQAnimation::OnDestroy();
}

RAnimation* RAnimation::PlainCopy() { return new RAnimation(*this); }

ZQScriptObject* RAnimation::Clone() {
  auto* copy = new RAnimation(*this);
  CopyScriptObject(this, copy);
  return copy;
}

// ---- Native operations ----

void RAnimation::RestorePausedCallback() {
  const ZQMemberBinder<RAnimation> finished(this, &RAnimation::FireFinished);
  SetPausedCallback(&finished, false);
}

void RAnimation::AddDestroyWatcher(const void* key, const ZQFunctor* handler) { destroy_watchers_.Add(key, handler); }

void RAnimation::RemoveDestroyWatcher(const void* key) { destroy_watchers_.Remove(key); }

void RAnimation::SetGroupRemovalHandler(const ZQFunctor* handler) {
  group_removal_.reset(handler ? handler->Clone() : nullptr);
}

void RAnimation::SetFrameNotification(int32_t value, const ZQFunctor* handler) {
  notification_value_ = value;
  frame_handler_.Set(handler);
  if (value != 1) {
    // This empties the shared callback, so an end frame set earlier is not checked again until
    // SetEndFrame installs its check anew.
    SetFrameCallback(nullptr);
    return;
  }
  const ZQMemberBinder<RAnimation> on_frame(this, &RAnimation::OnFrame);
  SetFrameCallback(&on_frame);
}

void RAnimation::OnFrame() {
  ZQDispatchScope dispatch;
  const std::optional<ZQAseqEntry> entry = Entry(-1);
  // Only codes of 0 and above are frames. Other entries raise no script event, yet the native
  // handler below still runs for them.
  if (entry && entry->code >= 0) {
    FireScriptEvent("frameNotify");
    if (IsGone()) return;
  }
  frame_handler_.InvokeWith(reinterpret_cast<ZQValue>(this));
}

void RAnimation::SetEndFrame(int32_t frame) {
  if (frame <= 0) {
    // Only the number is cleared. The frame callback may by now belong to frame notification, and
    // removing it here would silence that.
    end_frame_ = 0;
    return;
  }
  end_frame_ = frame;
  const ZQMemberBinder<RAnimation> check(this, &RAnimation::CheckEndFrame);
  SetFrameCallback(&check);
}

void RAnimation::CheckEndFrame() {
  // 0 means no end frame, also while the check is still installed.
  if (end_frame_ == 0 || CurrentFrameIndex() != end_frame_) return;
  ZQDispatchScope dispatch;
  Stop();
  if (IsGone()) return;
  FireScriptEvent("finished");
}

void RAnimation::FireFinished() {
  ZQDispatchScope dispatch;
  FireScriptEvent("finished");
}

void RAnimation::ReverseSequence(int32_t n) {
  // Turns a count from 1 into an index. The sum saturates, so the lowest integer cannot wrap
  // round; with 3 sequences, 0 gives index 0 and 9 gives index 2. At least one sequence must
  // exist, or the clamp's bounds would be out of order.
  const int32_t source = std::clamp(ZQSaturatedSum(n, -1), 0, SequenceCount() - 1);
  // Only frame entries are reversed: controls and cues of the source are
  // left out, and a sequence without frames gives nothing to play.
  std::vector<ZQAseqEntry> reversed{kHoldEntry};
  const ZQAseq::Sequence& entries = Data().Entries(source);
  // Walks the source backwards: frames 4, 5, 6 become hold, 6, 5, 4, loop, end. Each frame keeps
  // its own x and y.
  for (int32_t i = Data().PlayLength(source) - 1; i >= 0; --i) {
    const ZQAseqEntry& entry = entries[static_cast<size_t>(i)];
    if (entry.code >= 0) reversed.push_back(ZQAseqEntry{entry.x, entry.y, entry.code, 0});
  }
  if (reversed.size() == 1) return;
  reversed.push_back(kLoopEntry);
  reversed.push_back(kEndEntry);

  const int32_t sequence = SequenceIndex();
  const int32_t frame = FrameNumber();
  SelectSequence(source, true);
  GoToFrame(1, false);
  // Moving to a frame can run callbacks that destroy the animation, so it is tested before the
  // sequence is added.
  if (IsGone()) return;
  AddSequence(reversed);
  SelectSequence(sequence, true);
  GoToFrame(frame, false);
}

void RAnimation::AttachSound(int32_t frame, int32_t sound_id, int32_t sequence) {
  const int32_t current = SequenceIndex();
  // AddSoundCue is given no sequence, so the target has to be the selected one while the cue is
  // added.
  SelectSequence(sequence, false);
  AddSoundCue(static_cast<int16_t>(sound_id), frame);
  SelectSequence(current, false);
}

void RAnimation::ReplaceColorValues(std::span<const int32_t> values) {
  values = values.first(std::min(values.size(), kMostColorValues));
  // Turns a palette number counted from 1 into a byte index: 1 gives 0 and 256 gives 255. Callers
  // must stay within that range, as the byte cannot hold more.
  auto index = [](int32_t value) { return static_cast<uint8_t>(value - 1); };
  const size_t n = values.size();
  if (n == 2) {
    ReplaceColor(index(values[0]), index(values[1]), -2);
    Invalidate();
    return;
  }
  // The list form has an odd length, and its first value must equal the number of pairs; anything
  // else changes nothing. The cut at 256 leaves at most 255 usable values, which is 127 pairs.
  if (n < 3 || n % 2 == 0 || values[0] != static_cast<int32_t>((n - 1) / 2)) return;
  const size_t k = (n - 1) / 2;
  std::vector<std::pair<uint8_t, uint8_t>> pairs;
  // For 2 10 11 20 21, k is 2: the old numbers start at place 1 and the new ones at place 3,
  // giving the pairs (9, 19) and (10, 20).
  for (size_t i = 0; i < k; ++i) pairs.emplace_back(index(values[1 + i]), index(values[1 + k + i]));
  ReplaceColors(pairs, -2);
  Invalidate();
}

void RAnimation::SetCursorIds(int32_t hover_id, int32_t grab_id) {
  if (!Services().cursor_by_id) return;
  if (grab_id != 0) {
    chosen_grab_cursor_ = ServedCursor(grab_id);
    SetGrabCursor(chosen_grab_cursor_);
  }
  if (hover_id != 0) {
    chosen_hover_cursor_ = ServedCursor(hover_id);
    SetHoverCursor(chosen_hover_cursor_);
  }
}

void RAnimation::SetTracking(bool on) {
  tracking_ = on;
  if (!on) {
    // Empties both slots; handlers that stood there before tracking was turned on are not put
    // back.
    SetMouseDownHandler(nullptr);
    SetMouseUpHandler(nullptr);
    return;
  }
  const ZQMemberBinder<RAnimation> toggle(this, &RAnimation::ToggleTracking);
  const ZQMemberBinder<RAnimation> check(this, &RAnimation::CheckTracking);
  SetMouseDownHandler(&toggle);
  SetMouseUpHandler(&check);
}

void RAnimation::ToggleTracking() {
  ZQDispatchScope dispatch;
  // Read before SetCapture changes it, because the event depends on the state at the press. One
  // press takes the mouse and fires "startTracking"; the next lets it go and fires "endTracking".
  const bool end = IsCaptured();
  SetCapture(!end, false);
  FireScriptEvent(end ? "endTracking" : "startTracking");
}

// A release inside the limits keeps the capture, so the button need not be held while tracking.
// With limits from 0 to 100, a release at 100 goes on tracking and one at 101 ends it.
void RAnimation::CheckTracking() {
  const ZQPoint point = GetEventMousePosition();
  const ZQRect& limits = *MoveLimits();
  // The edges belong to the limits.
  if (point.X() >= limits.Left() && point.X() <= limits.Right() && point.Y() >= limits.Top() &&
      point.Y() <= limits.Bottom()) {
    return;
  }
  ZQDispatchScope dispatch;
  SetCapture(false, false);
  FireScriptEvent("endTracking");
}

void RAnimation::Paint(std::optional<ZQPoint> at) {
  // Comes before the checks below, so the animation is shown even when there is no picture to draw
  // into.
  SetVisible(1);
  ZQTrinketStage* stage = Stage();
  ZQBackdrop* backdrop = stage ? stage->Backdrop() : nullptr;
  ZQCanvas* picture = backdrop ? backdrop->Canvas() : nullptr;
  if (!picture) return;
  const ZQPoint corner = at.value_or(ZQPoint(X(), Y()));
  DrawCurrentFrameInto(corner.X(), corner.Y(), *picture);
  // The background changed there: the stage repaints it at the next frame.
  const ZQRect painted = ZQRect::Placed(corner.X(), corner.Y(), Bounds().Width(), Bounds().Height());
  // The stage cannot be null here, because the picture was reached through it. The region lies at
  // the corner drawn to, which may differ from the animation's own place.
  stage->AddPendingRegion(RegionOfRect(painted));
  stage->MarkDirty();
}

// ---- Script members ----

void RAnimation::RegisterMembers() {
  ZQAnimation::RegisterMembers();
  ZQScriptMembers<RAnimation> members(*this);
  members.Event("finished").Event("startTracking").Event("endTracking");
  members.ReadOnlyProperty("frameCount", &RAnimation::SequenceFrameCount)
      .Property(
          "framerate", [](RAnimation& animation, int32_t rate) { animation.SetFramesPerSecond(rate); },
          [](RAnimation& animation) { return animation.Data().FramesPerSecond(); })
      .Property(
          "frameNotification", [](RAnimation& animation, int32_t value) { animation.SetFrameNotification(value); },
          &RAnimation::FrameNotificationValue)
      .WriteOnlyProperty("endFrame", &RAnimation::SetEndFrame)
      // frame, sound, and the sequence (from 1) when a third value is given.
      .WriteOnlyProperty("attachSound",
                         [](RAnimation& animation, const ScriptValuesArgs& args) {
                           const std::vector<int32_t> values = args.values.Integers();
                           if (values.size() < 2) return;
                           // Scripts count sequences from 1: a third value of 3 gives index 2, and
                           // 0 or less gives index 0. Raising to 1 before subtracting keeps the
                           // lowest integer from overflowing. Without a third value the sound goes
                           // to the first sequence, not the current one.
                           const int32_t sequence = values.size() >= 3 ? std::max(values[2], 1) - 1 : 0;
                           animation.AttachSound(values[0], values[1], sequence);
                         })
      .WriteOnlyProperty("replaceColor",
                         [](RAnimation& animation, const ScriptValuesArgs& args) {
                           animation.ReplaceColorValues(args.values.Integers());
                         })
      .WriteOnlyProperty("reverseSequence", &RAnimation::ReverseSequence)
      // Any text turns tracking on, "0" too; only the empty text turns it off.
      .WriteOnlyProperty("tracking",
                         [](RAnimation& animation, const char* text) { animation.SetTracking(*text != '\0'); })
      .Property(
          "repeatCount", [](RAnimation& animation, int32_t count) { animation.SetLoopCount(count); },
          &RAnimation::LoopCount)
      .WriteOnlyProperty("cursor", [](RAnimation& animation,
                                      const CursorIdsArgs& ids) { animation.SetCursorIds(ids.hover_id, ids.grab_id); })
      .WriteOnlyProperty("orgX", &RAnimation::SetOriginX)
      .WriteOnlyProperty("orgY", &RAnimation::SetOriginY)
      .Method("hide", [](RAnimation& animation) { animation.SetVisible(0); })
      .Method("paint",
              [](RAnimation& animation, const PaintArgs& args) {
                std::optional<ZQPoint> at;
                // A lone coordinate is ignored, and the animation's own place is used.
                if (args.x && args.y) at = ZQPoint(*args.x, *args.y);
                animation.Paint(at);
              })
      .Method("play", [](RAnimation& animation) { animation.Resume(); })
      .Method("pause", [](RAnimation& animation) { animation.Stop(); });
}

void RegisterGameAnimationClass() { RegisterScriptClass(&animation_class, RAnimation::kClassName, MakeGameAnimation); }

void UnregisterGameAnimationClass() { UnregisterScriptClass(&animation_class); }
