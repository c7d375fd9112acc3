// The leaf actions that play something: an animation resource, an animation
// the script has, a character, a movie and a sound; and their factories.
#include <algorithm>
#include <optional>
#include <utility>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/movie.h"
#include "engine/script/script_args.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "game/objects/actions/action_args.h"
#include "game/objects/actions/leaf_actions.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"

// ---- AnimAction ----

AnimAction::AnimAction(int16_t resource_id, int32_t x, int32_t y, int32_t z, int32_t loop_count, int32_t interruptible)
    : Action(interruptible), loop_count_(loop_count), x_(x), y_(y), z_(z), resource_id_(resource_id) {}

void AnimAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  // Without a resource or a stage there is nothing to play, and Finish lets the queue go on at
  // once.
  if (resource_id_ == -1 || !stage) return Finish();
  const std::unique_ptr<ZQIStream> stream(LoadServedResource(resource_id_, "ASEQ"));
  // One empty optional stands for both failures, no stream and data that cannot be read, so the
  // test below covers the two. The stream is needed only for this read and is deleted when Start
  // returns.
  std::optional<ZQAseqRef> data = stream ? ZQAnimation::ReadData(*stream) : std::nullopt;
  if (!data) return Finish();
  auto* animation = new RAnimation(std::move(*data), x_, y_, stage);
  // The action keeps only a weak reference, although it made the animation; Halt is what destroys
  // it. The reference is set before the callbacks are installed, so that an end notice finds the
  // animation to destroy.
  animation_.Reset(animation);
  animation->SetResourceId(resource_id_);
  animation->SetZ(z_);
  const ZQOwnerCall<AnimAction> end(this, &AnimAction::OnEnd);
  animation->SetPausedCallback(&end, false);
  animation->SetMovable(0);
  // Destroyed by another hand (a change of scene), it ends the action; Halt's destroying it does not.
  const ZQOwnerCall<Action> gone = GoneWatcher();
  animation->AddDestroyWatcher(this, &gone);
  animation->Play();
  if (loop_count_ != 0) animation->SetLoopCount(loop_count_);
  animation->Resume();
}

// A notice that arrives after the run is over is dropped. Otherwise Halt comes before Finish, so
// the animation is already destroyed when the end is reported and whatever follows in the queue
// starts.
void AnimAction::OnEnd() {
  if (!IsRunning()) return;
  ZQDispatchScope dispatch;
  Halt();
  Finish();
}

void AnimAction::Halt() {
  Action::Halt();
  // The member is emptied before the animation is destroyed, so a callback run during the
  // destruction finds no animation here. Action::Halt has already ended the run, which makes OnEnd
  // return at once.
  DestroyObject(std::exchange(animation_, {}).Get());
}

// Before a Start and after a Halt the reference is empty, and pausing or resuming does nothing.
void AnimAction::Pause() {
  if (RAnimation* animation = animation_.Get()) animation->Stop();
}

void AnimAction::Resume() {
  if (RAnimation* animation = animation_.Get()) animation->ResumeAll();
}

std::string AnimAction::Describe() const {
  return "AnimAction id=" + std::to_string(resource_id_) + " x=" + std::to_string(x_) + " y=" + std::to_string(y_) +
         " z=" + std::to_string(z_) + " loops=" + std::to_string(loop_count_) + " i" +
         std::to_string(InterruptibleSetting());
}

void AnimAction::OnDestroy() {
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

namespace {

// The placed form and the form in place share the fields by position.
struct AnimArgs {
  // What a field means depends on how many arguments were given, so they are read without meaning
  // and sorted out in Make: the fourth is z in the placed form and isInterruptible in the form in
  // place.
  std::optional<int32_t> id, second, third, fourth, fifth, sixth;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("resourceId", id);
    visit("x or z", second);
    visit("y or loopCount", third);
    visit("z or isInterruptible", fourth);
    visit("loopCount", fifth);
    visit("isInterruptible", sixth);
  }
};

}  // namespace

