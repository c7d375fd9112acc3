/*
 * Runs a figure built from head, arm and body animations that can speak recordings, say numbers,
 * play whole-body animations and fidget. PlaySpeech, SayNumber and PlayAnim begin in BeginAction,
 * which stops the old activity and stores the new done handler; EndSpeech or EndAnimation then
 * returns the figure to idle and runs that handler through Finish. Sound hooks and animation
 * callbacks drive the steps between. Many of these calls can run script handlers that stop or
 * destroy the character, so the code checks IsGone, state_ and speech_serial_ before it goes on.
 * The current speaker and the last character to finish are shared by the whole class.
 */
#include "game/objects/character.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "engine/platform/application.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/variable.h"
#include "game/objects/character_detail.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "game/objects/lip_sync.h"
#include "game/objects/script_values.h"

namespace {

ZQScriptClassRecord character_class;
// The character speaking, the last one to finish, and the parts' z offsets.
struct CharacterState {
  // A weak reference, so a destroyed character reads as null. PlaySpeech uses it to end another
  // character's speech before its own begins.
  ZQWeak<RCharacter> speaker;
  // Set just before a done handler runs. If that handler makes another character finish, this
  // changes, and the first character does not fire "finished".
  ZQWeak<RCharacter> last_finished;
  // z offsets of head, arm and body.
  std::array<int32_t, RCharacter::kPartCount> part_z_offsets{};
};

CharacterState& Shared() {
  // Built at first use, so it does not depend on the order in which static objects are set up.
  static CharacterState state;
  return state;
}

// The lip-sync resource type of each part.
constexpr const char* kLipTypes[RCharacter::kPartCount] = {"LIPS", "LIP3", "LIP2"};
// The place in this string is the offset of the operator's recording: '+' is 0, '=' is 4 and '<'
// is 7. Reordering it would change what is spoken.
constexpr char kOperators[] = "+-*/=#><";
// Words a run of digits may say: its last three places.
constexpr size_t kSpokenPlaces = 3;

// Resource ids are passed on as 16-bit values, so this check has to come before the casts; 0 and
// negative ids name no resource.
bool IsResourceId(int32_t id) { return id >= 1 && id <= INT16_MAX; }

// The frame indices of the part's table for recording `id`, or nothing.
std::optional<std::vector<int16_t>> ReadLipTable(int32_t id, const char* type) {
  if (!IsResourceId(id) || !ResourceExists(static_cast<int16_t>(id), type)) return std::nullopt;
  const std::unique_ptr<ZQIStream> stream(OpenResourceStream(static_cast<int16_t>(id), type, ZQIStream::kWholeData));
  if (!stream) return std::nullopt;
  const int32_t size = stream->ReadChunk();
  if (size <= 0 || !stream->Data()) return std::nullopt;
  // The span looks into the stream's own buffer, so parsing has to be done before the stream goes
  // out of scope.
  return ParseLipTable(std::span<const uint8_t>(stream->Data(), static_cast<size_t>(size)));
}

// Turns one run of digits into recordings at fixed offsets from the base: 1 to 9 for units, 10 to
// 18 for eleven to nineteen, 19 to 27 for ten to ninety, 28 to 36 for the hundreds. "115" gives 28
// and 14, and "42" gives 22 and 2.
void AppendRunIds(std::string_view run, int32_t base, std::vector<int32_t>& ids) {
  // A base near the end of the range names recordings that do not exist; the sums stay in range.
  auto id = [base](int32_t offset) { return ZQSaturatedSum(base, offset); };
  // A lone zero is spoken as the base itself. In longer runs zeros are silent, so "00" adds
  // nothing.
  if (run == "0") {
    ids.push_back(base);
    return;
  }
  for (size_t i = 0; i < run.size(); ++i) {
    const int32_t digit = run[i] - '0';
    const size_t places = run.size() - i;
    // Digits before the last three places are skipped: "12345" is spoken as 345, with offsets 30,
    // 22 and 5.
    if (digit == 0 || places > kSpokenPlaces) continue;
    if (places == 3) {
      ids.push_back(id(digit + 27));
    } else if (places == 2) {
      // The teens are one word, so both digits are used up here. Ten falls to the other branch and
      // gets offset 19.
      if (digit == 1 && run[i + 1] != '0') {
        ids.push_back(id((run[i + 1] - '0') + 9));
        ++i;
      } else {
        ids.push_back(id(digit + 18));
      }
    } else {
      ids.push_back(id(digit));
    }
  }
}

}  // namespace

// Splits the text into runs of digits and single operators, in reading order. With bases 100 and
// 200, "12+3=15" gives 111, 200, 103, 204 and 114. Other characters, such as a space, end a run
// without a word of their own.
std::vector<int32_t> NumberToSoundIds(std::string_view text, int32_t number_base, int32_t operator_base) {
  std::vector<int32_t> ids;
  size_t run_start = 0;
  size_t run_length = 0;
  // The end of the text ends the last run as any other character does.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    if (c >= '0' && c <= '9') {
      if (run_length == 0) run_start = i;
      ++run_length;
      continue;
    }
    if (run_length > 0) AppendRunIds(text.substr(run_start, run_length), number_base, ids);
    run_length = 0;
    // std::strchr also finds the terminating zero of kOperators, so without this check the end of
    // the text would be taken for an operator.
    if (c == '\0') continue;
    if (const char* op = std::strchr(kOperators, c)) ids.push_back(ZQSaturatedSum(operator_base, op - kOperators));
  }
  return ids;
}

