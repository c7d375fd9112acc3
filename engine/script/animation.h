#pragma once
// ZQAnimation: the trinket that plays an ASEQ animation on a stage, and the
// script class "ZQAnimation". The push button, the game's RAnimation and the
// animated cursor derive from it; rotated text draws through one.
//
// Playback. Each stage tick, a running animation whose due time has come
// walks the entries of its current sequence from its entry index: it shows
// at most one frame per step, loops back at loop entries (and at the end
// entry unless its loop count is 0), pauses at holds, starts sound cues and
// waits until the sound is heard, and fires "special" at special entries. The
// due time advances by the frame delay from the previous due time, so an
// animation that fell behind shows one frame on each tick until it is on time
// again; it never skips frames. Pausing fires "paused" and ends a script's
// `play ... }` wait; running to the end entry with loop count 0 hides the
// animation and ends that wait too.
//
// Data. An animation holds its ASEQ data in a ZQAseqRef: read once from the
// loader hook's stream, shared with its copies until one of them edits it
// (sequence editing, "param", colour replacement), which then edits a copy of
// its own. Resource images are never written to.
//
// Writing a class on ZQAnimation:
// - Construct it from ReadData's or LoadData's result; refuse to make the
//   object when they give nothing.
// - Clone: the copy constructor, then CopyScriptObject(this, copy).
// - RegisterMembers: call ZQAnimation::RegisterMembers first.
// - Tick: call ZQAnimation::Tick and check IsGone() before touching the
//   object again: handlers of "paused" and "special" may destroy it.
// - Paused (a hold, the last pass, waited cue sounds) and ShowEntry (a frame
//   shown) are the hooks into playback; the paused and frame callbacks
//   (SetPausedCallback, SetFrameCallback) serve native owners without
//   deriving.
// - Entries and frames are reached by index (Entry, CurrentFrame); keep
//   indices, not pointers, across edits.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/aseq.h"
#include "engine/script/callback_slot.h"
#include "engine/script/color_tables.h"
#include "engine/script/trinket.h"

class ZQIStream;
class ZQMemCanvas;

// The playback state.
enum ZQAnimationState : int32_t {
  kAnimationStopped = 0,  // an end entry with loop count 0 (hidden), or stamped
  kAnimationRunning = 1,
  kAnimationPaused = 2,      // a hold, the last pass, Stop, a cue sound waited for, unstamped
  kAnimationCueStarted = 3,  // the cue sound waited for is heard; running again at the next tick
};

// The x or y that stands for the position stored in the data (while the
// "UseEmbeddedXYZ" switch is on; 0 while it is off).
inline constexpr int32_t kEmbeddedPosition = 11111;
// The z of animations with colour effects: above every ordinary trinket.
inline constexpr int32_t kColorEffectZ = 32764;

// Pictures of frames for stages deeper than 8 bits: a frame in a direction is
// drawn once through the remap table into a canvas of the stage's depth,
// black where the frame is transparent, and copied with black as the key
// colour from then on. An animation shares its cache with its copies.
class ZQFrameCanvasCache {
 public:
  ZQFrameCanvasCache();
  ~ZQFrameCanvasCache();
  ZQFrameCanvasCache(const ZQFrameCanvasCache&) = delete;
  ZQFrameCanvasCache& operator=(const ZQFrameCanvasCache&) = delete;

  // The picture of the frame in `slot` (ZQAseq::FrameSlot: table entries that
  // share a frame share its pictures) in `direction`, made on first use at
  // `depth` bits per pixel. A frame looks different in each direction, so each has its own.
  ZQMemCanvas& Get(const ZQSpriteFrame& frame, int32_t slot, int32_t direction, int32_t depth,
                   const ZQColorRemapTable* remap);
  size_t Size() const { return canvases_.size(); }

 private:
  std::map<std::pair<int32_t, int32_t>, std::unique_ptr<ZQMemCanvas>> canvases_;
};

