// The fidgets of RCharacter: groups of idle movements and remarks that fall
// due at random times while the character stands idle, visible and unpaused.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/pause.h"
#include "engine/script/numbers.h"
#include "engine/script/stage.h"
#include "engine/script/variable.h"
#include "game/objects/character.h"
#include "game/objects/character_detail.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "host/random.h"

namespace {

// The class-wide fidget switch, which follows the game's pause, and the characters it holds.
struct FidgetSwitch {
  void Pause() {
    if (!paused_at) paused_at = GetTicks();
  }

  // The tick at which the fidgets were paused, while they are.
  std::optional<uint32_t> paused_at;
  std::vector<RCharacter*> characters;
  // Made while the game is paused, the member pauses at once, before the
  // switch is made: its pause reaches the switch itself, not through Fidgets().
  ZQPauseMember pause{kPauseMotion, [this] { Pause(); }, [](uint32_t) { ResumeFidgets(); }};
};

FidgetSwitch& Fidgets() {
  static FidgetSwitch fidgets;
  return fidgets;
}

// Seconds of a group's pause, bounded so that the ticks neither divide by zero nor wrap.
constexpr int64_t kShortestPause = 1;
constexpr int64_t kLongestPause = 86400;
constexpr int64_t kTicksPerSecond = 60;
// Script part numbers below this make part fidgets; larger ones are animation ids.
constexpr int32_t kFirstAnimationId = 4;
// The z of fidget animations above the character's base z.
constexpr int32_t kFidgetZ = 2;

// The tick at which a group with these bounds falls due next.
uint32_t RandomFidgetTime(int32_t minimum, int32_t maximum) {
  const int64_t low = std::clamp<int64_t>(minimum, kShortestPause, kLongestPause);
  const int64_t high = std::clamp<int64_t>(maximum, kShortestPause, kLongestPause);
  int64_t ticks = low * kTicksPerSecond;
  if (high > low) ticks += host::Random() % ((high - low) * kTicksPerSecond);
  return GetTicks() + static_cast<uint32_t>(ticks);
}

bool IsDue(uint32_t next_time, uint32_t now) { return static_cast<int32_t>(now - next_time) >= 0; }

}  // namespace

void PauseFidgets() { Fidgets().Pause(); }

void ResumeFidgets() {
  const std::optional<uint32_t> paused_at = std::exchange(Fidgets().paused_at, std::nullopt);
  if (!paused_at) return;
  const uint32_t now = GetTicks();
  for (RCharacter* character : Fidgets().characters) {
    for (const std::unique_ptr<RCharacter::FidgetGroup>& group : character->groups_) {
      group->next_time += PausedSince(group->scheduled_at, *paused_at, now);
    }
  }
}

bool AreFidgetsPaused() { return Fidgets().paused_at.has_value(); }

void JoinFidgetPause(RCharacter* character) { Fidgets().characters.push_back(character); }
void LeaveFidgetPause(RCharacter* character) { std::erase(Fidgets().characters, character); }

void RCharacter::FidgetGroup::Schedule() {
  scheduled_at = GetTicks();
  next_time = RandomFidgetTime(minimum, maximum);
}

// ---- Script definitions ----

void RCharacter::AddFidgetGroup(int32_t id, int32_t minimum, int32_t maximum, bool together) {
  auto group = std::make_unique<FidgetGroup>();
  group->id = id;
  group->minimum = minimum == 0 ? kDefaultFidgetPause : minimum;
  group->maximum = maximum == 0 ? kDefaultFidgetPause : maximum;
  if (group->minimum > group->maximum) std::swap(group->minimum, group->maximum);
  group->together = together;
  group->Schedule();
  groups_.push_back(std::move(group));
}

RCharacter::FidgetGroup* RCharacter::FindGroup(int32_t id) {
  for (const std::unique_ptr<FidgetGroup>& group : groups_) {
    if (group->id == id) return group.get();
  }
  return nullptr;
}

void RCharacter::AddFidget(int32_t group_id, std::string_view second, std::string_view third, int32_t x, int32_t y) {
  FidgetGroup* group = FindGroup(group_id);
  if (!group) return;
  Fidget fidget;
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  const int variable = second.empty() ? -1 : table.MarkChanged(second);
  if (ZQScriptObject* object = variable >= 0 ? table.ObjectAt(variable, nullptr, false) : nullptr) {
    // Only a trinket can be hidden and stood in for.
    if (!dynamic_cast<ZQTrinket*>(object)) return;
    fidget.variable = variable;
    fidget.object = true;
    fidget.hide_parts = true;
    fidget.id = script_numbers::ReadInteger(third);
  } else if (const int32_t n = script_numbers::ReadInteger(second); n < kFirstAnimationId) {
    fidget.part = n == 1 ? kHead : n == 3 ? kArm : kBody;
    fidget.id = script_numbers::ReadInteger(third);
  } else {
    fidget.id = n;
    fidget.hide_parts = script_numbers::ReadInteger(third) != 1;
    fidget.x = x;
    fidget.y = y;
  }
  group->fidgets.push_back(fidget);
}