// ---- Callbacks ----

ZQOwnerCall<RCharacter> RCharacter::Bind(Method method, intptr_t value) {
  // The value comes back as the method's argument; it carries the index of a speech element or
  // tells a double click from a press.
  return ZQOwnerCall<RCharacter>(this, method, value);
}

// ---- Class-wide values ----

void RCharacter::SetPartZOffsets(int32_t head, int32_t body, int32_t arm) {
  // Callers give head, body, arm, while the stored order is head, arm, body, the order of the part
  // indices. Parts already made keep their z; the offsets are read when SetHeadBodyArm makes a
  // part.
  Shared().part_z_offsets = {head, arm, body};
}

RCharacter* RCharacter::Speaker() { return Shared().speaker.Get(); }

void RCharacter::SetSpeaker(RCharacter* character) { Shared().speaker.Reset(character); }

void RCharacter::ResetClassState() { Shared() = CharacterState{}; }

// ---- Construction and destruction ----

RCharacter::RCharacter(int32_t x, int32_t y, int32_t z)
    : group_(MakeOwned<RMultiTrinket>()), origin_(x, y), base_z_(z) {
  group_->HideAll();
  // One method serves both handlers: 0 stands for a press and 1 for a double click.
  const ZQOwnerCall<RCharacter> mouse_down = Bind(&RCharacter::FireMouseEvent, 0);
  const ZQOwnerCall<RCharacter> double_click = Bind(&RCharacter::FireMouseEvent, 1);
  group_->SetMouseDownHandler(&mouse_down);
  group_->SetDoubleClickHandler(&double_click);
  const ZQOwnerCall<RCharacter> run = Bind(&RCharacter::RunFidgetsTask);
  fidget_task_ = StartIdleTask(run);
  // The due function lets the idle loop wait until the next fidget is expected.
  fidget_task_->SetDue([this](uint32_t now) { return MillisecondsUntilFidget(now); });
  JoinFidgetPause(this);
}

RCharacter::~RCharacter() = default;

// Clears the shared references first, so that no watcher finds this character as speaker or last
// finisher. The watchers run while the parts and the speech still exist, and the owned objects are
// taken down after that.
void RCharacter::OnDestroy() {
  ZQDispatchScope dispatch;
  if (Shared().last_finished.Get() == this) Shared().last_finished.Reset();
  if (Shared().speaker.Get() == this) Shared().speaker.Reset();
  destroy_watchers_.RunOnce();
  // Pairs with JoinFidgetPause in the constructor.
  LeaveFidgetPause(this);
  fidget_task_.reset();
  DestroyObject(special_.Get());
  speech_.clear();
  current_element_.reset();
  for (const std::unique_ptr<FidgetGroup>& group : groups_) DestroyFidgetAnimations(*group);
  groups_.clear();
  current_group_ = nullptr;
  // The handler is dropped without being run: destroying a character does not count as finishing
  // its activity.
  done_.Clear();
  // The group lets go of the parts before they are destroyed below.
  group_->RemoveAll();
  for (ZQWeak<RAnimation>& part : parts_) {
    DestroyObject(part.Get());
    part.Reset();
  }
}

// A destroyed character takes no more watchers: they would never run.
void RCharacter::AddDestroyWatcher(const void* key, const ZQFunctor* handler) {
  if (!IsGone()) destroy_watchers_.Add(key, handler);
}

void RCharacter::RemoveDestroyWatcher(const void* key) { destroy_watchers_.Remove(key); }

void RCharacter::FireMouseEvent(intptr_t double_click) {
  ZQDispatchScope dispatch;
  FireScriptEvent(double_click ? "dblClick" : "mouseDown");
}

// ---- Parts ----

RAnimation* RCharacter::PartAt(int32_t part) const {
  // A bad index and a part that is not there both give null, so callers need one check.
  return part >= 0 && part < kPartCount ? parts_[static_cast<size_t>(part)].Get() : nullptr;
}

RAnimation* RCharacter::SpecialAnimation() const { return special_.Get(); }

// Loads an animation with its sounds onto the current stage, for parts and whole-body animations
// alike, and returns null when loading fails.
RAnimation* RCharacter::MakeAnimation(int32_t id) {
  RAnimation* animation = RAnimation::Load(id, kEmbeddedPosition, kEmbeddedPosition, ZQTrinketStage::CurrentStage());
  if (!animation) return nullptr;
  animation->LoadSounds(-1);
  animation->SetMovable(movable_);
  return animation;
}

