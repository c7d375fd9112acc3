#include "engine/script/animation.h"

#include <algorithm>
#include <utility>

#include "engine/platform/canvas.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/stage.h"
#include "host/clock.h"

namespace {

// Where every animation reads its frames and sounds, and whether new ones take
// the position stored in their data.
struct AnimationSettings {
  ZQAnimation::Loader aseq_loader = nullptr;
  ZQAnimation::Loader wave_loader = nullptr;
  bool use_embedded_position = true;
};

AnimationSettings& Settings() {
  static AnimationSettings settings;
  return settings;
}

bool IsControlEntry(const ZQAseqEntry& entry) { return entry.code < 0; }

// A callback that a native owner bound to `source` serves the copy instead.
void RetargetAtCopy(ZQCallbackSlot& slot, const ZQAnimation& source, ZQAnimation& copy) {
  ZQFunctor* callback = slot.Get();
  if (callback && callback->GetTarget() == static_cast<const void*>(&source)) callback->SetTarget(&copy);
}

}  // namespace

// A loaded cue sound. Copies of an animation share the records, and the
// last holder deletes the sound with its stream.
struct ZQAnimation::CueSound {
  CueSound(int16_t sound_id, std::unique_ptr<ZQIStream> sound_stream)
      : id(sound_id), stream(std::move(sound_stream)), sound(std::make_unique<ZQWaveSound>(stream.get(), true)) {}

  int16_t id;
  std::unique_ptr<ZQIStream> stream;
  std::unique_ptr<ZQWaveSound> sound;  // declared after the stream it reads, so deleted before it
  int32_t playing = 0;
  // The animation whose hooks the sound holds, and the one waiting for it to be heard.
  const ZQAnimation* hooked_by = nullptr;
  const ZQAnimation* waiting_start = nullptr;
};

// A sound's started or finished hook. It holds the animation weakly, and
// handlers that destroy the animation leave it in memory until the hook returns.
class ZQAnimation::CueHook : public ZQFunctor {
 public:
  using Handler = void (ZQAnimation::*)(int16_t);
  CueHook(ZQAnimation* animation, Handler handler, int16_t id) : animation_(animation), handler_(handler), id_(id) {}

  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    ZQDispatchScope dispatch;
    if (ZQAnimation* animation = animation_.Get()) (animation->*handler_)(id_);
  }
  ZQFunctor* Clone() const override { return new CueHook(*this); }

 private:
  ZQWeak<ZQAnimation> animation_;
  Handler handler_;
  int16_t id_;
};

// ---- Program-wide values ----

void ZQAnimation::SetLoaderHook(Loader loader) { Settings().aseq_loader = loader; }
ZQAnimation::Loader ZQAnimation::GetLoaderHook() { return Settings().aseq_loader; }
void ZQAnimation::SetSoundLoaderHook(Loader loader) { Settings().wave_loader = loader; }
ZQAnimation::Loader ZQAnimation::GetSoundLoaderHook() { return Settings().wave_loader; }
void ZQAnimation::SetUseEmbeddedPosition(bool on) { Settings().use_embedded_position = on; }
bool ZQAnimation::UseEmbeddedPosition() { return Settings().use_embedded_position; }
void ZQAnimation::ResetSettings() { Settings() = AnimationSettings{}; }

// ---- Data ----

std::optional<ZQAseqRef> ZQAnimation::ReadData(ZQIStream& stream, std::string* error) {
  std::optional<ZQAseq> aseq = ParseAseq(ReadWholeStream(stream), error);
  if (!aseq) return std::nullopt;
  return ZQAseqRef(std::move(*aseq));
}

std::optional<ZQAseqRef> ZQAnimation::LoadData(int32_t id) {
  if (!Settings().aseq_loader) return std::nullopt;
  const std::unique_ptr<ZQIStream> stream(Settings().aseq_loader(static_cast<int16_t>(id)));
  if (!stream) return std::nullopt;
  return ReadData(*stream);
}

// ---- Construction and destruction ----

ZQAnimation::ZQAnimation(ZQAseqRef data, int32_t x, int32_t y, ZQTrinketStage* stage)
    : ZQTrinket(stage, stage && stage->OffscreenCanvas()->Depth() > 8 ? kRedrawExactRegion : kRedrawBoundingRect),
      frames_per_second_(data->FramesPerSecond()),
      use_embedded_position_(Settings().use_embedded_position),
      data_(std::move(data)) {
  SelectSequence(0, true);
  PlaceAt(x, y);
}