Action* AnimAction::Make(int32_t default_interruptible) {
  const AnimArgs a = ReadScriptArgs<AnimArgs>();
  // The last argument given picks the form. "12 100 50 3 2" reaches five and reads x 100, y 50, z
  // 3, loop count 2; "12 3 2 1" reaches four and reads z 3, loop count 2, interruptible 1. Fewer
  // than three make no action.
  const int given = action_args::GivenUpTo(a.id, a.second, a.third, a.fourth, a.fifth, a.sixth);
  if (given < 3) return nullptr;
  const int16_t id = action_args::ResourceId(a.id.value_or(0));
  if (given >= 5) {
    return new AnimAction(id, a.second.value_or(0), a.third.value_or(0), a.fourth.value_or(0), a.fifth.value_or(0),
                          a.sixth.value_or(default_interruptible));
  }
  return new AnimAction(id, kEmbeddedPosition, kEmbeddedPosition, a.second.value_or(0), a.third.value_or(0),
                        a.fourth.value_or(default_interruptible));
}

// ---- PlayAnimAction ----

PlayAnimAction::PlayAnimAction(RAnimation* animation, int32_t sequence_index, int32_t interruptible)
    : Action(interruptible), animation_(animation), sequence_index_(sequence_index) {
  // The watcher is added here and not in Start because the animation belongs to the script and
  // outlives single runs; OnDestroy takes it off again. A null animation is allowed and makes
  // Start finish at once.
  const ZQOwnerCall<Action> gone = GoneWatcher();
  if (animation) animation->AddDestroyWatcher(this, &gone);
}

// The animation's paused callback is the only record of who plays it. If it is a call bound to a
// PlayAnimAction, its target is the player; any other callback, or none, gives null. Installing
// another callback type in Start would break this test.
PlayAnimAction* PlayAnimAction::PlayerOf(const RAnimation& animation) {
  const auto* lent = dynamic_cast<const ZQOwnerCall<PlayAnimAction>*>(animation.PausedCallback());
  return lent ? lent->Target() : nullptr;
}

// Pause, Resume and Halt go through this test. Once another action has put its own callback on the
// animation, PlayerOf names that one, and this action leaves the animation alone.
RAnimation* PlayAnimAction::AnimationOfRun() const {
  RAnimation* animation = animation_.Get();
  return IsRunning() && animation && PlayerOf(*animation) == this ? animation : nullptr;
}

void PlayAnimAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  RAnimation* animation = animation_.Get();
  if (!animation) return Finish();
  // The run it takes the animation from would wait for ever for its end.
  if (PlayAnimAction* other = PlayerOf(*animation); other && other != this) other->EndAtNextLoopPass();
  int32_t x = 0, y = 0;
  // The origin is read before the sequence is selected and written back as the position
  // afterwards, so the run starts there wherever the animation stood before.
  animation->GetOrigin(x, y);
  animation->SelectSequence(sequence_index_, true);
  animation->SetX(x);
  animation->SetY(y);
  // Going to the first frame stops the animation, which may stop cue sounds and run their hooks.
  animation->GoToFrame(1, true);
  // Those hooks can run script that halts or destroys this action, or destroys the animation.
  // Going on would put a callback on the animation for a run that is over.
  if (IsGone() || !IsRunning() || animation->IsGone()) return;
  // Installed only after the move to the first frame, so that a stop caused by that move is not
  // taken for the end of this run.
  const ZQOwnerCall<PlayAnimAction> end(this, &PlayAnimAction::OnEnd);
  animation->SetPausedCallback(&end, false);
  animation->Resume();
}

void PlayAnimAction::OnEnd() {
  if (!IsRunning()) return;
  ZQDispatchScope dispatch;
  // Given back before Finish, since Finish may start the next action on the same animation. That
  // action would otherwise find this one through PlayerOf and tell it to end.
  if (RAnimation* animation = animation_.Get()) animation->RestorePausedCallback();
  Finish();
}

void PlayAnimAction::Halt() {
  ZQDispatchScope dispatch;
  // Must be asked before Action::Halt: AnimationOfRun gives null once the action no longer runs,
  // and the animation would then be left playing.
  RAnimation* animation = AnimationOfRun();
  Action::Halt();
  if (!animation) return;
  // The callback is given back before Stop, so that this stop does not come to OnEnd as the end of
  // the run.
  animation->RestorePausedCallback();
  animation->Stop();
}

void PlayAnimAction::Pause() {
  if (RAnimation* animation = AnimationOfRun()) animation->Stop();
}

void PlayAnimAction::Resume() {
  if (RAnimation* animation = AnimationOfRun()) animation->Resume();
}