// Gives a whole-body animation the same mouse handlers as the group, so a click on it is reported
// by the character too.
void RCharacter::DressAnimation(RAnimation& animation, int32_t z, int32_t movable) {
  animation.SetZ(z);
  animation.SetVisible(1);
  animation.SetMovable(movable);
  const ZQOwnerCall<RCharacter> mouse_down = Bind(&RCharacter::FireMouseEvent, 0);
  const ZQOwnerCall<RCharacter> double_click = Bind(&RCharacter::FireMouseEvent, 1);
  animation.SetMouseDownHandler(&mouse_down);
  animation.SetDoubleClickHandler(&double_click);
  if (grab_cursor_) animation.SetGrabCursor(grab_cursor_);
  if (hover_cursor_) {
    animation.SetHoverCursor(hover_cursor_);
    // Hover events may drop anything; the caller checks.
    if (ZQTrinketStage* stage = animation.Stage()) stage->RefreshHover(true);
  }
}

// Replaces one part, also in the middle of a speech. The old part leaves the group before it is
// destroyed, and the lip-sync indices that pointed into it are cleared, so StartLipSync passes
// over the new part until new sequences are added.
void RCharacter::SetHeadBodyArm(int32_t part, int32_t id) {
  if (part < 0 || part >= kPartCount || IsGone()) return;
  ZQDispatchScope dispatch;
  ZQWeak<RAnimation>& slot = parts_[static_cast<size_t>(part)];
  if (RAnimation* old = slot.Get()) {
    group_->RemoveMember(old);
    DestroyObject(old);
  }
  slot.Reset();
  // Sequences a speech added belonged to the old part.
  lip_base_[static_cast<size_t>(part)] = -1;
  for (const std::unique_ptr<SpeechElement>& element : speech_) element->sequences[static_cast<size_t>(part)] = -1;
  RAnimation* made = MakeAnimation(id);
  // An id that cannot be loaded leaves the slot empty, with the old part already gone.
  if (!made) return;
  slot.Reset(made);
  int32_t& settle = settle_[static_cast<size_t>(part)];
  made->SelectSequence(0, true);
  // The pose may have been set before this part existed, so it is checked against the real frame
  // count: pose 10 on a part with 10 frames becomes 1.
  if (settle >= made->FrameCount()) settle = 1;
  made->GoToFrame(settle, true);
  made->SetZ(ZQSaturatedSum(base_z_, Shared().part_z_offsets[static_cast<size_t>(part)]));
  made->SetMovable(0);
  // A hidden character's new part stays hidden until the character is shown.
  if (!visible_) made->SetVisible(0);
  // The class's init handler is script code, which may drop the character.
  BindScriptClass(made, "ZQAnimation");
  if (IsGone() || !slot) return;
  group_->AddMember(made, false, false, false);
  if (IsGone()) return;
  // The top left corner of the parts together becomes the origin from which offset_ is measured.
  // While the parts cover no area, the earlier origin stays.
  const ZQRegion region = Region();
  if (!IsEmptyRegion(region)) origin_ = ZQPoint(region.Bounds().Left(), region.Bounds().Top());
}

// Joins the regions of the parts that exist; without parts the result is empty, which callers test
// before they read its bounds.
ZQRegion RCharacter::Region() const {
  ZQRegion region(0, 0, 0, 0);
  for (const ZQWeak<RAnimation>& part : parts_) {
    if (RAnimation* animation = part.Get()) region.Unite(animation->Region());
  }
  return region;
}

// Stores the poses even for missing parts, since SetHeadBodyArm applies them when a part is made.
// For a part that exists, a frame outside its range becomes 1.
void RCharacter::SetSettlePose(int32_t head, int32_t body, int32_t arm) {
  const std::array<int32_t, kPartCount> frames{head, arm, body};
  for (int32_t part = 0; part < kPartCount; ++part) {
    int32_t& settle = settle_[static_cast<size_t>(part)];
    settle = frames[static_cast<size_t>(part)];
    RAnimation* animation = PartAt(part);
    if (!animation) continue;
    if (settle < 1 || settle >= animation->FrameCount()) settle = 1;
    animation->SelectSequence(0, true);
    animation->GoToFrame(settle, true);
  }
}

void RCharacter::SetBaseZ(int32_t z) {
  // The parts move by the difference and so keep their layering: with the base going from 100 to
  // 50, a head at 103 goes to 53. The wider type keeps the subtraction from overflowing.
  const int64_t change = int64_t{z} - base_z_;
  base_z_ = z;
  for (ZQWeak<RAnimation>& part : parts_) {
    if (RAnimation* animation = part.Get()) animation->SetZ(ZQSaturatedSum(animation->Z(), change));
  }
}

// Places the parts separately and takes the lowest as the new base: 12, 10 and 11 give 10. The
// search starts at 32767, so that is the base when there are no parts.
void RCharacter::SetPartZ(int32_t head, int32_t body, int32_t arm) {
  const std::array<int32_t, kPartCount> zs{head, arm, body};
  int32_t lowest = 32767;
  for (int32_t part = 0; part < kPartCount; ++part) {
    RAnimation* animation = PartAt(part);
    if (!animation) continue;
    animation->SetZ(zs[static_cast<size_t>(part)]);
    lowest = std::min(lowest, animation->Z());
  }
  base_z_ = lowest;
}

void RCharacter::MoveTo(int32_t x, int32_t y) {
  group_->MoveTo(x, y);
  // Remembers how far the figure stands from its origin, so that PlaceAnimation can shift
  // whole-body animations equally. With origin (100, 50), moving to (130, 50) gives (30, 0).
  // Widening before the negation avoids overflow at the smallest integer.
  offset_ = ZQPoint(ZQSaturatedSum(x, -int64_t{origin_.X()}), ZQSaturatedSum(y, -int64_t{origin_.Y()}));
}