void RCharacter::AddFidgetSpeech(int32_t group_id, int32_t speech_id) {
  FidgetGroup* group = FindGroup(group_id);
  if (!group) return;
  Fidget fidget;
  fidget.id = speech_id;
  fidget.part = kHead;
  fidget.speech = true;
  group->fidgets.push_back(fidget);
}

void RCharacter::RemoveFidgetGroup(int32_t id) {
  Stop();
  if (IsGone()) return;
  auto found = std::find_if(groups_.begin(), groups_.end(),
                            [id](const std::unique_ptr<FidgetGroup>& group) { return group->id == id; });
  if (found == groups_.end()) return;
  if (current_group_ == found->get()) current_group_ = nullptr;
  DestroyFidgetAnimations(**found);
  groups_.erase(found);
}

void RCharacter::DestroyFidgetAnimations(FidgetGroup& group) {
  for (Fidget& fidget : group.fidgets) {
    DestroyObject(fidget.animation.Get());
    fidget.animation.Reset();
  }
}

std::vector<RCharacter::FidgetGroupInfo> RCharacter::FidgetGroupsWithId(int32_t id) const {
  std::vector<FidgetGroupInfo> found;
  for (const std::unique_ptr<FidgetGroup>& group : groups_) {
    if (group->id == id)
      found.push_back(FidgetGroupInfo{group->minimum, group->maximum, group->next_time, group->fidgets.size()});
  }
  return found;
}

void RCharacter::RescheduleFidgets() {
  for (const std::unique_ptr<FidgetGroup>& group : groups_) group->Schedule();
}

// ---- The scheduler ----

void RCharacter::RunFidgets() {
  // Paused with the game, the groups keep their turns: the pause's end moves them on.
  if (IsGone() || AreFidgetsPaused()) return;
  const uint32_t now = GetTicks();
  auto due = std::find_if(groups_.begin(), groups_.end(),
                          [now](const std::unique_ptr<FidgetGroup>& group) { return IsDue(group->next_time, now); });
  if (due == groups_.end()) return;
  FidgetGroup* group = due->get();
  // A group without fidgets is put off like any other, so that it does not hold back the groups after it.
  if (paused_ || !visible_ || state_ != kIdle || group->fidgets.empty()) {
    group->Schedule();
    return;
  }
  ZQDispatchScope dispatch;
  group->speech = false;
  // The turn's fidgets, by index: a handler reached while one starts may add
  // fidgets to the group, which moves them, or remove the group.
  size_t first = 0;
  size_t end = group->fidgets.size();
  if (group->together) {
    hide_parts_ = true;
  } else {
    first = end == 1 ? 0 : static_cast<size_t>(host::Random()) % end;
    end = first + 1;
    const Fidget& fidget = group->fidgets[first];
    // Only one character speaks at a time: the group stays due and is tried again.
    if (fidget.speech && Speaker()) return;
    hide_parts_ = fidget.hide_parts;
  }
  current_group_ = group;
  state_ = kFidgeting;
  if (hide_parts_) group_->HideAll();
  bool started = true;
  for (size_t i = first; i < end; ++i) {
    if (!IsTurnOf(group) || i >= group->fidgets.size()) break;
    if (group->fidgets[i].speech) {
      // In a group that plays together a speech waits for its turn like the others' animations do not.
      if (Speaker()) continue;
      started = SpeakFidget(*group, group->fidgets[i]);
    } else {
      started = StartFidget(*group, i);
    }
    if (IsGone()) return;
    if (!started) break;
  }
  // A turn that failed, or in which nothing plays, would otherwise keep the character fidgeting for ever.
  if (IsTurnOf(group) && (!started || !IsFidgetPlaying(*group))) EndFidget(group);
}

uint32_t RCharacter::MillisecondsUntilFidget(uint32_t now) const {
  if (IsGone() || AreFidgetsPaused()) return kIdleNotDue;
  // Group times are in ticks of 1/60 s (the millisecond clock times 0.06).
  const uint32_t ticks = static_cast<uint32_t>(now * 0.06);
  uint32_t until = kIdleNotDue;
  for (const std::unique_ptr<FidgetGroup>& group : groups_) {
    const auto left = static_cast<int32_t>(group->next_time - ticks);
    if (left <= 0) return kIdleDueNextFrame;
    until = std::min(until, static_cast<uint32_t>((int64_t{left} * 1000 + 59) / 60));
  }
  return until;
}

bool RCharacter::IsTurnOf(const FidgetGroup* group) const {
  return state_ == kFidgeting && current_group_ == group &&
         std::any_of(groups_.begin(), groups_.end(),
                     [group](const std::unique_ptr<FidgetGroup>& held) { return held.get() == group; });
}

