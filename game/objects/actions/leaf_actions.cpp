// The leaf actions that change something at once, the pause and resume
// actions, and the factories of all eighteen types with their registration.
#include "game/objects/actions/leaf_actions.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/script_args.h"
#include "engine/script/trinket.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"

// ---- The actions that change something ----

void ChangeAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  const uint64_t run = ++run_;
  ChangeOnce();
  // The change may have halted, restarted or destroyed the action.
  if (IsGone() || !IsRunning() || run != run_) return;
  Finish();
}

void ChangeAction::Halt() {
  ZQDispatchScope dispatch;
  Action::Halt();
  ++run_;
  ChangeOnce();
}

void ChangeAction::ChangeOnce() {
  if (changing_) return;
  changing_ = true;
  Change();
  changing_ = false;
}

void ChangeAction::OnDestroy() {
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

VerbAction::VerbAction(ZQScriptObject* target, std::string method, std::vector<std::string> arguments,
                       int32_t interruptible)
    : ChangeAction(interruptible), target_(target), method_(std::move(method)), arguments_(std::move(arguments)) {}

void VerbAction::Change() {
  ZQScriptObject* target = target_.Get();
  if (!target) return;
  ClearScriptArgs();
  for (const std::string& argument : arguments_) PushScriptArg(argument);
  target->CallScriptMethod(method_);
}

std::string VerbAction::Describe() const {
  std::string text = "VerbAction " + NameOf(target_.Get()) + " " + method_;
  for (const std::string& argument : arguments_) text += " " + argument;
  return text + " i" + std::to_string(InterruptibleSetting());
}

PropertyAction::PropertyAction(ZQScriptObject* target, std::string property, std::string value, int32_t interruptible)
    : ChangeAction(interruptible), target_(target), property_(std::move(property)), value_(std::move(value)) {}

void PropertyAction::Change() {
  ZQScriptObject* target = target_.Get();
  if (!target) return;
  // A setter reads the values before the last one from the argument list: there are none.
  ClearScriptArgs();
  target->SetScriptProperty(property_, value_.c_str());
}

std::string PropertyAction::Describe() const {
  return "PropertyAction " + NameOf(target_.Get()) + " " + property_ + "=" + value_ + " i" +
         std::to_string(InterruptibleSetting());
}

CharacterVisibilityAction::CharacterVisibilityAction(RCharacter* character, bool show, int32_t interruptible)
    : ChangeAction(interruptible), character_(character), show_(show) {}

void CharacterVisibilityAction::Change() {
  RCharacter* character = character_.Get();
  if (!character) return;
  if (show_) {
    character->Show();
  } else {
    character->Hide();
  }
}

std::string CharacterVisibilityAction::Describe() const {
  return std::string(show_ ? "ShowCharacterAction " : "HideCharacterAction ") + NameOf(character_.Get()) + " i" +
         std::to_string(InterruptibleSetting());
}

// ---- Pause and resume ----

QueueControlAction::QueueControlAction(Action* target, bool resume, int32_t interruptible)
    : Action(interruptible), target_(target), resume_(resume) {}

void QueueControlAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  if (Action* target = target_.Get()) {
    if (resume_) {
      target->Resume();
    } else {
      target->Pause();
    }
    if (IsGone() || !IsRunning()) return;
  }
  Finish();
}

std::string QueueControlAction::Describe() const {
  return std::string(resume_ ? "ResumeQueueAction " : "PauseQueueAction ") + NameOf(target_.Get()) + " i" +
         std::to_string(InterruptibleSetting());
}

// ---- Factories ----
// Each reads its type's arguments as an argument struct. Where a type has
// several forms, the last argument given (not empty) decides the form, and
// the arguments before it read as numbers even when empty (0).