// Shifts the group by the distance from its present left edge, so the vertical position stays:
// from 40 to 100 it moves by 60. An empty region counts as having its left edge at 0.
void RCharacter::MoveXTo(int32_t x) {
  const ZQRegion region = Region();
  const int32_t left = IsEmptyRegion(region) ? 0 : region.Bounds().Left();
  group_->MoveBy(ZQSaturatedSum(x, -int64_t{left}), 0);
  offset_ = ZQPoint(ZQSaturatedSum(x, -int64_t{origin_.X()}), offset_.Y());
}

void RCharacter::SetCursorIds(int32_t hover_id, int32_t grab_id) {
  // The group takes the grab id first, the reverse of this method's own order.
  group_->SetCursors(grab_id, hover_id);
  if (!Services().cursor_by_id) return;
  // An id of 0 keeps the cursor stored before. The stored cursors are for whole-body animations,
  // which DressAnimation sets up when they are made.
  if (hover_id != 0) hover_cursor_ = ServedCursor(hover_id);
  if (grab_id != 0) grab_cursor_ = ServedCursor(grab_id);
}

// ---- Speech ----

std::array<int32_t, RCharacter::kPartCount> RCharacter::AppendLipSync(int32_t id, bool settle_entry) {
  std::array<int32_t, kPartCount> added{-1, -1, -1};
  for (int32_t part = 0; part < kPartCount; ++part) {
    RAnimation* animation = PartAt(part);
    if (!animation) continue;
    const std::optional<std::vector<int16_t>> frames = ReadLipTable(id, kLipTypes[part]);
    animation->GoToFrame(1, false);
    const int32_t sequence = animation->SequenceIndex();
    const ZQAseq::Sequence& entries = animation->Data().Entries(sequence);
    const auto playing = static_cast<size_t>(animation->Data().PlayLength(sequence));
    const std::vector<ZQAseqEntry> lip_sync =
        BuildLipSequence(frames, std::span<const ZQAseqEntry>(entries.data(), playing), animation->FrameCount(),
                         settle_[static_cast<size_t>(part)], settle_entry);
    const int32_t count = animation->AddSequence(lip_sync);
    if (count == 0) continue;
    // AddSequence answers with the new count, so the new sequence is the last one. On a part with
    // two sequences of its own, the first recording gets index 2 and the second gets 3.
    added[static_cast<size_t>(part)] = count - 1;
    int32_t& base = lip_base_[static_cast<size_t>(part)];
    // Keeps the first index this speech added; RemoveLipSequences deletes from there up and leaves
    // the part's own sequences.
    if (base < 0) base = count - 1;
  }
  return added;
}

// Queues one recording with its lip-sync. A missing recording still gets an element, without a
// sound, and PlayFrom passes over it.
void RCharacter::AddSpeechElement(int32_t id, bool settle_entry, int32_t chunk_size) {
  auto element = std::make_unique<SpeechElement>();
  element->sequences = AppendLipSync(id, settle_entry);
  if (IsResourceId(id)) element->stream.reset(OpenResourceStream(static_cast<int16_t>(id), "WAVE", chunk_size));
  if (element->stream) {
    // The sound reads from a stream that the element holds, so the two have to stay together while
    // the sound lives.
    element->sound = std::make_unique<ZQWaveSound>(element->stream.get(), false);
    element->sound->Load();
    element->sound->SetLoopCount(1);
    // The element is pushed at the end of this method, so the size before that is its own index.
    const auto index = static_cast<intptr_t>(speech_.size());
    const ZQOwnerCall<RCharacter> started = Bind(&RCharacter::StartLipSync, index);
    const ZQOwnerCall<RCharacter> finished = Bind(&RCharacter::OnElementFinished, index);
    element->sound->SetStartedHook(&started);
    element->sound->SetFinishedHook(&finished);
  }
  speech_.push_back(std::move(element));
}

// Starts the first playable recording from index on. If none is left to play, the speech ends here
// just as after its last recording.
void RCharacter::PlayFrom(size_t index) {
  for (size_t k = index; k < speech_.size(); ++k) {
    // Set before Play, because the started hook compares its index with this one and does nothing
    // if they differ.
    current_element_ = k;
    ZQWaveSound* sound = speech_[k]->sound.get();
    // A recording that is missing or cannot play is skipped, so that the speech ends.
    if (sound && sound->Play(1)) return;
    if (IsGone()) return;
  }
  if (!EndSpeech()) return;
  FireFinishedIfLast();
}

void RCharacter::StartLipSync(intptr_t index) {
  // A hook from a recording that is no longer the current one is ignored.
  if (!current_element_ || *current_element_ != static_cast<size_t>(index)) return;
  // Showing frames runs hover handlers, which may stop the speech, start
  // another or drop the character: the sequences are copied, and each part
  // goes on only while this speech does.
  ZQDispatchScope dispatch;
  const std::array<int32_t, kPartCount> sequences = speech_[static_cast<size_t>(index)]->sequences;
  const uint64_t serial = speech_serial_;
  for (int32_t part = 0; part < kPartCount; ++part) {
    RAnimation* animation = PartAt(part);
    const int32_t sequence = sequences[static_cast<size_t>(part)];
    if (!animation || sequence < 0) continue;
    animation->ClearFlags(kTrinketNoTick);
    animation->Play();
    animation->SelectSequence(sequence, true);
    animation->GoToFrame(1, true);
    if (IsGone() || speech_serial_ != serial || animation->IsGone()) return;
    animation->Resume();
  }
}