ZQAnimation::ZQAnimation(const ZQAnimation& other)
    : ZQTrinket(other),
      remap_(other.remap_),
      frame_canvases_(other.frame_canvases_),
      prepared_canvas_(other.prepared_canvas_),
      frames_per_second_(other.frames_per_second_),
      cached_frame_delay_(other.cached_frame_delay_),
      use_embedded_position_(other.use_embedded_position_),
      sound_on_(other.sound_on_),
      frame_notification_(other.frame_notification_),
      loop_count_(other.loop_count_),
      sound_latency_(other.sound_latency_),
      cue_queued_at_(other.cue_queued_at_),
      held_at_(other.held_at_),
      data_(other.data_),
      next_frame_time_(other.next_frame_time_),
      state_(other.state_),
      shown_frame_(other.shown_frame_),
      paused_callback_waits_(other.paused_callback_waits_),
      paused_callback_(other.paused_callback_),
      frame_callback_(other.frame_callback_),
      direction_(other.direction_),
      stop_entry_(other.stop_entry_),
      resource_id_(other.resource_id_),
      cue_sounds_(other.cue_sounds_) {
  RetargetAtCopy(paused_callback_, other, *this);
  RetargetAtCopy(frame_callback_, other, *this);
  SelectSequence(other.sequence_, true);
  // The bounds are the source's, placed for the entry it showed last, so the
  // copy measures its next move from that entry too and steps with its source.
  last_shown_entry_ = other.last_shown_entry_;
  SetPosition(other.entry_index_, false);
}

ZQAnimation::~ZQAnimation() {
  FreeColorEffects();
  if (IsStamped()) ZQAnimation::Unstamp();
  FreeSounds();
}

ZQScriptObject* ZQAnimation::Clone() {
  auto* copy = new ZQAnimation(*this);
  CopyScriptObject(this, copy);
  return copy;
}

// ---- Small queries ----

uint32_t ZQAnimation::Now() const {
  ZQTrinketStage* stage = Stage();
  return stage ? stage->Clock() : host::NowMilliseconds();
}

int32_t ZQAnimation::StageDepth() const {
  ZQTrinketStage* stage = Stage();
  return stage ? stage->OffscreenCanvas()->Depth() : 8;
}

const ZQAseqEntry& ZQAnimation::CurrentEntry() const {
  return data_->Entries(sequence_)[static_cast<size_t>(entry_index_)];
}

std::optional<ZQAseqEntry> ZQAnimation::Entry(int32_t n) const {
  if (n == -1) n = entry_index_;
  if (n < 0 || n > entry_count_) return std::nullopt;
  return data_->Entries(sequence_)[static_cast<size_t>(n)];
}

int32_t ZQAnimation::CurrentFrameIndex() const { return CurrentEntry().code; }