std::string PlayAnimAction::Describe() const {
  return "PlayAnimAction " + NameOf(animation_.Get()) + " sequence=" + std::to_string(sequence_index_) + " i" +
         std::to_string(InterruptibleSetting());
}

void PlayAnimAction::OnDestroy() {
  // Halting first gives the callback back, so that the test below does not take this action itself
  // for a player of the animation.
  if (IsRunning()) Halt();
  RAnimation* animation = animation_.Get();
  // In use means that a play action holds the callback or that the animation is in one of these
  // two states. Putting it back on its first sequence then would break into someone else's run.
  const auto plays = [](const RAnimation& a) {
    return PlayerOf(a) || a.State() == kAnimationRunning || a.State() == kAnimationCueStarted;
  };
  if (animation && !plays(*animation)) {
    int32_t x = 0, y = 0;
    animation->GetOrigin(x, y);
    animation->SelectSequence(0, false);
    animation->SetX(x);
    animation->SetY(y);
    animation->GoToFrame(1, true);
  }
  // The reference is asked again because going to the first frame can run hooks that destroy the
  // animation.
  if (RAnimation* still = animation_.Get()) still->RemoveDestroyWatcher(this);
  Action::OnDestroy();
}

namespace {

struct PlayAnimArgs {
  ZQScriptObject* object = nullptr;
  std::optional<int32_t> interruptible, sequence;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("isInterruptible", interruptible);
    visit("sequenceNumber", sequence);
  }
};

}  // namespace

Action* PlayAnimAction::Make(int32_t default_interruptible) {
  const PlayAnimArgs a = ReadScriptArgs<PlayAnimArgs>();
  auto* animation = action_args::ObjectOf<RAnimation>(a.object);
  if (!animation) return nullptr;
  const int given = action_args::GivenUpTo(a.interruptible, a.sequence);
  // A sequence number given without isInterruptible makes the setting 0; the default counts only
  // when both are left out.
  const int32_t interruptible = given >= 1 ? a.interruptible.value_or(0) : default_interruptible;
  // Script numbers start at 1, indexes at 0. With four sequences, 3 gives index 2, while 0 and -2
  // are raised to 1 and give index 0. A number past the count, such as 5, also falls back to index
  // 0.
  const int32_t sequence = given >= 2 ? std::max(a.sequence.value_or(0), 1) : 1;
  const int32_t index = sequence > animation->SequenceCount() ? 0 : sequence - 1;
  return new PlayAnimAction(animation, index, interruptible);
}

// ---- The character actions ----

CharacterAction::CharacterAction(RCharacter* character, int32_t interruptible)
    : Action(interruptible), character_(character) {
  // Watches the character from construction until OnDestroy, over all runs, so that its
  // destruction during a run does not leave the action waiting.
  const ZQOwnerCall<Action> gone = GoneWatcher();
  if (character) character->AddDestroyWatcher(this, &gone);
}

RCharacter* CharacterAction::CharacterOfRun() const {
  RCharacter* character = character_.Get();
  if (!IsRunning() || !character) return nullptr;
  // The done handler of this run: OnDone of this action, with the run's number.
  const auto* notice = dynamic_cast<const ZQOwnerCall<CharacterAction>*>(character->DoneHandler());
  // The run number matters as well as the target: if this action was started again, a handler
  // stored with 3 does not match a run_ of 4. Start casts run_ to ZQValue in the same way, so the
  // two sides compare equal.
  return notice && notice->Target() == this && notice->Stored() == static_cast<ZQValue>(run_) ? character : nullptr;
}

void CharacterAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  RCharacter* character = character_.Get();
  if (!character) return Finish();
  // The new run number goes into the handler, which hands it back to OnDone. Nothing follows Play,
  // because the character may run the handler within it and the action may then be over.
  Play(*character, ZQOwnerCall<CharacterAction>(this, &CharacterAction::OnDone, static_cast<ZQValue>(++run_)));
}

void CharacterAction::OnDone(ZQValue run_value) {
  const auto run = static_cast<uint64_t>(run_value);
  // A handler from an earlier run carries an older number and ends nothing.
  if (!IsRunning() || run != run_ || !character_) return;
  ZQDispatchScope dispatch;
  LetGo();
  // LetGo may resume the character, which can halt or restart this action; the run is checked
  // again so that Finish does not end a newer one.
  if (IsGone() || !IsRunning() || run != run_) return;
  Finish();
}