namespace {

// How many of the arguments count: up to the last one given.
template <class... Values>
int GivenUpTo(const Values&... values) {
  int given = 0, position = 0;
  ((++position, given = values.has_value() ? position : given), ...);
  return given;
}

template <class Kind>
Kind* ObjectOf(ZQScriptObject* object) {
  return dynamic_cast<Kind*>(object);
}

int16_t ResourceId(int32_t value) { return static_cast<int16_t>(value); }

// Placed (id, x, y, z, loops) or in place (id, z, loops), each with an
// optional interruptible flag; how many arguments came decides which.
struct AnimArgs {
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

Action* MakeAnimAction(int32_t default_interruptible) {
  const AnimArgs a = ReadScriptArgs<AnimArgs>();
  const int given = GivenUpTo(a.id, a.second, a.third, a.fourth, a.fifth, a.sixth);
  if (given < 3) return nullptr;
  const int16_t id = ResourceId(a.id.value_or(0));
  if (given >= 5) {
    return new AnimAction(id, a.second.value_or(0), a.third.value_or(0), a.fourth.value_or(0), a.fifth.value_or(0),
                          a.sixth.value_or(default_interruptible));
  }
  return new AnimAction(id, kEmbeddedPosition, kEmbeddedPosition, a.second.value_or(0), a.third.value_or(0),
                        a.fourth.value_or(default_interruptible));
}

// "PlayAnimAction object [isInterruptible [sequenceNumber]]".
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

Action* MakePlayAnimAction(int32_t default_interruptible) {
  const PlayAnimArgs a = ReadScriptArgs<PlayAnimArgs>();
  auto* animation = ObjectOf<RAnimation>(a.object);
  if (!animation) return nullptr;
  const int given = GivenUpTo(a.interruptible, a.sequence);
  const int32_t interruptible = given >= 1 ? a.interruptible.value_or(0) : default_interruptible;
  const int32_t sequence = given >= 2 ? std::max(a.sequence.value_or(0), 1) : 1;
  const int32_t index = sequence > animation->SequenceCount() ? 0 : sequence - 1;
  return new PlayAnimAction(animation, index, interruptible);
}

// "1" or nothing reads 1, anything else 0.
int32_t FlagOfOne(const std::optional<std::string>& text) { return !text || *text == "1" ? 1 : 0; }

// "CharacterAnimAction object animationId [count [hideParts [isInterruptible [cueSoundId [cueFrame]]]]]".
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

Action* MakeCharacterAnimAction(int32_t /*default_interruptible*/) {
  const CharacterAnimArgs a = ReadScriptArgs<CharacterAnimArgs>();
  auto* character = ObjectOf<RCharacter>(a.object);
  if (!character || !a.animation_id) return nullptr;
  return new CharacterAnimAction(character, ResourceId(*a.animation_id), a.count == 0 ? 1 : a.count,
                                 FlagOfOne(a.hide_parts), a.cue_sound_id, a.cue_frame, FlagOfOne(a.interruptible));
}

// "CharacterSpeechAction object speechId [streamFlag [fourth]]" and
// "CharacterSayNumberAction object text [streamFlag [fourth]]": any fourth
// argument makes the action not interruptible.
struct CharacterSpeechArgs {
  ZQScriptObject* object = nullptr;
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

Action* MakeCharacterSpeechAction(int32_t /*default_interruptible*/) {
  const CharacterSpeechArgs a = ReadScriptArgs<CharacterSpeechArgs>();
  auto* character = ObjectOf<RCharacter>(a.object);
  if (!character || !a.what) return nullptr;
  return new CharacterSpeechAction(character, script_args::ReadInteger(*a.what), a.stream_flag, a.fourth ? 0 : 1);
}

Action* MakeCharacterSayNumberAction(int32_t /*default_interruptible*/) {
  const CharacterSpeechArgs a = ReadScriptArgs<CharacterSpeechArgs>();
  auto* character = ObjectOf<RCharacter>(a.object);
  if (!character || !a.what) return nullptr;
  return new CharacterSayNumberAction(character, *a.what, a.stream_flag, a.fourth ? 0 : 1);
}

// "DelayAction milliseconds [isInterruptible]".
struct DelayArgs {
  std::optional<int32_t> milliseconds, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("milliseconds", milliseconds);
    visit("isInterruptible", interruptible);
  }
};

Action* MakeDelayAction(int32_t default_interruptible) {
  const DelayArgs a = ReadScriptArgs<DelayArgs>();
  if (!a.milliseconds) return nullptr;
  return new DelayAction(*a.milliseconds, a.interruptible.value_or(default_interruptible));
}

// "RandomDelayAction minimum maximum [isInterruptible]".
struct RandomDelayArgs {
  std::optional<int32_t> minimum, maximum, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("minimum", minimum);
    visit("maximum", maximum);
    visit("isInterruptible", interruptible);
  }
};

Action* MakeRandomDelayAction(int32_t default_interruptible) {
  const RandomDelayArgs a = ReadScriptArgs<RandomDelayArgs>();
  if (!a.maximum) return nullptr;
  return new RandomDelayAction(a.minimum.value_or(0), *a.maximum, a.interruptible.value_or(default_interruptible));
}

MoveAction::Axis AxisOf(const std::optional<int32_t>& start, const std::optional<int32_t>& step,
                        const std::optional<int32_t>& acceleration, const std::optional<int32_t>& end) {
  return MoveAction::Axis{start.value_or(0), step.value_or(0), acceleration.value_or(0), end.value_or(0), 0};
}

// "MoveXAction clockObject movedObject start step acceleration end [isInterruptible]", and MoveYAction.
struct MoveArgs {
  ZQScriptObject* clock = nullptr;
  ZQScriptObject* moved = nullptr;
  std::optional<int32_t> start, step, acceleration, end, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("clockObject", clock);
    visit("movedObject", moved);
    visit("start", start);
    visit("step", step);
    visit("acceleration", acceleration);
    visit("end", end);
    visit("isInterruptible", interruptible);
  }
};

