#include "engine/script/button.h"

#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/stage.h"
#include "host/clock.h"

namespace {

ZQScriptClassRecord button_class;
// The cursors every new button starts with.
struct ButtonDefaults {
  ZQCursor* default_grab_cursor = nullptr;
  ZQCursor* default_hover_cursor = nullptr;
};

ButtonDefaults& Defaults() {
  static ButtonDefaults defaults;
  return defaults;
}

// "x y id", or the id alone for the position stored in the animation.
struct ButtonArgs {
  std::optional<int32_t> first;
  int32_t y = 0;
  std::optional<int32_t> id;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("xOrId", first);
    visit("y", y);
    visit("id", id);
  }
};

ZQScriptObject* CreateButton() {
  const auto args = ReadScriptArgs<ButtonArgs>();
  if (!ZQAnimation::GetLoaderHook()) return nullptr;
  if (!args.id) {
    if (!args.first) return nullptr;
    return RPButton::FromResource(*args.first, std::nullopt, ZQTrinketStage::CurrentStage());
  }
  return RPButton::FromResource(*args.id, ZQPoint(args.first.value_or(0), args.y), ZQTrinketStage::CurrentStage());
}

}  // namespace

void RPButton::Register() { RegisterScriptClass(&button_class, kClassName, CreateButton); }
void RPButton::Unregister() { UnregisterScriptClass(&button_class); }
void RPButton::SetDefaultGrabCursor(ZQCursor* cursor) { Defaults().default_grab_cursor = cursor; }
void RPButton::SetDefaultHoverCursor(ZQCursor* cursor) { Defaults().default_hover_cursor = cursor; }
void RPButton::ResetDefaultCursors() { Defaults() = ButtonDefaults{}; }

// ---- Construction and destruction ----

RPButton* RPButton::FromResource(int32_t id, std::optional<ZQPoint> at, ZQTrinketStage* stage) {
  std::optional<ZQAseqRef> data = LoadData(id);
  if (!data) return nullptr;
  auto* button = new RPButton(std::move(*data), at.value_or(ZQPoint(kEmbeddedPosition, kEmbeddedPosition)), stage);
  button->SetResourceId(static_cast<int16_t>(id));
  return button;
}

RPButton::RPButton(ZQAseqRef data, const ZQPoint& at, ZQTrinketStage* stage)
    : ZQAnimation(std::move(data), at.X(), at.Y(), stage) {
  TakeDefaultCursors();
}

RPButton::RPButton(const RPButton& other)
    : ZQAnimation(other), play_delay_(other.play_delay_), start_frame_(other.start_frame_) {
  TakeDefaultCursors();
}

RPButton::~RPButton() = default;

void RPButton::TakeDefaultCursors() {
  SetGrabCursor(Defaults().default_grab_cursor);
  SetHoverCursor(Defaults().default_hover_cursor);  // runs hover tracking again
  BoundsChanged();
}

ZQScriptObject* RPButton::Clone() {
  auto* copy = new RPButton(*this);
  CopyScriptObject(this, copy);
  return copy;
}

void RPButton::WriteArgs(std::string& out) const {
  out += script_numbers::FormatInteger(Bounds().Left()) + " " + script_numbers::FormatInteger(Bounds().Top());
}

void RPButton::RegisterMembers() {
  ZQAnimation::RegisterMembers();
  ZQScriptMembers<RPButton> members(*this);
  members.Event("hit")
      .DefaultMethod([](RPButton& button) { button.Press(); })
      .Property("enabled", &RPButton::SetEnabled, [](RPButton& button) { return button.IsTouchy(); })
      .Property("clickSoundID", &RPButton::SetClickSoundId, &RPButton::ClickSoundId)
      .Property("playDelay", &RPButton::SetPlayDelay, &RPButton::PlayDelay)
      .WriteOnlyProperty("startFrame", &RPButton::SetStartFrame);
}

// ---- Looks ----

bool RPButton::ShowFrame(int32_t n) {
  // Stopping on a frame may reach a "paused" handler.
  GoToFrame(n, false);
  return !IsGone();
}

void RPButton::SetEnabled(int32_t enabled) {
  SetTouchy(enabled);
  ShowFrame(enabled ? 1 : 3);
}

void RPButton::SetStartFrame(int32_t frame) {
  start_frame_ = frame;
  ShowFrame(frame);
}

void RPButton::Press() {
  if (!ShowFrame(start_frame_ + 1)) return;
  press_time_ = host::NowMilliseconds();
  PlayClickSound();
}

void RPButton::Tick() {
  ZQAnimation::Tick();
  if (IsGone() || press_time_ == 0) return;
  if (static_cast<int32_t>(host::NowMilliseconds() - (press_time_ + static_cast<uint32_t>(play_delay_))) <= 0) return;
  press_time_ = 0;
  ShowFrame(start_frame_);
}

uint32_t RPButton::MillisecondsUntilTick(uint32_t clock) const {
  const uint32_t animation = ZQAnimation::MillisecondsUntilTick(clock);
  if (press_time_ == 0) return animation;
  // The pressed frame goes once the delay has passed (on the host clock).
  const uint32_t release = press_time_ + static_cast<uint32_t>(play_delay_) + 1;
  return std::min(animation, IdleDueAt(host::NowMilliseconds(), release));
}

// ---- The mouse ----

void RPButton::MouseDown() {
  if (!ShowFrame(2)) return;
  SetCapture(true, false);
  PlayClickSound();
}

void RPButton::MouseMove() {
  if (HitTest(GetEventMousePosition())) {
    ShowHoverCursor();
    // Back on the button after leaving it: the click sounds again.
    if (FrameNumber() == 1) PlayClickSound();
    ShowFrame(start_frame_ + 1);
  } else {
    ShowDefaultCursor();
    ShowFrame(start_frame_);
  }
}

void RPButton::MouseUp() {
  if (!ShowFrame(start_frame_)) return;
  SetCapture(false);
  if (!HitTest(GetEventMousePosition())) return;
  if (ClickSoundIsHeard()) {
    hit_pending_ = true;
  } else {
    DeliverClick();
  }
}

void RPButton::DeliverClick() {
  // The receiver (a dialog's dismissal) or the handler may destroy the button: nothing follows.
  if (!receiver_.Invoke()) FireScriptEvent("hit");
}

// ---- The click sound ----

bool RPButton::ClickSoundIsHeard() const {
  // A sound on a paused device, or one held back with the other sounds while a movie plays, never ends.
  return click_sound_ && click_sound_started_ && !IsAudioPaused() && !click_sound_->IsPaused();
}

void RPButton::DropClickSound() {
  click_sound_.reset();
  click_stream_.reset();
  click_sound_started_ = false;
}

void RPButton::PlayClickSound() {
  DropClickSound();
  hit_pending_ = false;
  const Loader loader = GetSoundLoaderHook();
  if (!loader || click_sound_id_ == -1) return;
  click_stream_.reset(loader(click_sound_id_));
  if (!click_stream_) return;
  click_sound_ = std::make_unique<ZQWaveSound>(click_stream_.get(), false);
  click_sound_->Load();
  click_sound_->SetLoopCount(1);
  const ZQMemberBinder<RPButton> done(this, &RPButton::ClickSoundDone);
  click_sound_->SetFinishedHook(&done);
  click_sound_started_ = click_sound_->Play(1) == 1;
}

void RPButton::ClickSoundDone() {
  // The sound that calls this stays until the next press or the button's
  // end: it must not be deleted while its own hook runs.
  click_sound_started_ = false;
  if (!hit_pending_) return;
  hit_pending_ = false;
  DeliverClick();
}
