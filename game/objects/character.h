#pragma once
// RCharacter: a talking character of three part animations (head, arm and
// body) held together in an RMultiTrinket, and the script class
// "RCharacter". It speaks WAVE recordings while each part follows the
// recording's lip-sync table, says numbers and sums as a chain of recorded
// words, stands in a single animation of its own for its three parts and,
// while it stands idle, fidgets (see the fidget section below).
//
// States: idle, speaking (a speech or a number), animating (a whole-body
// animation) and fidgeting. Starting anything stops what runs first, which
// runs the done handler stored at that moment; every end returns to idle,
// makes the character the last one to finish, runs the done handler and
// reschedules the fidget groups. Script speech and animations fire
// "finished" when they end on their own, unless a done handler made another
// character finish meanwhile; Stop fires nothing.
//
// Speech. Each part plays a sequence built from its table (lip_sync.h),
// appended to its animation for the length of the speech and removed after
// it, from the moment the recording is heard. One character at a time is
// the speaker: another character's speech ends the speaker's, numbers do
// not. A recording that cannot play (missing, no device) ends at once, and
// the speech goes on with the next word or ends.
//
// Lifetime. Done handlers, events, the sounds' and animations' callbacks may
// destroy the character (or its parts); it checks after every callout before
// it touches itself again. Destroy watchers (AddDestroyWatcher) run once
// when it is destroyed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/callback_slot.h"
#include "engine/script/object.h"
#include "game/objects/destroy_watchers.h"

class RAnimation;
class RMultiTrinket;
class ZQCursor;
class ZQIdleTask;
class ZQIStream;
class ZQTrinket;
class ZQWaveSound;

// The sound ids that say `text`: runs of digits as number words (the last
// three places of a longer run; a lone 0 as zero), each of "+-*/=#><" as an
// operator word. The words for zero, the units, the teens from eleven, the
// tens and the hundreds follow each other from `number_base` (37 of them);
// the operator words follow `operator_base` in the order of that list.
std::vector<int32_t> NumberToSoundIds(std::string_view text, int32_t number_base, int32_t operator_base);

// The game's pause of fidgets (the game's focus and modal loops, PauseEverything
// and dialogs): no turn starts, and at its end every group's next turn moves
// on by the pause, so that it comes with the time it had left.
void PauseFidgets();
void ResumeFidgets();
bool AreFidgetsPaused();