// The clock, the moved object, then start, step, acceleration and end for
// x and again for y, and an optional interruptible flag.
struct MoveXYArgs {
  ZQScriptObject* clock = nullptr;
  ZQScriptObject* moved = nullptr;
  std::optional<int32_t> start_x, step_x, acceleration_x, end_x;
  std::optional<int32_t> start_y, step_y, acceleration_y, end_y, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("clockObject", clock);
    visit("movedObject", moved);
    visit("startX", start_x);
    visit("stepX", step_x);
    visit("accelerationX", acceleration_x);
    visit("endX", end_x);
    visit("startY", start_y);
    visit("stepY", step_y);
    visit("accelerationY", acceleration_y);
    visit("endY", end_y);
    visit("isInterruptible", interruptible);
  }
};

template <bool kAlongX>
Action* MakeMoveAction(int32_t default_interruptible) {
  const MoveArgs a = ReadScriptArgs<MoveArgs>();
  auto* clock = ObjectOf<RAnimation>(a.clock);
  auto* moved = ObjectOf<ZQTrinket>(a.moved);
  if (!clock || !moved || !a.end) return nullptr;
  const std::optional<MoveAction::Axis> axis = AxisOf(a.start, a.step, a.acceleration, a.end);
  return new MoveAction(kAlongX ? "MoveXAction" : "MoveYAction", clock, moved, kAlongX ? axis : std::nullopt,
                        kAlongX ? std::nullopt : axis, a.interruptible.value_or(default_interruptible));
}

Action* MakeMoveXYAction(int32_t default_interruptible) {
  const MoveXYArgs a = ReadScriptArgs<MoveXYArgs>();
  auto* clock = ObjectOf<RAnimation>(a.clock);
  auto* moved = ObjectOf<ZQTrinket>(a.moved);
  if (!clock || !moved || !a.end_y) return nullptr;
  return new MoveAction("MoveXYAction", clock, moved, AxisOf(a.start_x, a.step_x, a.acceleration_x, a.end_x),
                        AxisOf(a.start_y, a.step_y, a.acceleration_y, a.end_y),
                        a.interruptible.value_or(default_interruptible));
}

// "MovieAction fileName [extra [paletteFlag [openFlag [isInterruptible]]]]".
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

Action* MakeMovieAction(int32_t default_interruptible) {
  const MovieArgs a = ReadScriptArgs<MovieArgs>();
  if (!a.file_name) return nullptr;
  const int given = GivenUpTo(a.file_name, a.extra, a.palette_flag, a.open_flag, a.interruptible);
  return new MovieAction(*a.file_name, given >= 2 ? a.extra.value_or(0) : -1,
                         given >= 3 ? a.palette_flag.value_or(0) : 1, a.open_flag.value_or(0),
                         a.interruptible.value_or(default_interruptible));
}