class ZQAnimation : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "ZQAnimation";
  // Hooks that give a new stream on an "ASEQ" or "WAVE" resource by id,
  // owned by the caller; null when no resource file holds it.
  using Loader = ZQIStream* (*)(int16_t id);

  // ---- Program-wide values ----
  // The loader hooks the game points at its resources at start-up
  // (LendResourcesToAnimations, services.h); without them scripts
  // make no animations and sound cues are stepped over.
  static void SetLoaderHook(Loader loader);
  static Loader GetLoaderHook();
  static void SetSoundLoaderHook(Loader loader);
  static Loader GetSoundLoaderHook();
  // The "UseEmbeddedXYZ" switch (on at start), copied by each new animation.
  static void SetUseEmbeddedPosition(bool on);
  static bool UseEmbeddedPosition();
  // No loaders and the stored position used, as at the program's start.
  static void ResetSettings();

  // The animation data of a stream, read whole from its start; nothing (and
  // `error` says why) when the bytes are no sound ASEQ resource.
  static std::optional<ZQAseqRef> ReadData(ZQIStream& stream, std::string* error = nullptr);
  // The data of resource `id` through the loader hook (its stream deleted
  // afterwards); nothing without the hook, the resource or sound data.
  static std::optional<ZQAseqRef> LoadData(int32_t id);

  // An animation at (x, y), where kEmbeddedPosition stands for the stored
  // position (see SetUseEmbeddedPosition), running its first sequence. It
  // stands on its first frame when the sequence begins with a hold.
  ZQAnimation(ZQAseqRef data, int32_t x, int32_t y, ZQTrinketStage* stage);

  // ---- Trinket operations ----
  ZQScriptObject* Clone() override;
  // "x y id".
  void WriteArgs(std::string& out) const override;
  // The trinket's members without "dblClick", then the events "paused",
  // "special" and "frameNotify", the properties "frame", "sequence",
  // "drawDirection", "param", "soundOn", "frameNotification", the default
  // method (Resume) and the methods "forever", "stamp" and "unstamp".
  void RegisterMembers() override;
  // Frames per second while running, else 1.
  int32_t DesiredFrameRate() override;
  // Inside the bounds and the move limits, on a pixel of the frame shown.
  bool HitTest(const ZQPoint& point) override;
  // Draws the frame shown into the stage's backdrop and hides the
  // animation; the backdrop keeps what lay beneath, which Unstamp puts back.
  void Stamp() override;
  // Puts back what the stamp covered and shows the animation, paused.
  void Unstamp() override;
  // The playback step.
  void Tick() override;
  // A running animation has work when its next frame is due; colour effects
  // and a cue sound just heard want every tick.
  uint32_t MillisecondsUntilTick(uint32_t clock) const override;
  // The time a pause held the animation does not count: it goes on with the
  // frame it showed and the time that frame had left.
  void TicksHeld(bool held) override;
  void Draw() override;

  // ---- Animation operations (virtual, in slot order) ----
  // Shows the entry at the entry index: moves by the difference of its
  // offset to the entry shown before and takes its frame. Without `force`
  // nothing happens when neither changed.
  virtual void ShowEntry(bool force);
  // The sequence came to a pause: the paused callback, "paused", then the
  // completion that ends a script's `play ... }` wait. Held back while cue
  // sounds still play when the paused callback asks to wait for them.
  virtual void Paused();
  // Whether the pixel of the frame shown at stage point (x, y) is drawn.
  virtual bool PixelHitTest(int32_t x, int32_t y);
  // Draws a frame into the stage's canvas, cut to `clip`, or whole (it lies inside the canvas).
  virtual void DrawFrameClipped(int32_t x, int32_t y, const ZQSpriteFrame& frame, const ZQRect& clip,
                                int32_t direction);
  virtual void DrawFrame(int32_t x, int32_t y, const ZQSpriteFrame& frame, int32_t direction);
  // The frame shown, into any memory canvas, cut to it.
  virtual void DrawCurrentFrameInto(int32_t x, int32_t y, ZQCanvas& canvas);
  // Frame n (0-based; nothing outside the frames) into any memory canvas, cut to it.
  virtual void DrawFrameIndex(int32_t n, int32_t x, int32_t y, ZQCanvas& canvas);
  // Runs from any state, at once.
  virtual void Play();
  // Stops on the first frame entry, showing it.
  virtual void Rewind();
  // Runs again when paused.
  virtual void Resume();
  // Pauses a running animation and stops its cue sounds.
  virtual void Stop();
  // Pauses a running animation and pauses its cue sounds; ResumeAll undoes it.
  virtual void PauseAll();
  virtual void ResumeAll();
  // Bits: 0x1 mirror x, 0x2 mirror y, 0x4 quarter turn (see sprite_renderer.h).
  virtual void SetDrawDirection(int32_t direction);
  // Sequence editing. Edits never reach the copies sharing the data.
  // Appends a sequence of the entries up to their end entry (one is added
  // when they hold none); the current sequence stays. The new count, or 0.
  virtual int32_t AddSequence(std::span<const ZQAseqEntry> entries);
  // n = -1: the current one. The only sequence is never deleted.
  virtual void DeleteSequence(int32_t n);
  // Goes to the n-th frame entry (1-based; the last when there are fewer) and stops.
  virtual void GoToFrame(int32_t n, bool force);
  // Entries of the current sequence, n = -1 the current entry; the end entry
  // is never overwritten or deleted.
  virtual void DeleteEntry(int32_t n);
  virtual void SetEntry(int32_t code, int32_t x, int32_t y, int32_t param, int32_t n);
  virtual int32_t SetEntryRecord(const ZQAseqEntry& entry, int32_t n);
  // Inserts before entry n (n = the entry count: before the end entry); the
  // entry playing moves along with the entries after it.
  virtual void InsertEntry(int32_t code, int32_t x, int32_t y, int32_t param, int32_t n);
  virtual void InsertEntryRecord(const ZQAseqEntry& entry, int32_t n);
  // A cue of WAVE resource `sound_id` right before the n-th frame entry (n = -1: FrameNumber()).
  virtual void AddSoundCue(int32_t sound_id, int32_t n);
  // Playing stops when the step leaves the entry index at n; -1 none.
  virtual void SetStopEntry(int32_t n);
  // 0: loops repeat for ever, holds pause, the end entry stops and hides;
  // n > 0: n passes, the last pausing on its last frame, holds stepped over;
  // -1: every loop and end entry repeats, holds stepped over.
  virtual void SetLoopCount(int32_t count);
  // Loads (drops) the sounds of the cue entries of sequence n (-1 current).
  virtual void LoadSounds(int32_t n);
  virtual void UnloadSounds(int32_t n);
  virtual void LoadAllSounds();
  virtual void FreeSounds();
  // A sequence was edited.
  virtual bool IsModified() const { return modified_; }

  // ---- Plain operations ----
  const ZQAseq& Data() const { return *data_; }
  int32_t FrameCount() const { return data_->FrameCount(); }
  int32_t SequenceCount() const { return data_->SequenceCount(); }
  int32_t SequenceIndex() const { return sequence_; }
  // n clamped to the sequences; without `force` the current one is kept as
  // it is. Returns the number of entries that play.
  int32_t SelectSequence(int32_t n, bool force);
  // Moves to entry n (clamped to 0 to the entry count), showing it when it is a frame entry.
  void SetPosition(int32_t n, bool force);
  int32_t EntryIndex() const { return entry_index_; }
  // Entries before the end entry.
  int32_t EntryCount() const { return entry_count_; }
  // Entry n of the current sequence (-1: the current one; the end entry
  // included); nothing outside it.
  std::optional<ZQAseqEntry> Entry(int32_t n) const;
  // The code of the current entry.
  int32_t CurrentFrameIndex() const;
  // The frame shown and its number; null and -1 before any.
  const ZQSpriteFrame* CurrentFrame() const { return data_->Frame(shown_frame_); }
  int32_t ShownFrame() const { return shown_frame_; }
  // Frame entries from the first entry to the entry index, which included.
  int32_t FrameNumber() const;
  // Frame entries of the current sequence.
  int32_t SequenceFrameCount() const;
  int32_t FrameWidth(int32_t n) const;
  int32_t FrameHeight(int32_t n) const;
  int32_t FramesPerSecond() const { return frames_per_second_; }
  void SetFramesPerSecond(int32_t rate) { frames_per_second_ = rate; }
  int32_t LoopCount() const { return loop_count_; }
  int32_t State() const { return state_; }
  int32_t DrawDirection() const { return direction_; }
  int16_t ResourceId() const { return resource_id_; }
  void SetResourceId(int16_t id) { resource_id_ = id; }
  // The stored position (x, y decoded, z).
  const ZQAseqPosition& BuiltInPosition() const { return data_->Position(); }

  // Colour effects: shade what lies beneath marked pixels (see
  // color_tables.h) through tint tables made from the stage's palette. The
  // animation moves to kColorEffectZ. A count of 0 removes them.
  void SetColorEffects(int32_t count, std::span<const ZQTintShift> shifts);
  const ZQColorEffects& ColorEffects() const { return effects_; }
  void FreeColorEffects();

  // Replaces palette indices inside frames: in the frame of the current
  // entry (frame -1), every frame (-2), or frame n. Pairs are tried in order
  // and the first match wins. Only on 8-bit stages.
  void ReplaceColor(uint8_t old_index, uint8_t new_index, int32_t frame);
  void ReplaceColors(std::span<const std::pair<uint8_t, uint8_t>> old_to_new, int32_t frame);

  // Run at every entry advance (control entries too), with nothing.
  void SetFrameCallback(const ZQFunctor* callback) { frame_callback_.Set(callback); }
  // Run when the animation pauses; with `waits`, only once its cue sounds have finished.
  void SetPausedCallback(const ZQFunctor* callback, bool waits);
  const ZQFunctor* PausedCallback() const { return paused_callback_.Get(); }
  // Cue sounds on (nonzero) or off; turning them off stops those playing.
  void SetSoundOn(int32_t on);
  int32_t SoundOn() const { return sound_on_; }
  int32_t FrameNotification() const { return frame_notification_; }
  // Nonzero fires "frameNotify" at every entry advance.
  void SetFrameNotification(int32_t value);

 protected:
  ~ZQAnimation() override;
  // A copy on the same stage: the data, the deep-stage pictures, the remap
  // table and the loaded cue sounds are shared; colour effects are not copied.
  ZQAnimation(const ZQAnimation& other);
  void DrawStamp(ZQCanvas& picture) override;

 private:
  struct CueSound;
  class CueHook;

  // The stage clock, or the host's without a stage.
  uint32_t Now() const;
  int32_t StageDepth() const;
  const ZQAseqEntry& CurrentEntry() const;
  // First frame entry at or after `from`; -1 when none.
  int32_t FrameEntryFrom(int32_t from) const;
  // The entry of the n-th frame entry (1-based); when there are fewer, the
  // last one (with `or_last`) or -1.
  int32_t NthFrameEntry(int32_t n, bool or_last) const;
  // The lengths and indices of the current sequence again after an edit.
  void RefreshSequence();
  ZQAseq& EditData();
  // Places the animation at construction; see ZQAnimation's constructor.
  void PlaceAt(int32_t x, int32_t y);
  // Milliseconds until the step after the current entry.
  // 1000 / frames per second, fixed at the first step that uses it (a rate
  // written later leaves the pace alone); without a rate, the frame entry's own delay.
  int32_t FrameDelay();
  // Walks the entries of one step. False when a handler destroyed the animation.
  bool StepEntries(uint32_t now);
  // The step has come to the last pass's end: pause on the last frame entry.
  bool PauseAfterLastPass();
  // Runs the frame callback and moves on by `step`. False when destroyed meanwhile.
  bool Advance(int32_t step);
  // Starts the sound of a cue entry; true when the animation now waits for it to be heard.
  bool StartCueSound(int16_t id, uint32_t now);
  std::shared_ptr<CueSound> LoadCueSound(int16_t id);
  std::shared_ptr<CueSound> FindCueSound(int16_t id) const;
  // Sound hooks.
  void OnCueSoundStartedWaiting(int16_t id);
  void OnCueSoundFinished(int16_t id);
  // Every cue sound loses its started hook and stops.
  void StopCueSounds();
  // Forgets the cue sounds of the entries given (all when null).
  void DropCueSounds(const ZQAseq::Sequence* entries);
  // The picture of the frame shown on deep stages, made when missing.
  void PrepareFrameCanvas();
  // Draws onto a memory canvas, cut to `clip`, with the effects and remap table.
  void Blit(ZQCanvas& canvas, int32_t x, int32_t y, const ZQSpriteFrame& frame, const ZQRect& clip, int32_t direction);
  // Without `permanent`, Unstamp can take the stamp back.
  void StampPicture(bool permanent);
  // Waits for the colour-effect repaint at the end of the tick pass.
  void JoinColorEffectRepaint();
  // The frame callback of a nonzero frame notification.
  void FireFrameNotify();

  ZQColorEffects effects_;
  ZQRemapTableRef remap_;
  std::shared_ptr<ZQFrameCanvasCache> frame_canvases_;  // deep stages only
  ZQMemCanvas* prepared_canvas_ = nullptr;              // the frame shown, from frame_canvases_
  int32_t frames_per_second_;
  int32_t cached_frame_delay_ = -1;
  bool use_embedded_position_;
  int32_t sound_on_ = 1;
  int32_t pending_cue_sounds_ = 0;
  bool waiting_for_sounds_ = false;
  int32_t frame_notification_ = 0;
  int32_t loop_count_ = 0;
  int32_t sound_latency_ = 5;   // milliseconds a waited cue sound took to be heard
  uint32_t cue_queued_at_ = 0;  // stage clock when that sound was queued
  uint32_t held_at_ = 0;        // stage clock when a pause stopped its ticks
  ZQAseqRef data_;
  uint32_t next_frame_time_ = 0;  // 0: due at once
  int32_t state_ = kAnimationRunning;
  int32_t shown_frame_ = -1;
  int32_t entry_index_ = 0;
  int32_t sequence_ = 0;
  int32_t last_shown_entry_ = 0;
  // Set when a sequence is selected, until the next entry is shown.
  bool first_entry_counts_as_shown_ = false;
  int32_t entry_count_ = 0;
  bool paused_callback_waits_ = false;
  ZQCallbackSlot paused_callback_;
  ZQCallbackSlot frame_callback_;
  uint8_t direction_ = 0;
  bool modified_ = false;
  int32_t stop_entry_ = -1;
  int16_t resource_id_ = 0;
  std::vector<std::shared_ptr<CueSound>> cue_sounds_;
};

// Registers the script class "ZQAnimation": `name=ZQAnimation x y id [m
// effects...]` makes an animation of ASEQ resource id on the current stage,
// at the stored position while the UseEmbeddedXYZ switch is on, with m
// colour effects (m < 0: one effect on every pixel), each given as a marker
// index (m > 0 only) and hue, saturation and value shifts in hundredths.
void RegisterAnimationClass();
void UnregisterAnimationClass();
