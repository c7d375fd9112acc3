#pragma once
// The eighteen leaf action types (action.h): they play an animation
// resource or an animation the script has, make a character act, speak or
// say a number, wait a fixed or a random time, move an object step by step
// with a clock animation's frames, play a movie or a sound, invoke a
// method, write a property, hide or show a character, and pause or resume
// other actions. None is a script class: a composite's "add" makes them by type
// name, and each type's factory (a static `Make`, with the script form beside
// it) reads the type's arguments; where a type has several forms, the last
// argument given decides the form.
//
// Ends. Media actions end when what they play ends (animation paused,
// character done, delay run out, movie stopped, sound finished); moves end
// when each axis has gone past its end; the others end within their Start.
// Whatever a type needs and cannot get (no resource, no loader, no
// character, no moved object, a sound that cannot play) ends it at once, so
// that a queue never stalls on it.
//
// Halting never reports "finished". Types that change something leave the
// change in its end state (a move puts its object at the end, a property
// action sets its property, a verb action makes its call, hide and show
// hide and show); media types only stop.
//
// Objects a leaf names (animations, characters, trinkets, targets, actions)
// are held weakly: one destroyed meanwhile is simply no longer there. An
// action that waits on a character or an animation (its own, one it plays,
// a move's clock) ends at the next loop pass when that object is destroyed
// during its run. An end notice that comes while the action does not run is
// ignored.
//
// Runs on shared objects. A character or an animation may serve several
// actions in turn; an action pauses, resumes, halts and puts back its object
// only while the object still runs the action's own run (a character's done
// handler, an animation's paused callback, are this run's). Starting a
// character ends the run it had; a play action that takes an animation from
// another ends the other's run at the next loop pass.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/lifetime.h"
#include "game/objects/actions/action.h"

class RAnimation;
class RCharacter;
class RSmackerMovie;
class ZQIdleTask;
class ZQIStream;
class ZQTrinket;
class ZQWaveSound;

// Registers the eighteen types in the ActionRegistry, after forgetting any.
void RegisterActionTypes();

// "AnimAction": a new animation of an ASEQ resource, played and destroyed.
class AnimAction : public Action {
 public:
  // (x, y) = kEmbeddedPosition keeps the position stored in the resource;
  // a loop count of 0 keeps the resource's own.
  AnimAction(int16_t resource_id, int32_t x, int32_t y, int32_t z, int32_t loop_count, int32_t interruptible);
  // Placed, "AnimAction resourceId x y z loopCount [isInterruptible]", or in
  // place, "AnimAction resourceId z loopCount [isInterruptible]".
  static Action* Make(int32_t default_interruptible);

  void Start() override;
  // Destroys the animation.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;
  // The animation a Start made, while it plays.
  RAnimation* Animation() const { return animation_.Get(); }

 protected:
  void OnDestroy() override;

 private:
  void OnEnd();

  int32_t loop_count_;
  int32_t x_;
  int32_t y_;
  int32_t z_;
  ZQWeak<RAnimation> animation_;
  int16_t resource_id_;
};

// "PlayAnimAction": plays a sequence of an animation the script has, from its
// origin and first frame. The animation's own end notice ("finished") is
// borrowed while it plays and given back afterwards.
class PlayAnimAction : public Action {
 public:
  PlayAnimAction(RAnimation* animation, int32_t sequence_index, int32_t interruptible);
  // "PlayAnimAction object [isInterruptible [sequenceNumber]]".
  static Action* Make(int32_t default_interruptible);

  void Start() override;
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;

 protected:
  // Puts the animation back on its first sequence, at its origin, unless it
  // plays meanwhile (for the script or another action).
  void OnDestroy() override;

 private:
  void OnEnd();
  // The action whose run the animation plays; null when none does.
  static PlayAnimAction* PlayerOf(const RAnimation& animation);
  // The animation while it plays this action's run; null otherwise.
  RAnimation* AnimationOfRun() const;

  ZQWeak<RAnimation> animation_;
  int32_t sequence_index_;
};

// The character actions: an animation, a speech or a number, ended by the
// character's done handler. A pause the action put on the character is
// lifted when its run ends, so that the character is not left unable to speak.
class CharacterAction : public Action {
 public:
  void Start() override;
  // Takes the done handler back and stops the character.
  void Halt() override;
  void Pause() override;
  void Resume() override;

 protected:
  CharacterAction(RCharacter* character, int32_t interruptible);
  void OnDestroy() override;
  // Starts the character on what the action does, with `done` as its done handler.
  virtual void Play(RCharacter& character, const ZQFunctor& done) = 0;
  std::string CharacterName() const;