// Runs when a recording ends: either the mouth returns to its first frame and the next recording
// starts, or the speech ends and the script hears of it.
void RCharacter::OnElementFinished(intptr_t index) {
  if (!current_element_ || *current_element_ != static_cast<size_t>(index)) return;
  ZQDispatchScope dispatch;
  const auto next = static_cast<size_t>(index) + 1;
  if (next < speech_.size()) {
    const uint64_t serial = speech_serial_;
    for (ZQWeak<RAnimation>& part : parts_) {
      if (RAnimation* animation = part.Get()) animation->GoToFrame(1, false);
      // A handler that stopped this speech or began another leaves the rest to that.
      if (IsGone() || speech_serial_ != serial) return;
    }
    PlayFrom(next);
    return;
  }
  if (!EndSpeech()) return;
  FireFinishedIfLast();
}

// Returns the parts to their first sequence and deletes what the speech added, from the highest
// index down so that the lower ones stay valid while it works.
void RCharacter::RemoveLipSequences() {
  // Handlers run by showing frames may begin another speech, which appends
  // sequences of its own: those stay, and so does the rest of this removal.
  const std::array<int32_t, kPartCount> bases = std::exchange(lip_base_, {-1, -1, -1});
  const uint64_t serial = speech_serial_;
  for (int32_t part = 0; part < kPartCount; ++part) {
    const int32_t base = bases[static_cast<size_t>(part)];
    RAnimation* animation = PartAt(part);
    if (!animation) continue;
    // The part leaves the lip-sync frame it is showing before the sequence under it is deleted.
    animation->GoToFrame(1, false);
    if (IsGone() || speech_serial_ != serial || animation->IsGone()) return;
    // Only the sequences the speech added go; the part's own stay.
    for (int32_t n = animation->SequenceCount() - 1; base >= 0 && n >= base; --n) animation->DeleteSequence(n);
    animation->SelectSequence(0, true);
  }
}

// Puts the parts into their resting pose while the group is hidden, so the frames in between are
// not seen.
void RCharacter::SettleParts() {
  const uint64_t serial = speech_serial_;
  // Showing and hiding may run handlers, so this is asked after each such step; when it fails, the
  // character is in other hands and the rest is left undone.
  const auto still_settling = [&] { return !IsGone() && speech_serial_ == serial && state_ == kIdle; };
  group_->HideAll();
  if (!still_settling()) return;
  for (int32_t part = 0; part < kPartCount; ++part) {
    RAnimation* animation = PartAt(part);
    if (!animation) continue;
    animation->GoToFrame(1, false);
    if (!still_settling() || animation->IsGone()) return;
    animation->SelectSequence(0, true);
    animation->GoToFrame(settle_[static_cast<size_t>(part)], true);
    if (!still_settling()) return;
  }
  group_->ShowAll();
}

// Detaches the speech from the character in one step. With no current element its late hooks do
// nothing, and the raised serial tells loops still on the stack that their speech is over. The
// elements go to the caller, who decides when the sounds are destroyed.
std::vector<std::unique_ptr<RCharacter::SpeechElement>> RCharacter::TakeSpeech() {
  current_element_.reset();
  ++speech_serial_;
  if (Shared().speaker.Get() == this) Shared().speaker.Reset();
  return std::exchange(speech_, {});
}

bool RCharacter::EndSpeech() {
  ZQDispatchScope dispatch;
  // Over before anything runs handlers: a handler that stops the character
  // finds no speech to end (its done handler runs once), and one that starts
  // another speech keeps it. Destroying a sound runs none of its hooks.
  ZQCallbackSlot done = done_;
  // The old elements live until this method returns, since the call may come from a hook of one of
  // their sounds.
  const std::vector<std::unique_ptr<SpeechElement>> ended = TakeSpeech();
  const uint64_t serial = speech_serial_;
  // A speaking fidget keeps its state here, because EndFidget has to close its group further down.
  if (state_ == kSpeaking) state_ = kIdle;
  RemoveLipSequences();
  if (IsGone()) return false;
  // A speech fidget's turn ends with its speech, also on a hidden character.
  if (state_ == kFidgeting) EndFidget(current_group_);
  if (IsGone()) return false;
  // A hidden character must not be settled, since SettleParts ends by showing the group.
  if (visible_ && speech_serial_ == serial && state_ == kIdle) SettleParts();
  if (IsGone()) return false;
  if (speech_serial_ == serial && state_ == kIdle) RescheduleFidgets();
  return Finish(done);
}

bool RCharacter::Finish() {
  // Works on a copy, because the handler may start a new activity and so replace done_ while the
  // old one runs.
  ZQCallbackSlot done = done_;
  return Finish(done);
}