int32_t ZQAnimation::FrameEntryFrom(int32_t from) const {
  const ZQAseq::Sequence& entries = data_->Entries(sequence_);
  for (int32_t i = std::max(from, 0); i < entry_count_; ++i) {
    if (!IsControlEntry(entries[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

int32_t ZQAnimation::NthFrameEntry(int32_t n, bool or_last) const {
  int32_t last = -1;
  for (int32_t i = FrameEntryFrom(0); i >= 0; i = FrameEntryFrom(i + 1)) {
    last = i;
    if (--n == 0) return i;
  }
  return or_last ? last : -1;
}

int32_t ZQAnimation::FrameNumber() const {
  const ZQAseq::Sequence& entries = data_->Entries(sequence_);
  return static_cast<int32_t>(std::count_if(entries.begin(), entries.begin() + entry_index_ + 1,
                                            [](const ZQAseqEntry& entry) { return !IsControlEntry(entry); }));
}

int32_t ZQAnimation::SequenceFrameCount() const {
  const ZQAseq::Sequence& entries = data_->Entries(sequence_);
  return static_cast<int32_t>(std::count_if(entries.begin(), entries.begin() + entry_count_,
                                            [](const ZQAseqEntry& entry) { return !IsControlEntry(entry); }));
}

int32_t ZQAnimation::FrameWidth(int32_t n) const {
  const ZQSpriteFrame* frame = data_->Frame(n);
  return frame ? frame->Width() : 0;
}

int32_t ZQAnimation::FrameHeight(int32_t n) const {
  const ZQSpriteFrame* frame = data_->Frame(n);
  return frame ? frame->Height() : 0;
}

int32_t ZQAnimation::DesiredFrameRate() { return state_ == kAnimationRunning ? frames_per_second_ : 1; }

void ZQAnimation::WriteArgs(std::string& out) const {
  out += std::to_string(X()) + " " + std::to_string(Y()) + " " + std::to_string(resource_id_);
}

// ---- Sequences and entries ----

int32_t ZQAnimation::SelectSequence(int32_t n, bool force) {
  n = std::clamp(n, 0, SequenceCount() - 1);
  if (!force && n == sequence_) return entry_count_;
  sequence_ = n;
  last_shown_entry_ = 0;
  first_entry_counts_as_shown_ = true;
  entry_index_ = 0;
  entry_count_ = data_->PlayLength(n);
  return entry_count_;
}

void ZQAnimation::RefreshSequence() {
  entry_count_ = data_->PlayLength(sequence_);
  entry_index_ = std::min(entry_index_, entry_count_);
  last_shown_entry_ = std::clamp(last_shown_entry_, 0, entry_count_);
}

void ZQAnimation::SetPosition(int32_t n, bool force) {
  n = std::clamp(n, 0, entry_count_);
  if (!force && n == entry_index_) return;
  entry_index_ = n;
  if (!IsControlEntry(CurrentEntry())) ShowEntry(force);
}

void ZQAnimation::PlaceAt(int32_t x, int32_t y) {
  const ZQAseqPosition& built_in = data_->Position();
  if (x == kEmbeddedPosition) x = use_embedded_position_ ? built_in.x : 0;
  if (y == kEmbeddedPosition) y = use_embedded_position_ ? built_in.y : 0;
  if (use_embedded_position_) SetAttribute(kAttributeZ, built_in.z);

  // The first entry that names a frame the data holds gives the picture;
  // without one the animation has no size until a frame is shown.
  const int32_t first = FrameEntryFrom(entry_index_);
  const ZQSpriteFrame* frame =
      first >= 0 ? data_->Frame(data_->Entries(sequence_)[static_cast<size_t>(first)].code) : nullptr;
  if (frame) {
    const ZQAseqEntry& entry = data_->Entries(sequence_)[static_cast<size_t>(first)];
    last_shown_entry_ = first;
    shown_frame_ = entry.code;
    SetBoundsRect(ZQRect::Placed(int64_t{x} + entry.x, int64_t{y} + entry.y, frame->Width(), frame->Height()));
  } else {
    SetBounds(x, y, x, y);
  }

  if (StageDepth() > 8) {
    remap_ = ZQRemapTableRef(CurrentRemapTable());
    frame_canvases_ = std::make_shared<ZQFrameCanvasCache>();
    PrepareFrameCanvas();
  }
  if (data_->Entries(sequence_).front().code == kAseqHold) GoToFrame(1, false);
}

void ZQAnimation::ShowEntry(bool force) {
  const ZQAseqEntry current = CurrentEntry();
  const ZQSpriteFrame* frame = data_->Frame(current.code);
  if (!frame) return;
  const ZQAseqEntry previous = data_->Entries(sequence_)[static_cast<size_t>(last_shown_entry_)];
  const int32_t dx = current.x - previous.x;
  const int32_t dy = current.y - previous.y;
  // After another sequence is selected its first entry counts as shown, so
  // the old picture stays for one more step. Only for one: otherwise a
  // sequence of one frame would never show it.
  const bool held = std::exchange(first_entry_counts_as_shown_, false) && current.code == previous.code;
  if (!force && dx == 0 && dy == 0 && (held || current.code == shown_frame_)) return;

  last_shown_entry_ = entry_index_;
  Invalidate();
  shown_frame_ = current.code;
  const bool transposed = direction_ & 0x4;
  const int32_t width = transposed ? frame->Height() : frame->Width();
  const int32_t height = transposed ? frame->Width() : frame->Height();
  // Mirrored, the offsets count from the other side.
  const ZQRect& bounds = Bounds();
  const int32_t left = direction_ & 0x1 ? bounds.Right() - width - dx : bounds.Left() + dx;
  const int32_t top = direction_ & 0x2 ? bounds.Bottom() - height - dy : bounds.Top() + dy;
  SetBounds(left, top, left + width, top + height);
  if (IsGone()) return;
  PrepareFrameCanvas();
}

void ZQAnimation::GoToFrame(int32_t n, bool force) {
  if (n <= 0) return;
  const int32_t target = NthFrameEntry(n, true);
  if (target >= 0) SetPosition(target, force);
  if (IsGone()) return;
  Stop();
}

// ---- Playing ----

void ZQAnimation::Play() {
  next_frame_time_ = 0;
  state_ = kAnimationRunning;
  MarkForRedraw();
}

void ZQAnimation::Rewind() {
  Stop();
  if (IsGone()) return;
  entry_index_ = std::max(FrameEntryFrom(0), 0);
  ShowEntry(false);
}

void ZQAnimation::Resume() {
  if (state_ != kAnimationPaused) return;
  state_ = kAnimationRunning;
  next_frame_time_ = 0;
}

void ZQAnimation::Stop() {
  if (state_ != kAnimationStopped) state_ = kAnimationPaused;
  waiting_for_sounds_ = false;
  StopCueSounds();
}

void ZQAnimation::PauseAll() {
  if (state_ != kAnimationStopped) state_ = kAnimationPaused;
  for (const std::shared_ptr<CueSound>& cue : std::vector(cue_sounds_)) cue->sound->Pause();
}

void ZQAnimation::ResumeAll() {
  if (state_ == kAnimationPaused && !waiting_for_sounds_) {
    state_ = kAnimationRunning;
    next_frame_time_ = 0;
  }
  for (const std::shared_ptr<CueSound>& cue : std::vector(cue_sounds_)) cue->sound->Resume();
}

void ZQAnimation::SetStopEntry(int32_t n) { stop_entry_ = n; }
void ZQAnimation::SetLoopCount(int32_t count) { loop_count_ = count; }

void ZQAnimation::SetPausedCallback(const ZQFunctor* callback, bool waits) {
  paused_callback_.Set(callback);
  paused_callback_waits_ = waits;
}

void ZQAnimation::SetFrameNotification(int32_t value) {
  frame_notification_ = value;
  if (value == 0) {
    frame_callback_.Clear();
    return;
  }
  const ZQMemberBinder<ZQAnimation> notify(this, &ZQAnimation::FireFrameNotify);
  frame_callback_.Set(&notify);
}

void ZQAnimation::FireFrameNotify() { FireScriptEvent("frameNotify"); }

int32_t ZQAnimation::FrameDelay() {
  if (frames_per_second_ > 0) {
    if (cached_frame_delay_ < 0) cached_frame_delay_ = 1000 / frames_per_second_;
    return cached_frame_delay_;
  }
  // Each frame entry gives its own delay.
  const ZQAseqEntry& entry = CurrentEntry();
  return IsControlEntry(entry) ? 0 : std::max<int32_t>(entry.param, 0);
}

void ZQAnimation::Tick() {
  ZQDispatchScope dispatch;
  const uint32_t now = Now();
  if (state_ == kAnimationCueStarted) {
    // The frame after a cue is shown as soon as its sound is heard.
    next_frame_time_ = now;
    // The stage clock may have been taken back meanwhile (a late mixer): never a latency below 0.
    sound_latency_ = std::max(static_cast<int32_t>(now - cue_queued_at_), 0);
    state_ = kAnimationRunning;
  } else if (state_ != kAnimationRunning ||
             (next_frame_time_ != 0 && static_cast<int32_t>(now - next_frame_time_) < 0)) {
    if (effects_.count != 0) JoinColorEffectRepaint();
    return;
  }
  // From the previous due time, so that an animation that fell behind shows
  // one frame per tick until it is on time again.
  next_frame_time_ = (next_frame_time_ != 0 ? next_frame_time_ : now) + static_cast<uint32_t>(FrameDelay());
  if (!StepEntries(now)) return;

  if (stop_entry_ >= 0 && stop_entry_ == entry_index_) {
    stop_entry_ = -1;
    Stop();
    return;
  }
  // Sounds take a while to start: the step before a cue comes that much early.
  const ZQAseqEntry& next = CurrentEntry();
  const bool cue_ahead =
      next.code == kAseqSoundCue || (next.code == kAseqLoop && data_->Entries(sequence_).front().code == kAseqSoundCue);
  if (sound_on_ && Settings().wave_loader && cue_ahead) next_frame_time_ -= static_cast<uint32_t>(sound_latency_);
}

void ZQAnimation::TicksHeld(bool held) {
  const uint32_t now = Now();
  if (held) {
    held_at_ = now;
    return;
  }
  const uint32_t held_for = now - held_at_;
  if (next_frame_time_ != 0) next_frame_time_ += held_for;
  cue_queued_at_ += held_for;
}

uint32_t ZQAnimation::MillisecondsUntilTick(uint32_t clock) const {
  if (effects_.count != 0 || state_ == kAnimationCueStarted) return kIdleDueNextFrame;
  if (state_ != kAnimationRunning) return kIdleNotDue;
  return next_frame_time_ == 0 ? kIdleDueNextFrame : IdleDueAt(clock, next_frame_time_);
}

bool ZQAnimation::StepEntries(uint32_t now) {
  const int32_t start = entry_index_;
  for (int32_t visits = 0;; ++visits) {
    // A whole lap without a frame (control entries only, cues without sound,
    // holds stepped over) rests paused instead of walking round for ever.
    if (visits > 0 && (entry_index_ == start || visits > entry_count_ + 1)) {
      state_ = kAnimationPaused;
      return true;
    }
    const ZQAseqEntry entry = CurrentEntry();
    if (!IsControlEntry(entry)) {
      // One frame per step at most.
      ShowEntry(effects_.count != 0);
      if (IsGone()) return false;
      return state_ == kAnimationPaused || Advance(1);
    }
    switch (entry.code) {
      case kAseqSoundCue: {
        const bool waiting = StartCueSound(entry.param, now);
        if (IsGone() || !Advance(1)) return false;
        if (waiting) return true;
        break;
      }
      case kAseqEnd:
        if (loop_count_ == 0) {
          state_ = kAnimationStopped;
          SetVisible(0);
          SetUpdateState(kUpdateClean);
          if (!Advance(0)) return false;
          entry_index_ = 0;
          // Ends a script's wait on the animation, though it does not pause.
          RunCompletion();
          return !IsGone();
        }
        [[fallthrough]];
      case kAseqLoop:
        if (loop_count_ == 1) {
          loop_count_ = 0;
          return PauseAfterLastPass();
        }
        if (!Advance(0)) return false;
        entry_index_ = 0;
        if (loop_count_ > 0) --loop_count_;
        break;
      case kAseqHold:
        if (loop_count_ == 0) {
          state_ = kAnimationPaused;
          Paused();
          if (IsGone()) return false;
        }
        // A paused handler may have moved the animation onto a frame entry: it stays there.
        if (!Advance(IsControlEntry(CurrentEntry()) ? 1 : 0)) return false;
        break;
      default:
        if (entry.code <= kAseqSpecial) {
          FireScriptEvent("special");
          if (IsGone()) return false;
        }
        if (!Advance(1)) return false;
        if (state_ != kAnimationRunning) return true;
        break;
    }
  }
}

bool ZQAnimation::PauseAfterLastPass() {
  state_ = kAnimationPaused;
  Paused();
  if (IsGone() || !Advance(0)) return false;
  // Rest on the last frame entry before the loop or end entry, which stays shown.
  if (entry_index_ > 0) --entry_index_;
  while (entry_index_ > 0 && IsControlEntry(CurrentEntry())) --entry_index_;
  return true;
}

bool ZQAnimation::Advance(int32_t step) {
  if (entry_index_ >= entry_count_) return true;
  frame_callback_.Invoke();
  if (IsGone()) return false;
  entry_index_ = std::min(entry_index_ + step, entry_count_);
  return true;
}

void ZQAnimation::Paused() {
  const bool sounds_playing = std::any_of(cue_sounds_.begin(), cue_sounds_.end(),
                                          [](const std::shared_ptr<CueSound>& cue) { return cue->playing > 0; });
  if (paused_callback_waits_ && !waiting_for_sounds_ && sounds_playing) {
    // Delivered when the last cue sound has finished.
    waiting_for_sounds_ = true;
    return;
  }
  waiting_for_sounds_ = false;
  paused_callback_.Invoke();
  if (IsGone()) return;
  FireScriptEvent("paused");
  if (IsGone()) return;
  RunCompletion();
}

// ---- Cue sounds ----

std::shared_ptr<ZQAnimation::CueSound> ZQAnimation::FindCueSound(int16_t id) const {
  for (const std::shared_ptr<CueSound>& cue : cue_sounds_) {
    if (cue->id == id) return cue;
  }
  return nullptr;
}

std::shared_ptr<ZQAnimation::CueSound> ZQAnimation::LoadCueSound(int16_t id) {
  if (std::shared_ptr<CueSound> loaded = FindCueSound(id)) return loaded;
  if (!Settings().wave_loader) return nullptr;
  std::unique_ptr<ZQIStream> stream(Settings().wave_loader(id));
  if (!stream) return nullptr;
  cue_sounds_.push_back(std::make_shared<CueSound>(id, std::move(stream)));
  return cue_sounds_.back();
}

bool ZQAnimation::StartCueSound(int16_t id, uint32_t now) {
  if (!sound_on_ || !Settings().wave_loader) return false;
  // Held here: a hook run by Play may drop the animation's records.
  const std::shared_ptr<CueSound> cue = LoadCueSound(id);
  if (!cue) return false;
  state_ = kAnimationPaused;
  const CueHook started(this, &ZQAnimation::OnCueSoundStartedWaiting, id);
  cue->sound->SetStartedHook(&started);
  cue->hooked_by = this;
  cue->waiting_start = this;
  cue_queued_at_ = now;
  if (!cue->sound->Play(1)) {
    // No sound can be heard: go on as if cues were off.
    cue->waiting_start = nullptr;
    if (state_ == kAnimationPaused) state_ = kAnimationRunning;
    return false;
  }
  if (IsGone()) return false;
  const CueHook finished(this, &ZQAnimation::OnCueSoundFinished, id);
  cue->sound->SetFinishedHook(&finished);
  return state_ == kAnimationPaused;
}

void ZQAnimation::OnCueSoundStartedWaiting(int16_t id) {
  const std::shared_ptr<CueSound> cue = FindCueSound(id);
  if (!cue || cue->waiting_start != this) return;
  cue->waiting_start = nullptr;
  state_ = kAnimationCueStarted;
  ++cue->playing;
  ++pending_cue_sounds_;
}

void ZQAnimation::OnCueSoundFinished(int16_t id) {
  if (const std::shared_ptr<CueSound> cue = FindCueSound(id)) cue->playing = std::max(cue->playing - 1, 0);
  if (pending_cue_sounds_ <= 0) return;
  if (--pending_cue_sounds_ == 0 && waiting_for_sounds_ && state_ != kAnimationRunning &&
      state_ != kAnimationCueStarted) {
    Paused();
  }
}

void ZQAnimation::StopCueSounds() {
  // Stopping runs finished hooks, which may change the list or destroy the animation.
  for (const std::shared_ptr<CueSound>& cue : std::vector(cue_sounds_)) {
    cue->waiting_start = nullptr;
    cue->sound->Stop();
    if (IsGone()) return;
  }
}

void ZQAnimation::SetSoundOn(int32_t on) {
  const bool turned_off = sound_on_ && !on;
  sound_on_ = on;
  if (!turned_off) return;
  waiting_for_sounds_ = false;
  StopCueSounds();
}

void ZQAnimation::LoadSounds(int32_t n) {
  const int32_t sequence = n == -1 ? sequence_ : std::clamp(n, 0, SequenceCount() - 1);
  // Copied: loading runs no hook, but the entries must not change under the walk.
  const ZQAseq::Sequence entries = data_->Entries(sequence);
  for (const ZQAseqEntry& entry : entries) {
    if (entry.code == kAseqSoundCue) LoadCueSound(entry.param);
  }
}

void ZQAnimation::LoadAllSounds() {
  for (int32_t n = 0; n < SequenceCount(); ++n) LoadSounds(n);
}

void ZQAnimation::UnloadSounds(int32_t n) {
  const int32_t sequence = n == -1 ? sequence_ : std::clamp(n, 0, SequenceCount() - 1);
  const ZQAseq::Sequence entries = data_->Entries(sequence);
  DropCueSounds(&entries);
}

void ZQAnimation::FreeSounds() { DropCueSounds(nullptr); }

void ZQAnimation::DropCueSounds(const ZQAseq::Sequence* entries) {
  auto named = [entries](const CueSound& cue) {
    return !entries || std::any_of(entries->begin(), entries->end(), [&cue](const ZQAseqEntry& entry) {
      return entry.code == kAseqSoundCue && entry.param == cue.id;
    });
  };
  std::vector<std::shared_ptr<CueSound>> dropped;
  for (auto it = cue_sounds_.begin(); it != cue_sounds_.end();) {
    if (named(**it)) {
      dropped.push_back(std::move(*it));
      it = cue_sounds_.erase(it);
    } else {
      ++it;
    }
  }
  // A sound that a copy keeps playing must not call back into this animation.
  for (const std::shared_ptr<CueSound>& cue : dropped) {
    if (cue->hooked_by != this) continue;
    cue->hooked_by = nullptr;
    cue->waiting_start = nullptr;
    cue->sound->SetStartedHook(nullptr);
    cue->sound->SetFinishedHook(nullptr);
  }
}
