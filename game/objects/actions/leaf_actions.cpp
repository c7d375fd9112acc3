// The leaf actions that change something at once, the pause and resume
// actions, and the registration of all eighteen types.
#include "game/objects/actions/leaf_actions.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/script/command.h"
#include "engine/script/script_args.h"
#include "game/objects/actions/action_args.h"
#include "game/objects/character.h"

// ---- The actions that change something ----

void ChangeAction::Start() {
  // Action::Start may itself lead to the end of the action, so IsGone is asked before the run is
  // counted or the change is made.
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  // Keeps this call's run number in a local. If the change starts the action again, the inner
  // Start takes, say, 5 while this call still holds 4, and this call then leaves the finishing to
  // the newer run.
  const uint64_t run = ++run_;
  ChangeOnce();
  // The change may have halted, restarted or destroyed the action.
  if (IsGone() || !IsRunning() || run != run_) return;
  Finish();
}

// Raising run_ makes a Start that is still inside its change return without Finish, so a halted
// run is not reported as finished. The change is made after Action::Halt, when the action no
// longer counts as running.
void ChangeAction::Halt() {
  ZQDispatchScope dispatch;
  Action::Halt();
  ++run_;
  ChangeOnce();
}

// A nested call returns before Change. When a verb action's method halts that same action, Halt
// comes back here with changing_ set and the method is called once, not twice; a nested Start
// likewise skips the change and goes on to its Finish.
void ChangeAction::ChangeOnce() {
  if (changing_) return;
  changing_ = true;
  Change();
  changing_ = false;
}

// The IsRunning test keeps an action that has finished or never started from making its change
// merely because it is destroyed.
void ChangeAction::OnDestroy() {
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

VerbAction::VerbAction(ZQScriptObject* target, std::string method, std::vector<std::string> arguments,
                       int32_t interruptible)
    : ChangeAction(interruptible), target_(target), method_(std::move(method)), arguments_(std::move(arguments)) {}

// A target destroyed meanwhile means no call is made; Start still finishes, so the queue goes on.
void VerbAction::Change() {
  ZQScriptObject* target = target_.Get();
  if (!target) return;
  // The script argument list is shared between calls, so it is emptied first; values left from an
  // earlier call would otherwise stand before the stored ones. The arguments are then pushed in
  // the order the script gave them.
  ClearScriptArgs();
  for (const std::string& argument : arguments_) PushScriptArg(argument);
  target->CallScriptMethod(method_);
}

std::string VerbAction::Describe() const {
  std::string text = "VerbAction " + NameOf(target_.Get()) + " " + method_;
  for (const std::string& argument : arguments_) text += " " + argument;
  return text + " i" + std::to_string(InterruptibleSetting());
}

namespace {

// Visit names the fields in the order the script writes its arguments. ScriptArgsRest comes last
// because it takes whatever follows the method name.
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

}  // namespace

// The default goes unused: isInterruptible stands before the method name, so a call that names a
// method has a place for it. Left empty, it keeps the field's 0.
Action* VerbAction::Make(int32_t /*default_interruptible*/) {
  VerbArgs a = ReadScriptArgs<VerbArgs>();
  if (!a.object || a.method.empty()) return nullptr;
  std::vector<std::string>& arguments = a.arguments.texts;
  // Cuts the list at the first empty text: "a", "", "b" keeps only "a". With no empty text, find
  // gives end() and nothing is erased.
  arguments.erase(std::find(arguments.begin(), arguments.end(), std::string()), arguments.end());
  return new VerbAction(a.object, std::move(a.method), std::move(arguments), a.interruptible);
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

namespace {

// The value and the interruptible setting are optional so that the factory can tell an argument
// left out from one given as empty or 0.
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

}  // namespace

Action* PropertyAction::Make(int32_t default_interruptible) {
  const PropertyArgs a = ReadScriptArgs<PropertyArgs>();
  // An object and a property name alone make no action. With isInterruptible given but the value
  // left out, the action is made and sets an empty text.
  if (!a.object || (!a.value && !a.interruptible)) return nullptr;
  return new PropertyAction(a.object, a.property, a.value.value_or(""),
                            a.interruptible.value_or(default_interruptible));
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

namespace {

// The arguments of the hide, show, pause and resume actions.
struct ObjectArgs {
  ZQScriptObject* object = nullptr;
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("isInterruptible", interruptible);
  }
};

// Serves both factories, which differ only in `show`. Returns null when ObjectOf yields no
// character, so no action is made without one.
Action* MakeVisibilityAction(bool show, int32_t default_interruptible) {
  const ObjectArgs a = ReadScriptArgs<ObjectArgs>();
  auto* character = action_args::ObjectOf<RCharacter>(a.object);
  if (!character) return nullptr;
  return new CharacterVisibilityAction(character, show, a.interruptible.value_or(default_interruptible));
}

}  // namespace

Action* CharacterVisibilityAction::MakeHide(int32_t default_interruptible) {
  return MakeVisibilityAction(false, default_interruptible);
}

Action* CharacterVisibilityAction::MakeShow(int32_t default_interruptible) {
  return MakeVisibilityAction(true, default_interruptible);
}

// ---- Pause and resume ----

QueueControlAction::QueueControlAction(Action* target, bool resume, int32_t interruptible)
    : Action(interruptible), target_(target), resume_(resume) {}

// There is no Halt override beside this, so halting the action neither pauses nor resumes the
// target; only a Start does. A target that is gone leads straight to Finish.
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
    // The target may be a queue that this action belongs to, so pausing or resuming it can halt or
    // destroy this action. Finish is then skipped, as this run is already over.
    if (IsGone() || !IsRunning()) return;
  }
  Finish();
}