// Records this character as the last to finish, runs the handler and tells whether the character
// survived it. Callers must not touch the object after a false result.
bool RCharacter::Finish(ZQCallbackSlot& done) {
  Shared().last_finished.Reset(this);
  done.Invoke();
  return !IsGone();
}

// Held back when the done handler has led another character to finish in the meantime.
void RCharacter::FireFinishedIfLast() {
  if (Shared().last_finished.Get() == this) FireScriptEvent("finished");
}

// For activities that end before they really began; the flag picks the matching way to end, and
// both report whether the character is still there.
void RCharacter::EndAtOnce(bool speech) {
  if (speech ? EndSpeech() : EndAnimation()) FireFinishedIfLast();
}

bool RCharacter::BeginAction(const ZQFunctor* done, bool speech) {
  // A paused character takes nothing new: what it holds keeps its done
  // handler, and ends (firing "finished") after the resume.
  if (paused_ && visible_) return false;
  // Stopped before the new handler is stored, so that the old activity ends with its own.
  Stop();
  if (IsGone()) return false;
  SetDoneHandler(done);
  // A hidden character plays nothing. If a done handler was given it runs at once, so that whoever
  // waits for the activity can go on.
  if (!visible_) {
    if (done_) EndAtOnce(speech);
    return false;
  }
  return true;
}

void RCharacter::PlaySpeech(int32_t id, const ZQFunctor* done, int32_t stream_flag) {
  ZQDispatchScope dispatch;
  if (!BeginAction(done, true)) return;
  if (RCharacter* other = Shared().speaker.Get(); other && other != this) {
    // The other character's done handler runs in here and may drop this one, hence the check after
    // it. Its "finished" event is not fired on this path.
    other->EndSpeech();
    if (IsGone()) return;
  }
  Shared().speaker.Reset(this);
  AddSpeechElement(id, false, stream_flag ? ZQIStream::kWholeData : 0);
  // Set before PlayFrom, because a recording that cannot play leads straight to EndSpeech, which
  // looks at the state.
  state_ = kSpeaking;
  PlayFrom(0);
}

void RCharacter::SayNumber(std::string_view text, const ZQFunctor* done, int32_t stream_flag) {
  ZQDispatchScope dispatch;
  if (!BeginAction(done, true)) return;
  const std::vector<int32_t> ids = NumberToSoundIds(text, number_base_, operator_base_);
  // A text without words (empty, "00") ends at once as an empty one does.
  if (ids.empty()) {
    EndAtOnce(true);
    return;
  }
  // One element per word; they play in order as each finished hook starts the next.
  for (int32_t id : ids) AddSpeechElement(id, true, stream_flag ? ZQIStream::kWholeData : 0);
  state_ = kSpeaking;
  PlayFrom(0);
}

// ---- Whole-body animations ----

void RCharacter::PlaceAnimation(RAnimation& animation, int32_t x, int32_t y) {
  const bool limits = MoveLimitsEnabled();
  // The move limits are turned off for this one move and then put back as they were.
  SetMoveLimitsEnabled(false);
  // A place is used just when both coordinates are non-zero. Otherwise the animation is shifted
  // from where it was loaded, by as much as the character has been moved.
  if (x != 0 && y != 0) {
    animation.MoveTo(ZQSaturatedSum(x, offset_.X()), ZQSaturatedSum(y, offset_.Y()));
  } else {
    int32_t dx = offset_.X(), dy = offset_.Y();
    animation.MoveBy(dx, dy);
  }
  SetMoveLimitsEnabled(limits);
}

void RCharacter::PlayAnim(int32_t id, const ZQFunctor* done, int32_t count, int32_t hide_parts, int32_t cue_sound,
                          int32_t cue_frame) {
  ZQDispatchScope dispatch;
  if (!BeginAction(done, false)) return;
  state_ = kAnimating;
  // Only the lowest bit counts. It is remembered so that EndAnimation shows the parts again just
  // when they were hidden here.
  hide_parts_ = (hide_parts & 1) != 0;
  if (hide_parts_) group_->HideAll();
  RAnimation* made = MakeAnimation(id);
  // Without an animation there is nothing to wait for.
  if (!made) {
    EndAtOnce(false);
    return;
  }
  // Making and dressing it runs hover handlers, which may stop or drop the
  // character: the animation is then dropped too, not left without an owner.
  const ZQWeak<RAnimation> animation(made);
  // Asked after the steps that may run handlers. When the animation is no longer the current one
  // it also destroys it, so the caller can simply return.
  const auto still_playing = [&] {
    if (!IsGone() && animation && state_ == kAnimating && special_.Get() == made) return true;
    if (special_.Get() == made) special_.Reset();
    DestroyObject(animation.Get());
    return false;
  };
  special_.Reset(made);
  if (!still_playing()) return;
  PlaceAnimation(*made);
  made->SetLoopCount(count);
  if (cue_sound != 0) made->AddSoundCue(cue_sound, cue_frame);
  DressAnimation(*made, base_z_, movable_);
  if (!still_playing()) return;
  const ZQOwnerCall<RCharacter> paused = Bind(&RCharacter::OnAnimationPaused);
  // The end of the animation is learnt from its pause, which is why the callback is in place
  // before Play.
  made->SetPausedCallback(&paused, true);
  made->Play();
}