bool RCharacter::IsFidgetPlaying(const FidgetGroup& group) const {
  if (group.speech && current_element_) return true;
  return std::any_of(group.fidgets.begin(), group.fidgets.end(),
                     [](const Fidget& fidget) { return static_cast<bool>(fidget.animation); });
}

ZQTrinket* RCharacter::FidgetObject(const Fidget& fidget) const {
  bool marked = false;
  ZQScriptObject* object = ZQScriptVariableTable::Get().ObjectAt(fidget.variable, &marked, false);
  return marked ? dynamic_cast<ZQTrinket*>(object) : nullptr;
}

bool RCharacter::StartFidget(FidgetGroup& group, size_t index) {
  Fidget& fidget = group.fidgets[index];
  int32_t z = ZQSaturatedSum(base_z_, kFidgetZ);
  int32_t movable = movable_;
  if (fidget.object) {
    ZQTrinket* object = FidgetObject(fidget);
    if (!object) {
      // The variable let its object go: from now on the fidget plays nothing.
      fidget.id = 0;
      fidget.object = false;
      return false;
    }
    object->SetVisible(0);
    z = object->Z();
    movable = object->IsMovable();
  } else {
    if (fidget.id == 0) return true;
    if (RAnimation* part = PartAt(fidget.part)) part->SetVisible(0);
  }
  if (fidget.id == 0) return true;
  // Making and dressing the animation runs hover tracking, whose handlers may
  // drop the character or the animation, end the turn, remove the group or add
  // fidgets to it, which moves them: `fidget` is not read after this point,
  // and the animation goes to the fidget only when all is still there.
  FidgetGroup* const held = &group;
  const int32_t x = fidget.x;
  const int32_t y = fidget.y;
  RAnimation* made = MakeAnimation(fidget.id);
  if (!made) return false;
  const ZQWeak<RAnimation> animation(made);
  const auto still_starting = [&] {
    if (!IsGone() && animation && IsTurnOf(held) && index < held->fidgets.size()) return true;
    DestroyObject(animation.Get());
    return false;
  };
  if (!still_starting()) return false;
  PlaceAnimation(*made, x, y);
  DressAnimation(*made, z, movable);
  if (!still_starting()) return false;
  held->fidgets[index].animation.Reset(made);
  const ZQOwnerCall<RCharacter> paused = Bind(&RCharacter::OnFidgetPaused);
  made->SetPausedCallback(&paused, false);
  made->Resume();
  return true;
}

bool RCharacter::SpeakFidget(FidgetGroup& group, const Fidget& fidget) {
  SetSpeaker(this);
  done_.Clear();
  group.speech = true;
  AddSpeechElement(fidget.id, false, 0);
  PlayFrom(0);
  return true;
}

void RCharacter::OnFidgetPaused(intptr_t) {
  ZQDispatchScope dispatch;
  EndFidget(current_group_);
}

void RCharacter::EndFidget(FidgetGroup* group) {
  if (state_ != kFidgeting || !group) return;
  // The animation whose paused callback ends the turn is still on the stack: its deletion waits.
  ZQDispatchScope dispatch;
  // A turn's end ends its speech (a recording of a group that plays together
  // may outlast its animations); ending the speech ends the turn in turn.
  if (group->speech && !speech_.empty()) {
    EndSpeech();
    return;
  }
  // The turn is over before anything runs handlers.
  current_group_ = nullptr;
  state_ = kIdle;
  group->Schedule();
  const auto holds_group = [this, group] {
    return !IsGone() && std::any_of(groups_.begin(), groups_.end(),
                                    [group](const std::unique_ptr<FidgetGroup>& held) { return held.get() == group; });
  };
  // A hidden character's parts stay hidden.
  if (hide_parts_ && visible_) group_->ShowAll();
  // By index, the group looked up again after each step: destroying a hovered
  // animation and showing parts run handlers, which may change the group's
  // fidgets or remove the group.
  for (size_t i = 0; holds_group() && i < group->fidgets.size(); ++i) {
    DestroyObject(std::exchange(group->fidgets[i].animation, {}).Get());
    if (!holds_group() || i >= group->fidgets.size()) return;
    Fidget& fidget = group->fidgets[i];
    if (fidget.object) {
      if (ZQTrinket* object = FidgetObject(fidget)) {
        object->SetVisible(1);
      } else {
        fidget.id = 0;
        fidget.object = false;
      }
    } else if (!fidget.speech && fidget.id != 0) {
      if (RAnimation* part = PartAt(fidget.part)) part->SetVisible(visible_);
    }
  }
}

void RCharacter::PauseFidgetAnimations(bool pause) {
  if (!current_group_) return;
  for (Fidget& fidget : current_group_->fidgets) {
    RAnimation* animation = fidget.animation.Get();
    if (!animation) continue;
    if (pause) {
      animation->Stop();
    } else {
      animation->Resume();
    }
  }
}