std::string QueueControlAction::Describe() const {
  return std::string(resume_ ? "ResumeQueueAction " : "PauseQueueAction ") + NameOf(target_.Get()) + " i" +
         std::to_string(InterruptibleSetting());
}

namespace {

Action* MakeQueueControlAction(bool resume, int32_t default_interruptible) {
  const ObjectArgs a = ReadScriptArgs<ObjectArgs>();
  auto* target = action_args::ObjectOf<Action>(a.object);
  if (!target) return nullptr;
  return new QueueControlAction(target, resume, a.interruptible.value_or(default_interruptible));
}

}  // namespace

Action* QueueControlAction::MakePause(int32_t default_interruptible) {
  return MakeQueueControlAction(false, default_interruptible);
}

Action* QueueControlAction::MakeResume(int32_t default_interruptible) {
  return MakeQueueControlAction(true, default_interruptible);
}

void RegisterActionTypes() {
  // Emptying the registry first lets this function run more than once without registering a name
  // twice.
  ActionRegistry::Release();
  // The names are what scripts write to get each type. One class can stand behind several names:
  // the three move types share MoveAction and differ by factory, as do hide and show, and pause
  // and resume.
  const std::pair<const char*, ActionRegistry::Factory> types[] = {
      {"AnimAction", AnimAction::Make},
      {"PlayAnimAction", PlayAnimAction::Make},
      {"CharacterAnimAction", CharacterAnimAction::Make},
      {"CharacterSpeechAction", CharacterSpeechAction::Make},
      {"CharacterSayNumberAction", CharacterSayNumberAction::Make},
      {"DelayAction", DelayAction::Make},
      {"RandomDelayAction", RandomDelayAction::Make},
      {"MoveXAction", MoveAction::MakeX},
      {"MoveYAction", MoveAction::MakeY},
      {"MoveXYAction", MoveAction::MakeXY},
      {"MovieAction", MovieAction::Make},
      {"SoundAction", SoundAction::Make},
      {"VerbAction", VerbAction::Make},
      {"PropertyAction", PropertyAction::Make},
      {"HideCharacterAction", CharacterVisibilityAction::MakeHide},
      {"ShowCharacterAction", CharacterVisibilityAction::MakeShow},
      {"PauseQueueAction", QueueControlAction::MakePause},
      {"ResumeQueueAction", QueueControlAction::MakeResume},
  };
  for (const auto& [name, factory] : types) ActionRegistry::Register(name, factory);
}