// Also reached without a running animation, when a hidden character's request ends at once; then
// just the state, the fidgets and the done handler are dealt with.
bool RCharacter::EndAnimation() {
  ZQDispatchScope dispatch;
  if (state_ == kAnimating) {
    // Its own paused callback may be running: the deletion waits for the dispatch to end.
    DestroyObject(special_.Get());
    special_.Reset();
    if (hide_parts_) group_->ShowAll();
  }
  state_ = kIdle;
  RescheduleFidgets();
  return Finish();
}

void RCharacter::OnAnimationPaused(intptr_t) {
  // The callback may arrive after the activity has already ended or changed, and must then not end
  // the new one.
  if (state_ != kAnimating) return;
  ZQDispatchScope dispatch;
  if (EndAnimation()) FireFinishedIfLast();
}

// ---- Stop, visibility, pause ----

void RCharacter::Stop() {
  ZQDispatchScope dispatch;
  switch (state_) {
    case kSpeaking:
      if (!EndSpeech()) return;
      break;
    case kAnimating:
      if (!EndAnimation()) return;
      break;
    case kFidgeting:
      // A speaking fidget is closed through EndSpeech, which ends the fidget as well; one without
      // speech is ended directly.
      if (current_group_ && current_group_->speech) {
        if (!EndSpeech()) return;
      } else {
        EndFidget(current_group_);
      }
      break;
    case kIdle: break;
  }
  state_ = kIdle;
}

void RCharacter::Hide() {
  // Cleared before Stop, so that EndSpeech does not settle and show the parts again.
  visible_ = false;
  Stop();
  if (IsGone()) return;
  // Comes after Stop, because ending a whole-body animation may show the group.
  group_->HideAll();
}

void RCharacter::Show() {
  visible_ = true;
  group_->ShowAll();
}

void RCharacter::Pause() {
  // A second pause changes nothing, so one Resume is enough to undo several.
  if (!paused_) HoldStill(true);
}

void RCharacter::Resume() {
  if (!paused_) return;
  HoldStill(false);
  RescheduleFidgets();
}

// Holds or releases what the current state has running: the recording, the parts, the whole-body
// animation or the fidget animations. An idle character just gets the flag.
void RCharacter::HoldStill(bool pause) {
  paused_ = pause;
  ZQWaveSound* sound = current_element_ ? speech_[*current_element_]->sound.get() : nullptr;
  const bool speech = state_ == kSpeaking || (state_ == kFidgeting && current_group_ && current_group_->speech);
  if (sound && speech) {
    if (pause) {
      sound->Pause();
    } else {
      sound->Resume();
    }
  }
  if (state_ == kSpeaking || state_ == kAnimating) {
    if (pause) {
      group_->Pause();
    } else {
      group_->Resume();
    }
  }
  // A whole-body animation stands with the parts it hides, its cue sounds too.
  if (RAnimation* special = state_ == kAnimating ? special_.Get() : nullptr) {
    if (pause) {
      special->PauseAll();
    } else {
      special->ResumeAll();
    }
  }
  if (state_ == kFidgeting) PauseFidgetAnimations(pause);
}

// ---- Script class ----

namespace {

// A value for each part: head, body, arm.
struct PartValuesArgs {
  int32_t head = 0;
  int32_t body = 0;
  int32_t arm = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("head", head);
    visit("body", body);
    visit("arm", arm);
  }
};

struct FidgetGroupArgs {
  int32_t id = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  // Any text: the group's fidgets play together.
  std::optional<std::string> together;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("minimum", minimum);
    visit("maximum", maximum);
    visit("together", together);
  }
};

struct FidgetArgs {
  int32_t group_id = 0;
  std::string second;
  std::string third;
  ScriptPointArgs at;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("groupId", group_id);
    visit("second", second);
    visit("third", third);
    at.Visit(visit);
  }
};

struct FidgetSpeechArgs {
  int32_t group_id = 0;
  int32_t speech_id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("groupId", group_id);
    visit("speechId", speech_id);
  }
};

struct IdArgs {
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

struct PlayAnimArgs {
  int32_t id = 0;
  int32_t count = 1;
  // The parts are hidden unless the script says otherwise, and the animation plays once by
  // default.
  int32_t hide_parts = 1;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("count", count);
    visit("hideParts", hide_parts);
  }
};

struct SpeechArgs {
  int32_t id = 0;
  int32_t stream_flag = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("streamFlag", stream_flag);
  }
};

struct SayNumberArgs {
  std::string text;
  int32_t stream_flag = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
    visit("streamFlag", stream_flag);
  }
};

}  // namespace