 private:
  // The character ran the done handler of run `run`.
  void OnDone(ZQValue run);
  // The character while it runs this action's run; null otherwise.
  RCharacter* CharacterOfRun() const;
  // Resumes the character when this run paused it.
  void LetGo();

  ZQWeak<RCharacter> character_;
  // Counts the runs, so that a done handler left from an earlier run (a
  // character keeps its handler) ends nothing.
  uint64_t run_ = 0;
  bool holding_ = false;  // this run paused the character
};

// "CharacterAnimAction": a whole-body animation of the character.
class CharacterAnimAction : public CharacterAction {
 public:
  CharacterAnimAction(RCharacter* character, int16_t animation_id, int32_t count, int32_t hide_parts,
                      int32_t cue_sound_id, int32_t cue_frame, int32_t interruptible);
  // "CharacterAnimAction object animationId [count [hideParts [isInterruptible [cueSoundId [cueFrame]]]]]".
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Play(RCharacter& character, const ZQFunctor& done) override;

 private:
  int32_t hide_parts_;
  int32_t count_;
  int16_t animation_id_;
  int32_t cue_sound_id_;
  int32_t cue_frame_;
};

// "CharacterSpeechAction": a recording spoken with lip sync.
class CharacterSpeechAction : public CharacterAction {
 public:
  CharacterSpeechAction(RCharacter* character, int32_t speech_id, int32_t stream_flag, int32_t interruptible);
  // "CharacterSpeechAction object speechId [streamFlag [fourth]]": any fourth
  // argument makes the action not interruptible.
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Play(RCharacter& character, const ZQFunctor& done) override;

 private:
  int32_t speech_id_;
  int32_t stream_flag_;
};

// "CharacterSayNumberAction": numbers and operators said word by word.
class CharacterSayNumberAction : public CharacterAction {
 public:
  CharacterSayNumberAction(RCharacter* character, std::string text, int32_t stream_flag, int32_t interruptible);
  // "CharacterSayNumberAction object text [streamFlag [fourth]]", read as the speech action's.
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Play(RCharacter& character, const ZQFunctor& done) override;

 private:
  std::string text_;
  int32_t stream_flag_;
};

// "DelayAction": waits a span of milliseconds of the host clock, counting
// only the time it is not paused. Its pause is its own: a dialog holding the
// idle tasks neither lifts nor loses it.
class DelayAction : public Action {
 public:
  DelayAction(int64_t milliseconds, int32_t interruptible);
  // "DelayAction milliseconds [isInterruptible]".
  static Action* Make(int32_t default_interruptible);

  void Start() override;
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;
  // The idle task's body.
  void Tick();
  // When the delay runs out, in milliseconds from the clock's `now`.
  uint32_t MillisecondsUntilEnd(uint32_t now) const;

 protected:
  ~DelayAction() override;
  void OnDestroy() override;
  // The span of a new run.
  virtual int64_t Span() const { return milliseconds_; }

 private:
  // Takes the time since the last count off the span left.
  void Count();
  void LeaveIdleList();

  ZQOwned<ZQIdleTask> task_;
  int64_t milliseconds_;
  int64_t remaining_ = 0;
  uint32_t last_count_ = 0;
  bool paused_ = false;
};

// "RandomDelayAction": waits a span drawn from the smaller bound up to, not
// including, the larger (the smaller bound alone when they are equal).
class RandomDelayAction : public DelayAction {
 public:
  RandomDelayAction(int64_t minimum, int64_t maximum, int32_t interruptible);
  // "RandomDelayAction minimum maximum [isInterruptible]".
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  int64_t Span() const override;

 private:
  int64_t minimum_;
  int64_t maximum_;
};

// "MoveXAction", "MoveYAction" and "MoveXYAction": each frame of a clock
// animation moves a trinket a step along one axis or both; the step grows by
// an acceleration. It ends, and halting leaves the trinket, exactly at the
// end. An axis whose start is its end counts as gone past it at once.
class MoveAction : public Action {
 public:
  struct Axis {
    int64_t start = 0;
    int64_t step = 0;
    int64_t acceleration = 0;
    int64_t end = 0;
    int64_t position = 0;
    bool IsPast() const;
  };

  // `type` is the registered type name; an axis left out stays where it is.
  MoveAction(const char* type, RAnimation* clock, ZQTrinket* moved, std::optional<Axis> x, std::optional<Axis> y,
             int32_t interruptible);
  // "MoveXAction clockObject movedObject start step acceleration end
  // [isInterruptible]", and "MoveYAction" alike.
  static Action* MakeX(int32_t default_interruptible);
  static Action* MakeY(int32_t default_interruptible);
  // "MoveXYAction clockObject movedObject", then start, step, acceleration
  // and end for x and again for y, and "[isInterruptible]".
  static Action* MakeXY(int32_t default_interruptible);