void CharacterAction::Halt() {
  ZQDispatchScope dispatch;
  // Looked up before Action::Halt, since CharacterOfRun needs the action to be running. It is null
  // when the character already serves another run, which is then not stopped.
  RCharacter* character = CharacterOfRun();
  Action::Halt();
  // Makes any handler still carrying the old number stale.
  ++run_;
  if (character) {
    // Cleared before Stop, so that stopping the character does not report an end.
    character->SetDoneHandler(nullptr);
    character->Stop();
  }
  LetGo();
}

void CharacterAction::Pause() {
  RCharacter* character = CharacterOfRun();
  // A character that someone else has paused is left as it is and holding_ stays false, so the end
  // of this run does not lift a pause it did not make.
  if (!character || character->IsPaused()) return;
  character->Pause();
  holding_ = true;
}

void CharacterAction::Resume() {
  RCharacter* character = CharacterOfRun();
  if (!character) return;
  holding_ = false;
  character->Resume();
}

// Goes by character_ and not CharacterOfRun, because Halt calls it when the run is already over.
// The flag is cleared before Resume, so a nested call does nothing and each pause is lifted once.
void CharacterAction::LetGo() {
  if (!std::exchange(holding_, false)) return;
  if (RCharacter* character = character_.Get()) character->Resume();
}

void CharacterAction::OnDestroy() {
  if (IsRunning()) Halt();
  if (RCharacter* character = character_.Get()) character->RemoveDestroyWatcher(this);
  Action::OnDestroy();
}

std::string CharacterAction::CharacterName() const { return NameOf(character_.Get()); }

CharacterAnimAction::CharacterAnimAction(RCharacter* character, int16_t animation_id, int32_t count, int32_t hide_parts,
                                         int32_t cue_sound_id, int32_t cue_frame, int32_t interruptible)
    : CharacterAction(character, interruptible),
      hide_parts_(hide_parts),
      count_(count),
      animation_id_(animation_id),
      cue_sound_id_(cue_sound_id),
      cue_frame_(cue_frame) {}

void CharacterAnimAction::Play(RCharacter& character, const ZQFunctor& done) {
  character.PlayAnim(animation_id_, &done, count_, hide_parts_, cue_sound_id_, cue_frame_);
}

std::string CharacterAnimAction::Describe() const {
  return "CharacterAnimAction " + CharacterName() + " id=" + std::to_string(animation_id_) +
         " count=" + std::to_string(count_) + " hide=" + std::to_string(hide_parts_) +
         " cue=" + std::to_string(cue_sound_id_) + "@" + std::to_string(cue_frame_) + " i" +
         std::to_string(InterruptibleSetting());
}

namespace {

// "1" or nothing reads 1, anything else 0.
int32_t FlagOfOne(const std::optional<std::string>& text) { return !text || *text == "1" ? 1 : 0; }

// Only the object and the animation id are required. A cue frame left out reads 2 and a cue sound
// id left out reads 0.
struct CharacterAnimArgs {
  ZQScriptObject* object = nullptr;
  std::optional<int32_t> animation_id;
  int32_t count = 0;
  std::optional<std::string> hide_parts, interruptible;
  int32_t cue_sound_id = 0;
  int32_t cue_frame = 2;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("animationId", animation_id);
    visit("count", count);
    visit("hideParts", hide_parts);
    visit("isInterruptible", interruptible);
    visit("cueSoundId", cue_sound_id);
    visit("cueFrame", cue_frame);
  }
};

}  // namespace

// The default is not used: isInterruptible left out reads 1 through FlagOfOne. An object and an id
// alone give count 1, hide parts 1 and interruptible 1; a count of 0 is also turned into 1.
Action* CharacterAnimAction::Make(int32_t /*default_interruptible*/) {
  const CharacterAnimArgs a = ReadScriptArgs<CharacterAnimArgs>();
  auto* character = action_args::ObjectOf<RCharacter>(a.object);
  if (!character || !a.animation_id) return nullptr;
  return new CharacterAnimAction(character, action_args::ResourceId(*a.animation_id), a.count == 0 ? 1 : a.count,
                                 FlagOfOne(a.hide_parts), a.cue_sound_id, a.cue_frame, FlagOfOne(a.interruptible));
}