void RCharacter::RegisterMembers() {
  ZQScriptMembers<RCharacter> members(*this);
  members.Event("finished").Event("mouseDown").Event("dblClick");
  members.WriteOnlyProperty("setHead", [](RCharacter& c, int32_t id) { c.SetHeadBodyArm(kHead, id); })
      .WriteOnlyProperty("setArm", [](RCharacter& c, int32_t id) { c.SetHeadBodyArm(kArm, id); })
      .WriteOnlyProperty("setBody", [](RCharacter& c, int32_t id) { c.SetHeadBodyArm(kBody, id); })
      .WriteOnlyProperty("z",
                         [](RCharacter& c, const ScriptValuesArgs& args) {
                           const std::vector<int32_t> values = args.values.Integers();
                           // Three values go to head, body and arm; with fewer, the last one
                           // becomes the base for the whole figure.
                           if (values.size() >= 3) {
                             c.SetPartZ(values[0], values[1], values[2]);
                           } else {
                             c.SetBaseZ(values.back());
                           }
                         })
      .WriteOnlyProperty("setSettlePose",
                         [](RCharacter& c, const ScriptValuesArgs& args) {
                           std::vector<int32_t> values = args.values.Integers();
                           // Missing poses become frame 1 and extra ones are dropped: a single 5
                           // gives 5, 1 and 1.
                           values.resize(3, 1);
                           c.SetSettlePose(values[0], values[1], values[2]);
                         })
      .WriteOnlyProperty("movable",
                         [](RCharacter& c, int32_t value) {
                           // Kept besides the group's own setting, because whole-body animations
                           // made later are not in the group and take it from here.
                           c.movable_ = (value & 1) != 0;
                           c.group_->SetMovable(value & 1);
                         })
      .WriteOnlyProperty("touchy",
                         [](RCharacter& c, int32_t value) {
                           c.touchy_ = (value & 1) != 0;
                           c.group_->SetTouchy(value & 1);
                         })
      .WriteOnlyProperty("cursor",
                         [](RCharacter& c, const CursorIdsArgs& ids) { c.SetCursorIds(ids.hover_id, ids.grab_id); })
      .WriteOnlyProperty("setNumberID", &RCharacter::SetNumberBase)
      .WriteOnlyProperty("setOperatorID", &RCharacter::SetOperatorBase)
      .WriteOnlyProperty("moveXTo", &RCharacter::MoveXTo)
      .WriteOnlyProperty("moveTo",
                         [](RCharacter& c, const ScriptValuesArgs& args) {
                           const std::vector<int32_t> values = args.values.Integers();
                           // With fewer than two values the call has no effect.
                           if (values.size() >= 2) c.MoveTo(values[0], values[1]);
                         })
      .Method("addFidgetGroup",
              [](RCharacter& c, const FidgetGroupArgs& args) {
                // Giving the argument is what counts, not its text.
                c.AddFidgetGroup(args.id, args.minimum, args.maximum, args.together.has_value());
              })
      .Method("addFidget",
              [](RCharacter& c, const FidgetArgs& args) {
                c.AddFidget(args.group_id, args.second, args.third, args.at.x, args.at.y);
              })
      .Method("addFidgetSpeech",
              [](RCharacter& c, const FidgetSpeechArgs& args) { c.AddFidgetSpeech(args.group_id, args.speech_id); })
      .Method("removeFidgetGroup", [](RCharacter& c, const IdArgs& args) { c.RemoveFidgetGroup(args.id); })
      .Method("show", [](RCharacter& c) { c.Show(); })
      .Method("hide", [](RCharacter& c) { c.Hide(); })
      .Method("stop", [](RCharacter& c) { c.Stop(); })
      .Method("pause", [](RCharacter& c) { c.Pause(); })
      .Method("resume", [](RCharacter& c) { c.Resume(); })
      .Method("playAnim",
              [](RCharacter& c, const PlayAnimArgs& args) {
                // Scripts pass no done handler and learn of the end from the "finished" event.
                // With a cue sound of 0 no cue is added, so the frame given here goes unused.
                c.PlayAnim(args.id, nullptr, args.count, args.hide_parts, 0, 2);
              })
      .Method("playSpeech",
              [](RCharacter& c, const SpeechArgs& args) { c.PlaySpeech(args.id, nullptr, args.stream_flag); })
      .Method("sayNumber",
              [](RCharacter& c, const SayNumberArgs& args) { c.SayNumber(args.text, nullptr, args.stream_flag); });
}

namespace {

// "x y z", "x y" or "z": the values before the first left out tell the form.
struct CharacterArgs {
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

ZQScriptObject* MakeCharacter() {
  // The number of values decides the form: "120 80" is a position with z 0, while "5" is a z at
  // position (0, 0).
  const std::vector<int32_t> values = ReadScriptArgs<CharacterArgs>().values.IntegersUpToEmpty();
  RCharacter* character = nullptr;
  if (values.size() >= 2) {
    character = new RCharacter(values[0], values[1], values.size() >= 3 ? values[2] : 0);
  } else {
    character = new RCharacter(0, 0, values.empty() ? 0 : values[0]);
  }
  // A new character stays hidden until the script calls show, so its parts can be set up unseen.
  character->Hide();
  return character;
}

void CharZLayerCommand(const PartValuesArgs& offsets) {
  RCharacter::SetPartZOffsets(offsets.head, offsets.body, offsets.arm);
}

}  // namespace

// Registering and unregistering must use the same record, which is why it is kept at file level.
void RegisterCharacterClass() { RegisterScriptClass(&character_class, RCharacter::kClassName, MakeCharacter); }

void UnregisterCharacterClass() { UnregisterScriptClass(&character_class); }

void RegisterCharacterCommands() { RegisterScriptCommand("CharZLayer", CharZLayerCommand); }