  void Start() override;
  // Gives the clock its frame notification back, stops it, and puts the trinket at the end.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;

 protected:
  void OnDestroy() override;

 private:
  // One frame of the clock.
  void OnStep();
  void Place();

  const char* type_;
  ZQWeak<RAnimation> clock_;
  ZQWeak<ZQTrinket> moved_;
  std::optional<Axis> x_;
  std::optional<Axis> y_;
  int32_t saved_notification_ = 0;
  bool hooked_ = false;  // the clock's frame notification is the move's
};

// "MovieAction": a movie played directly on the stage; pausing it ends it.
class MovieAction : public Action {
 public:
  MovieAction(std::string file_name, int32_t extra, int32_t palette_flag, int32_t open_flag, int32_t interruptible);
  // "MovieAction fileName [extra [paletteFlag [openFlag [isInterruptible]]]]".
  static Action* Make(int32_t default_interruptible);

  void Start() override;
  // Destroys the movie.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;

 protected:
  void OnDestroy() override;

 private:
  // The movie's receiver: it stopped, or could not open.
  void OnEnd();

  int32_t open_flag_;
  int32_t palette_flag_;
  std::string file_name_;
  int32_t extra_;
  ZQWeak<RSmackerMovie> movie_;
  bool halting_ = false;
};

// "SoundAction": a WAVE resource played once.
class SoundAction : public Action {
 public:
  SoundAction(int16_t resource_id, int32_t chunked, int32_t interruptible);
  // "SoundAction resourceId [chunked [isInterruptible]]".
  static Action* Make(int32_t default_interruptible);

  void Start() override;
  // Deletes the sound.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  std::string Describe() const override;

 protected:
  ~SoundAction() override;
  void OnDestroy() override;

 private:
  void OnEnd();

  int32_t chunked_;
  std::unique_ptr<ZQIStream> stream_;
  std::unique_ptr<ZQWaveSound> sound_;  // after the stream it reads, so deleted before it
  int16_t resource_id_;
};

// The actions that change something at once: in Start (then they finish)
// and again in Halt. The change never runs inside itself: a change that
// halts its own action does not change again.
class ChangeAction : public Action {
 public:
  void Start() override;
  void Halt() override;

 protected:
  explicit ChangeAction(int32_t interruptible) : Action(interruptible) {}
  // Makes the change once more when destroyed while it runs.
  void OnDestroy() override;
  virtual void Change() = 0;

 private:
  void ChangeOnce();

  uint64_t run_ = 0;
  bool changing_ = false;
};

// "VerbAction": calls a method of a script object with the stored arguments.
class VerbAction : public ChangeAction {
 public:
  VerbAction(ZQScriptObject* target, std::string method, std::vector<std::string> arguments, int32_t interruptible);
  // "VerbAction object isInterruptible methodName [argument ...]": the
  // arguments up to the first empty one are kept.
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Change() override;

 private:
  ZQWeak<ZQScriptObject> target_;
  std::string method_;
  std::vector<std::string> arguments_;
};

// "PropertyAction": sets a property of a script object.
class PropertyAction : public ChangeAction {
 public:
  PropertyAction(ZQScriptObject* target, std::string property, std::string value, int32_t interruptible);
  // "PropertyAction object propertyName value [isInterruptible]".
  static Action* Make(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Change() override;

 private:
  ZQWeak<ZQScriptObject> target_;
  std::string property_;
  std::string value_;
};

// "HideCharacterAction" and "ShowCharacterAction".
class CharacterVisibilityAction : public ChangeAction {
 public:
  CharacterVisibilityAction(RCharacter* character, bool show, int32_t interruptible);
  // "HideCharacterAction object [isInterruptible]", and "ShowCharacterAction" alike.
  static Action* MakeHide(int32_t default_interruptible);
  static Action* MakeShow(int32_t default_interruptible);
  std::string Describe() const override;

 protected:
  void Change() override;

 private:
  ZQWeak<RCharacter> character_;
  bool show_;
};

// "PauseQueueAction" and "ResumeQueueAction": pause or resume another action.
class QueueControlAction : public Action {
 public:
  QueueControlAction(Action* target, bool resume, int32_t interruptible);
  // "PauseQueueAction object [isInterruptible]", and "ResumeQueueAction" alike.
  static Action* MakePause(int32_t default_interruptible);
  static Action* MakeResume(int32_t default_interruptible);

  void Start() override;
  std::string Describe() const override;

 private:
  ZQWeak<Action> target_;
  bool resume_;
};