CharacterSpeechAction::CharacterSpeechAction(RCharacter* character, int32_t speech_id, int32_t stream_flag,
                                             int32_t interruptible)
    : CharacterAction(character, interruptible), speech_id_(speech_id), stream_flag_(stream_flag) {}

void CharacterSpeechAction::Play(RCharacter& character, const ZQFunctor& done) {
  character.PlaySpeech(speech_id_, &done, stream_flag_);
}

std::string CharacterSpeechAction::Describe() const {
  return "CharacterSpeechAction " + CharacterName() + " id=" + std::to_string(speech_id_) +
         " stream=" + std::to_string(stream_flag_) + " i" + std::to_string(InterruptibleSetting());
}

namespace {

// The speech and the say-number actions' arguments.
struct CharacterSpeechArgs {
  ZQScriptObject* object = nullptr;
  // Kept as text because the two factories read it differently: the speech action turns it into an
  // integer, the say-number action stores it unchanged.
  std::optional<std::string> what;
  int32_t stream_flag = 0;
  std::optional<std::string> fourth;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("speechId or text", what);
    visit("streamFlag", stream_flag);
    visit("fourth", fourth);
  }
};

}  // namespace

Action* CharacterSpeechAction::Make(int32_t /*default_interruptible*/) {
  const CharacterSpeechArgs a = ReadScriptArgs<CharacterSpeechArgs>();
  auto* character = action_args::ObjectOf<RCharacter>(a.object);
  if (!character || !a.what) return nullptr;
  // Only the presence of the fourth argument counts, not its value: even "1" there gives 0. The
  // default passed in is not used.
  return new CharacterSpeechAction(character, script_args::ReadInteger(*a.what), a.stream_flag, a.fourth ? 0 : 1);
}

CharacterSayNumberAction::CharacterSayNumberAction(RCharacter* character, std::string text, int32_t stream_flag,
                                                   int32_t interruptible)
    : CharacterAction(character, interruptible), text_(std::move(text)), stream_flag_(stream_flag) {}

void CharacterSayNumberAction::Play(RCharacter& character, const ZQFunctor& done) {
  character.SayNumber(text_, &done, stream_flag_);
}

std::string CharacterSayNumberAction::Describe() const {
  return "CharacterSayNumberAction " + CharacterName() + " \"" + text_ + "\" stream=" + std::to_string(stream_flag_) +
         " i" + std::to_string(InterruptibleSetting());
}

Action* CharacterSayNumberAction::Make(int32_t /*default_interruptible*/) {
  const CharacterSpeechArgs a = ReadScriptArgs<CharacterSpeechArgs>();
  auto* character = action_args::ObjectOf<RCharacter>(a.object);
  if (!character || !a.what) return nullptr;
  return new CharacterSayNumberAction(character, *a.what, a.stream_flag, a.fourth ? 0 : 1);
}

// ---- MovieAction ----

MovieAction::MovieAction(std::string file_name, int32_t extra, int32_t palette_flag, int32_t open_flag,
                         int32_t interruptible)
    : Action(interruptible),
      open_flag_(open_flag),
      palette_flag_(palette_flag),
      file_name_(std::move(file_name)),
      extra_(extra) {}

void MovieAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  const ZQOwnerCall<MovieAction> end(this, &MovieAction::OnEnd);
  auto* movie = new RSmackerMovie(file_name_, 0, 0, &end, extra_, palette_flag_, open_flag_);
  // Set before the movie starts, so that an end notice coming out of Start lets Halt find the
  // movie and destroy it.
  movie_.Reset(movie);
  movie->Start();
}

void MovieAction::OnEnd() {
  // Destroying the movie in Halt stops it, which tells the receiver again.
  if (halting_ || !IsRunning()) return;
  ZQDispatchScope dispatch;
  Halt();
  Finish();
}

void MovieAction::Halt() {
  ZQDispatchScope dispatch;
  Action::Halt();
  // The flag covers just the destruction; it is lowered afterwards so that the end of a later run
  // is heard again.
  halting_ = true;
  DestroyObject(std::exchange(movie_, {}).Get());
  halting_ = false;
}

void MovieAction::Pause() {
  // A movie cannot wait: stopping it ends the action, and its queue goes on.
  if (RSmackerMovie* movie = movie_.Get()) movie->Stop();
}

void MovieAction::Resume() {
  if (RSmackerMovie* movie = movie_.Get()) movie->Start();
}