// "SoundAction resourceId [chunked [isInterruptible]]".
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

Action* MakeSoundAction(int32_t default_interruptible) {
  const SoundArgs a = ReadScriptArgs<SoundArgs>();
  if (!a.id) return nullptr;
  return new SoundAction(ResourceId(*a.id), a.chunked, a.interruptible.value_or(default_interruptible));
}

// "VerbAction object isInterruptible methodName [argument ...]": the
// arguments up to the first empty one are kept.
struct VerbArgs {
  ZQScriptObject* object = nullptr;
  int32_t interruptible = 0;
  std::string method;
  ScriptArgsRest arguments;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("isInterruptible", interruptible);
    visit("methodName", method);
    visit("arguments", arguments);
  }
};

Action* MakeVerbAction(int32_t /*default_interruptible*/) {
  VerbArgs a = ReadScriptArgs<VerbArgs>();
  if (!a.object || a.method.empty()) return nullptr;
  std::vector<std::string>& arguments = a.arguments.texts;
  arguments.erase(std::find(arguments.begin(), arguments.end(), std::string()), arguments.end());
  return new VerbAction(a.object, std::move(a.method), std::move(arguments), a.interruptible);
}

// "PropertyAction object propertyName value [isInterruptible]".
struct PropertyArgs {
  ZQScriptObject* object = nullptr;
  std::string property;
  std::optional<std::string> value;
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("propertyName", property);
    visit("value", value);
    visit("isInterruptible", interruptible);
  }
};

Action* MakePropertyAction(int32_t default_interruptible) {
  const PropertyArgs a = ReadScriptArgs<PropertyArgs>();
  if (!a.object || (!a.value && !a.interruptible)) return nullptr;
  return new PropertyAction(a.object, a.property, a.value.value_or(""),
                            a.interruptible.value_or(default_interruptible));
}

// "HideCharacterAction object [isInterruptible]", and the show, pause and resume actions.
struct ObjectArgs {
  ZQScriptObject* object = nullptr;
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("isInterruptible", interruptible);
  }
};

template <bool kShow>
Action* MakeVisibilityAction(int32_t default_interruptible) {
  const ObjectArgs a = ReadScriptArgs<ObjectArgs>();
  auto* character = ObjectOf<RCharacter>(a.object);
  if (!character) return nullptr;
  return new CharacterVisibilityAction(character, kShow, a.interruptible.value_or(default_interruptible));
}

template <bool kResume>
Action* MakeQueueControlAction(int32_t default_interruptible) {
  const ObjectArgs a = ReadScriptArgs<ObjectArgs>();
  auto* target = ObjectOf<Action>(a.object);
  if (!target) return nullptr;
  return new QueueControlAction(target, kResume, a.interruptible.value_or(default_interruptible));
}

}  // namespace

void RegisterActionTypes() {
  ActionRegistry::Release();
  const std::pair<const char*, ActionRegistry::Factory> types[] = {
      {"AnimAction", MakeAnimAction},
      {"PlayAnimAction", MakePlayAnimAction},
      {"CharacterAnimAction", MakeCharacterAnimAction},
      {"CharacterSpeechAction", MakeCharacterSpeechAction},
      {"CharacterSayNumberAction", MakeCharacterSayNumberAction},
      {"DelayAction", MakeDelayAction},
      {"RandomDelayAction", MakeRandomDelayAction},
      {"MoveXAction", MakeMoveAction<true>},
      {"MoveYAction", MakeMoveAction<false>},
      {"MoveXYAction", MakeMoveXYAction},
      {"MovieAction", MakeMovieAction},
      {"SoundAction", MakeSoundAction},
      {"VerbAction", MakeVerbAction},
      {"PropertyAction", MakePropertyAction},
      {"HideCharacterAction", MakeVisibilityAction<false>},
      {"ShowCharacterAction", MakeVisibilityAction<true>},
      {"PauseQueueAction", MakeQueueControlAction<false>},
      {"ResumeQueueAction", MakeQueueControlAction<true>},
  };
  for (const auto& [name, factory] : types) ActionRegistry::Register(name, factory);
}