class RCharacter : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RCharacter";

  enum State : int32_t { kIdle = 0, kSpeaking = 1, kAnimating = 2, kFidgeting = 3 };
  enum Part : int32_t { kHead = 0, kArm = 1, kBody = 2, kPartCount = 3 };

  // ---- Class-wide values ----
  // The z offsets from the base z that parts set from now on take ("CharZLayer").
  static void SetPartZOffsets(int32_t head, int32_t body, int32_t arm);
  // The character whose speech (or speech fidget) plays; null when none.
  static RCharacter* Speaker();
  // No speaker, no character finished and no part z offsets, as at the program's start.
  static void ResetClassState();

  // Idle, hidden (the parts too), origin (x, y), base z; its fidget task on the application's idle list.
  RCharacter(int32_t x, int32_t y, int32_t z);

  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override;

  // ---- Parts ----
  // Replaces a part by the animation of ASEQ resource `id` (none: the slot stays empty).
  void SetHeadBodyArm(int32_t part, int32_t id);
  RAnimation* PartAt(int32_t part) const;
  RMultiTrinket* PartGroup() const { return group_.get(); }
  // The union of the parts' regions.
  ZQRegion Region() const;
  // Settle frames (from 1) in script order: head, body, arm; each part goes to its own.
  void SetSettlePose(int32_t head, int32_t body, int32_t arm);
  int32_t SettleFrame(int32_t part) const { return settle_[static_cast<size_t>(part)]; }
  // One value: the base z, the parts moving with it.
  void SetBaseZ(int32_t z);
  // Each part's z; the base z becomes the lowest of them.
  void SetPartZ(int32_t head, int32_t body, int32_t arm);
  int32_t BaseZ() const { return base_z_; }
  void MoveTo(int32_t x, int32_t y);
  void MoveXTo(int32_t x);
  ZQPoint Offset() const { return offset_; }

  // ---- Speech and animation ----
  void PlaySpeech(int32_t id, const ZQFunctor* done, int32_t stream_flag);
  void SayNumber(std::string_view text, const ZQFunctor* done, int32_t stream_flag);
  // A whole-body animation played `count` times; with `hide_parts` the
  // parts are hidden meanwhile; a cue of sound `cue_sound` (0: none) before its cue_frame-th frame.
  void PlayAnim(int32_t id, const ZQFunctor* done, int32_t count, int32_t hide_parts, int32_t cue_sound,
                int32_t cue_frame);
  void Stop();
  void Hide();
  void Show();
  void Pause();
  void Resume();
  void SetDoneHandler(const ZQFunctor* handler) { done_.Set(handler); }
  const ZQFunctor* DoneHandler() const { return done_.Get(); }
  void SetNumberBase(int32_t base) { number_base_ = base; }
  void SetOperatorBase(int32_t base) { operator_base_ = base; }
  State CurrentState() const { return state_; }
  bool IsVisible() const { return visible_; }
  bool IsPaused() const { return paused_; }
  RAnimation* SpecialAnimation() const;

  // ---- Fidgets ----
  // A group due at random every `minimum` to `maximum` seconds (0 means 30);
  // with `together` all its fidgets play at once.
  void AddFidgetGroup(int32_t id, int32_t minimum, int32_t maximum, bool together);
  // A fidget in group `group_id` as scripts give it: a variable that holds a
  // trinket (shown in its place, as animation `third`), a part number below
  // 4 (1 head, 3 arm, other body) with animation `third`, or an animation id
  // of 4 or more (the parts hidden unless `third` is 1) at (x, y).
  void AddFidget(int32_t group_id, std::string_view second, std::string_view third, int32_t x, int32_t y);
  void AddFidgetSpeech(int32_t group_id, int32_t speech_id);
  void RemoveFidgetGroup(int32_t id);
  // Every group's next turn drawn again from now.
  void RescheduleFidgets();
  // The idle task's body.
  void RunFidgets();
  // The bounds, next due tick and size of the groups with that id, for tests and tools.
  struct FidgetGroupInfo {
    int32_t minimum;
    int32_t maximum;
    uint32_t next_time;
    size_t fidget_count;
  };
  std::vector<FidgetGroupInfo> FidgetGroupsWithId(int32_t id) const;

  // ---- Destroy watchers ----
  void AddDestroyWatcher(const void* key, const ZQFunctor* handler);
  void RemoveDestroyWatcher(const void* key);

 protected:
  ~RCharacter() override;
  // Runs the destroy watchers, ends the fidget task and destroys the parts,
  // special animation and fidget animations.
  void OnDestroy() override;

 private:
  struct SpeechElement;
  struct Fidget;
  struct FidgetGroup;
  using Method = void (RCharacter::*)(intptr_t);

  static void SetSpeaker(RCharacter* character);
  // Moves the character's turns on at the end of the fidget pause.
  friend void ResumeFidgets();

  // A functor that calls `method` with `value` while the character lives.
  ZQOwnerCall<RCharacter> Bind(Method method, intptr_t value = 0);
  // The mouse handlers of the parts, special and fidget animations.
  void FireMouseEvent(intptr_t double_click);
  // The hover cursor, then the grab cursor, by id (0 leaves that one).
  void SetCursorIds(int32_t hover_id, int32_t grab_id);
  // A character animation of resource `id` at its stored position, or null.
  RAnimation* MakeAnimation(int32_t id);
  // Mouse handlers, z, movability and cursors of a special or fidget animation.
  void DressAnimation(RAnimation& animation, int32_t z, int32_t movable);

  // Speech.
  // The lip-sync sequence of every part for recording `id`, appended; the new sequence of each part.
  std::array<int32_t, kPartCount> AppendLipSync(int32_t id, bool settle_entry);
  // Appends an element for recording `id`; its sound is prepared when the recording exists.
  void AddSpeechElement(int32_t id, bool settle_entry, int32_t chunk_size);
  // Plays the elements from `index` on; ends the speech when none of them plays.
  void PlayFrom(size_t index);
  void StartLipSync(intptr_t index);
  void OnElementFinished(intptr_t index);
  // Ends the speech (no "finished"); false when the character is gone afterwards.
  bool EndSpeech();
  void RemoveLipSequences();
  void SettleParts();
  // The end of an animation (no "finished").
  bool EndAnimation();
  void OnAnimationPaused(intptr_t);
  // The common end: last to finish, done handler (the one the ending action
  // had, when given). False when gone afterwards.
  bool Finish();
  bool Finish(ZQCallbackSlot& done);
  // Fires "finished" when the character is still the last to finish.
  void FireFinishedIfLast();
  // Ends an action at once on a hidden character with a done handler.
  void EndAtOnce(bool speech);
  // Stops what runs and stores the new done handler; false when the new
  // speech (or animation) goes no further: the character is gone, hidden
  // (it has then ended at once when there is a handler) or paused (nothing
  // is stopped or stored then).
  bool BeginAction(const ZQFunctor* done, bool speech);

  // Fidgets.
  // Starts the fidget at `index` of the group whose turn it is; false when it could not.
  bool StartFidget(FidgetGroup& group, size_t index);
  // Whether the turn of this group goes on and the character still holds the group.
  bool IsTurnOf(const FidgetGroup* group) const;
  // A speech fidget; false when it could not start.
  bool SpeakFidget(FidgetGroup& group, const Fidget& fidget);
  void EndFidget(FidgetGroup* group);
  void OnFidgetPaused(intptr_t);
  // Moves a whole-body or fidget animation to the character's place: by the
  // character's offset, or to (x, y) plus the offset when both are non-zero;
  // the move limits are switched off meanwhile.
  void PlaceAnimation(RAnimation& animation, int32_t x = 0, int32_t y = 0);
  // Ends the speech's recording and forgets its elements; handlers of an
  // ending that run afterwards see another speech by speech_serial_.
  std::vector<std::unique_ptr<SpeechElement>> TakeSpeech();
  void RunFidgetsTask(intptr_t) { RunFidgets(); }
  // When the first fidget group falls due, in milliseconds from the clock's `now`.
  uint32_t MillisecondsUntilFidget(uint32_t now) const;
  void DestroyFidgetAnimations(FidgetGroup& group);
  // Whether a fidget of the group plays an animation or a speech.
  bool IsFidgetPlaying(const FidgetGroup& group) const;
  FidgetGroup* FindGroup(int32_t id);
  ZQTrinket* FidgetObject(const Fidget& fidget) const;
  void PauseFidgetAnimations(bool pause);
  // The body of Pause and Resume: the sound and animations of what runs.
  void HoldStill(bool pause);

  DestroyWatchers destroy_watchers_;
  std::vector<std::unique_ptr<FidgetGroup>> groups_;
  std::vector<std::unique_ptr<SpeechElement>> speech_;
  ZQOwned<ZQIdleTask> fidget_task_;
  std::array<ZQWeak<RAnimation>, kPartCount> parts_;
  // Deleted with the character's memory, after every dispatch that could reach it has ended.
  ZQOwned<RMultiTrinket> group_;
  ZQCallbackSlot done_;
  ZQWeak<RAnimation> special_;
  std::optional<size_t> current_element_;
  // Counts speeches ended (and so begun): a step of a speech that runs
  // handlers goes on only while the count is what it was.
  uint64_t speech_serial_ = 0;
  FidgetGroup* current_group_ = nullptr;
  ZQCursor* hover_cursor_ = nullptr;
  ZQCursor* grab_cursor_ = nullptr;
  State state_ = kIdle;
  ZQPoint origin_;
  std::array<int32_t, kPartCount> settle_{1, 1, 1};
  ZQPoint offset_;
  int32_t base_z_;
  int32_t number_base_ = 0;
  int32_t operator_base_ = 0;
  // The sequence each part had before the speech's lip-sync sequences were appended.
  std::array<int32_t, kPartCount> lip_base_{-1, -1, -1};
  bool hide_parts_ = false;
  bool visible_ = false;
  bool movable_ = false;
  bool touchy_ = true;
  bool paused_ = false;
};

// The script class "RCharacter": `name=RCharacter x y z` or `name=RCharacter z`.
void RegisterCharacterClass();
void UnregisterCharacterClass();
// The script command "CharZLayer head body arm", registered with the scene commands.
void RegisterCharacterCommands();