std::string MovieAction::Describe() const {
  return "MovieAction " + file_name_ + " extra=" + std::to_string(extra_) +
         " palette=" + std::to_string(palette_flag_) + " open=" + std::to_string(open_flag_) + " i" +
         std::to_string(InterruptibleSetting());
}

void MovieAction::OnDestroy() {
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

namespace {

struct MovieArgs {
  std::optional<std::string> file_name;
  std::optional<int32_t> extra, palette_flag, open_flag, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("fileName", file_name);
    visit("extra", extra);
    visit("paletteFlag", palette_flag);
    visit("openFlag", open_flag);
    visit("isInterruptible", interruptible);
  }
};

}  // namespace

Action* MovieAction::Make(int32_t default_interruptible) {
  const MovieArgs a = ReadScriptArgs<MovieArgs>();
  if (!a.file_name) return nullptr;
  const int given = action_args::GivenUpTo(a.file_name, a.extra, a.palette_flag, a.open_flag, a.interruptible);
  // A file name alone gives extra -1, palette flag 1 and open flag 0. Once a later argument is
  // given, one skipped before it reads 0: with a palette flag but no extra, extra is 0 and not -1.
  return new MovieAction(*a.file_name, given >= 2 ? a.extra.value_or(0) : -1,
                         given >= 3 ? a.palette_flag.value_or(0) : 1, a.open_flag.value_or(0),
                         a.interruptible.value_or(default_interruptible));
}

// ---- SoundAction ----

SoundAction::SoundAction(int16_t resource_id, int32_t chunked, int32_t interruptible)
    : Action(interruptible), chunked_(chunked), resource_id_(resource_id) {}

// Defined here because the header only declares ZQIStream and ZQWaveSound, and a unique_ptr needs
// the complete type to delete what it holds.
SoundAction::~SoundAction() = default;

void SoundAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  if (resource_id_ == -1) return Finish();
  // Without the chunked flag kWholeData is asked for; with it, 0 is passed. The stream is kept as
  // a member because the sound goes on reading it after Start returns.
  stream_.reset(LoadServedResource(resource_id_, "WAVE", chunked_ ? 0 : ZQIStream::kWholeData));
  if (!stream_) return Finish();
  sound_ = std::make_unique<ZQWaveSound>(stream_.get(), true);
  const ZQOwnerCall<SoundAction> end(this, &SoundAction::OnEnd);
  sound_->SetFinishedHook(&end);
  // A sound that cannot play (no device, bad data) ends the action at once.
  if (!sound_->Play(1)) OnEnd();
}

// Serves both the finished hook and a Play that failed, so either way the sound and its stream are
// deleted before the end is reported.
void SoundAction::OnEnd() {
  if (!IsRunning()) return;
  ZQDispatchScope dispatch;
  Halt();
  Finish();
}

void SoundAction::Halt() {
  Action::Halt();
  // Deleting a playing sound may run its finished hook, which finds the action halted.
  std::unique_ptr<ZQWaveSound> sound = std::move(sound_);
  // The sound goes before the stream it reads. It was moved out of the member first, so a hook run
  // by the deletion finds sound_ already empty.
  sound.reset();
  stream_.reset();
}

// There is no sound before a Start or after a Halt, so a pause or resume then does nothing.
void SoundAction::Pause() {
  if (sound_) sound_->Pause();
}

void SoundAction::Resume() {
  if (sound_) sound_->Resume();
}

std::string SoundAction::Describe() const {
  return "SoundAction id=" + std::to_string(resource_id_) + " chunked=" + std::to_string(chunked_) + " i" +
         std::to_string(InterruptibleSetting());
}

void SoundAction::OnDestroy() {
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

namespace {

struct SoundArgs {
  std::optional<int32_t> id;
  int32_t chunked = 0;
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("resourceId", id);
    visit("chunked", chunked);
    visit("isInterruptible", interruptible);
  }
};

}  // namespace

Action* SoundAction::Make(int32_t default_interruptible) {
  // Only the resource id is required. An id alone gives chunked 0, so the whole data is asked for,
  // and the default interruptible setting.
  const SoundArgs a = ReadScriptArgs<SoundArgs>();
  if (!a.id) return nullptr;
  return new SoundAction(action_args::ResourceId(*a.id), a.chunked, a.interruptible.value_or(default_interruptible));
}
