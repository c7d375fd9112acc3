/*
 * Runs script actions as a tree, in which an ActionList holds other actions that it may or may not
 * own. Finish clears the running state, tells the parent list and then fires "finished" for the
 * scripts. An end that has to wait goes through NextLoopPassCall, whose idle task calls back in a
 * later pass of the application loop. Such callouts can destroy or restart the action at hand, so
 * state is settled before them and tested again after them. The registry makes actions by type
 * name.
 */
#include "game/objects/actions/action.h"

#include <algorithm>
#include <utility>

#include "engine/platform/application.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/variable.h"

namespace {

struct ActionType {
  std::string name;
  ActionRegistry::Factory factory;
};

// Built on first use, so that a Register call made during static initialisation finds the list
// already there.
std::vector<ActionType>& ActionTypes() {
  static std::vector<ActionType> types;
  return types;
}

struct AddArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

}  // namespace

// ---- NextLoopPassCall ----

NextLoopPassCall::NextLoopPassCall() = default;
NextLoopPassCall::~NextLoopPassCall() = default;

// Holds one call at a time: asking again replaces the waiting call and counts from the current
// pass. Without an application nothing changes.
void NextLoopPassCall::Ask(const ZQFunctor& call) {
  ZQApplication* application = GetApplication();
  if (!application) return;
  call_.Set(&call);
  // The task is this object's own and leaves the idle list with it.
  if (!task_) {
    const ZQMemberBinder<NextLoopPassCall> run(this, &NextLoopPassCall::Run);
    task_ = MakeOwned<ZQIdleTask>(&run);
  }
  // Run compares against this: a call asked for in pass 7 is held back in pass 7 and made when the
  // task next comes up in another pass.
  asked_in_pass_ = application->PassCount();
  application->AddIdleTask(task_.get());
}

void NextLoopPassCall::Cancel() {
  call_.Set(nullptr);
  if (ZQApplication* application = GetApplication(); application && task_) application->RemoveIdleTask(task_.get());
}

void NextLoopPassCall::Run() {
  ZQApplication* application = GetApplication();
  // Added behind the walk, the task also comes up in the pass that asked for it.
  if (application && application->PassCount() == asked_in_pass_) return;
  ZQDispatchScope dispatch;
  // The call moves to a local and the task leaves the idle list before the call is made, so a new
  // Ask from inside the call is not cancelled here.
  ZQHeldFunctor call = std::exchange(call_, ZQHeldFunctor());
  Cancel();
  // The call may destroy the action that holds this object: nothing here is touched after it.
  call.Invoke();
}

// ---- Action ----

Action::Action(int32_t interruptible) : interruptible_(interruptible) {}

void Action::RegisterMembers() {
  ZQScriptMembers<Action> members(*this);
  members.ReadOnlyProperty("isInterruptible", [](Action& action) { return action.IsInterruptible(); })
      .Method("halt", [](Action& action) { action.Halt(); })
      .Method("pause", [](Action& action) { action.Pause(); })
      .Method("resume", [](Action& action) { action.Resume(); })
      .Method("start", [](Action& action) { action.Start(); })
      .Event("finished");
}

void Action::Halt() {
  running_ = false;
  waited_end_.Cancel();
}

void Action::Start() {
  ZQDispatchScope dispatch;
  if (running_) {
    // The old run ends through Halt rather than Finish, since it was cut short and did not
    // complete.
    Halt();
    running_ = false;
  }
  // A waiting end belongs to the earlier run and would otherwise finish the new one.
  waited_end_.Cancel();
  running_ = true;
}

void Action::Finish() {
  ZQDispatchScope dispatch;
  // Cleared before the callouts, so that a parent or handler that starts the action again keeps
  // its new run.
  running_ = false;
  waited_end_.Cancel();
  if (ActionList* parent = parent_.Get()) parent->OnChildFinished(*this);
  // A handler that destroyed the action took its "finished" with it.
  if (!IsGone()) FireScriptEvent("finished");
}

std::string Action::Describe() const {
  return std::string(ClassName() ? ClassName() : "Action") + " i" + std::to_string(interruptible_);
}

void Action::OnDestroy() {
  // A waiting end would otherwise call into the destroyed action.
  waited_end_.Cancel();
  if (ActionList* parent = parent_.Get()) parent->RemoveChild(this);
  // RemoveChild resets the link only for an action it still lists; this covers the other case.
  parent_.Reset();
}

// Gives a call that, when invoked, puts the action's end off to a later loop pass instead of
// ending it inside the caller's work.
ZQOwnerCall<Action> Action::GoneWatcher() { return ZQOwnerCall<Action>(this, &Action::EndAtNextLoopPass); }

void Action::EndAtNextLoopPass() {
  // An action that is not running has nothing to end. Several requests before that pass still give
  // one end, as each Ask replaces the last.
  if (running_) waited_end_.Ask(ZQOwnerCall<Action>(this, &Action::EndWaitedRun));
}

void Action::EndWaitedRun() {
  if (!running_) return;
  ZQDispatchScope dispatch;
  Halt();
  // A Halt whose callouts started the action again leaves the new run alone.
  if (!IsGone() && !running_) Finish();
}

std::string Action::NameOf(const ZQScriptObject* object) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  // A null object, a table not yet initialised and an object without a variable all give "-".
  const std::string* name = object && table.IsInitialized() ? table.FindObjectVariable(object) : nullptr;
  return name ? *name : "-";
}

// ---- ActionList ----

ActionList::ActionList(int32_t interruptible) : Action(interruptible) {}

void ActionList::RegisterMembers() {
  Action::RegisterMembers();
  ZQScriptMembers<ActionList> members(*this);
  members.ReadOnlyProperty("actionCount", [](ActionList& list) { return static_cast<int32_t>(list.ChildCount()); })
      .ReadOnlyProperty("isActive", [](ActionList& list) { return list.IsActive() ? 1 : 0; })
      .Method("add", [](ActionList& list, const AddArgs& args) { list.AddByName(args.name); });
}

// The answer comes from the children alone: one that cannot be interrupted makes it 0, and an
// empty list gives 1. The list's own interruptible_ has no say.
int32_t ActionList::IsInterruptible() const {
  const std::vector<Action*> children = Children();
  return std::all_of(children.begin(), children.end(), [](const Action* child) { return child->IsInterruptible(); });
}

bool ActionList::AddChild(Action* child, bool owned) {
  if (!child || child->IsGone() || Encloses(child)) return false;
  if (child->Parent() == this) {
    // A move to the end keeps the child's part in the run.
    auto held = children_.begin() + IndexOf(child);
    held->owned = owned;
    // Adding A again to A, B, C gives B, C, A. The whole membership moves, so its awaited flag
    // goes along.
    std::rotate(held, held + 1, children_.end());
    return true;
  }
  if (ActionList* holder = child->Parent()) {
    ZQDispatchScope dispatch;
    // The old list may go on at once, and what that sets off may take either list or the child.
    holder->RemoveChild(child);
    // The opening conditions are tested again, and the child must now have no parent at all,
    // because a callout may have placed it elsewhere.
    if (IsGone() || child->IsGone() || child->Parent() || Encloses(child)) return false;
  }
  children_.push_back(Membership{ZQWeak<Action>(child), child, owned});
  child->parent_.Reset(this);
  // Called once both links are set, so that it finds the child fully joined.
  OnChildAdded(*child);
  return true;
}

// The walk starts at this list, so a list also encloses itself. When A holds B, adding A to B is
// refused because the walk from B reaches A.
bool ActionList::Encloses(const Action* child) const {
  // A list inside the child would run, halt and ask itself without end.
  for (const ActionList* list = this; list; list = list->Parent()) {
    if (list == child) return true;
  }
  return false;
}

// Only unlinks: even an owned child is not destroyed, and its ownership passes to whoever removes
// it. A child not listed here is ignored.
void ActionList::RemoveChild(Action* child) {
  const int index = IndexOf(child);
  if (index < 0) return;
  children_.erase(children_.begin() + index);
  if (child->parent_.Get() == this) child->parent_.Reset();
}

void ActionList::DetachAll() {
  ZQDispatchScope dispatch;
  // Taken out first, so that whatever destroying a child sets off finds the list empty.
  const std::vector<Membership> children = std::exchange(children_, {});
  for (const Membership& membership : children) {
    Action* child = membership.child.Get();
    // Destroying an earlier child may have taken this one with it.
    if (!child) continue;
    // The link is cut before the child is destroyed, so its OnDestroy does not come back to this
    // list.
    if (child->parent_.Get() == this) child->parent_.Reset();
    if (membership.owned) DestroyObject(child);
  }
}

void ActionList::AddByName(const std::string& name) {
  ZQDispatchScope dispatch;
  // An existing object comes before an action type of the same name and ends the search even when
  // it is not an action. It is added unowned, while an action made here belongs to the list.
  if (ZQScriptObject* object = script_args::ObjectNamed(name)) {
    if (auto* action = dynamic_cast<Action*>(object)) AddChild(action, false);
    return;
  }
  if (Action* made = ActionRegistry::Create(name, InterruptibleSetting())) AddChild(made, true);
}

// Gives a separate vector, so callers can walk it while children_ changes. Entries whose child is
// gone are skipped, so positions can differ from those of ChildAt, which counts them.
std::vector<Action*> ActionList::Children() const {
  std::vector<Action*> children;
  for (const Membership& membership : children_) {
    if (Action* child = membership.child.Get()) children.push_back(child);
  }
  return children;
}

std::string ActionList::Describe() const {
  std::string text = std::string(ClassName() ? ClassName() : "ActionList") + "[";
  bool first = true;
  for (const Action* child : Children()) {
    text += (first ? "" : ", ") + child->Describe();
    first = false;
  }
  return text + "]";
}

void ActionList::OnDestroy() {
  // The children go first, while this list is still linked to its own parent.
  DetachAll();
  Action::OnDestroy();
}

int ActionList::IndexOf(const Action* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    // Compares the plain key without following it, so an entry is found even when its weak
    // reference no longer gives the child.
    if (child && children_[i].key == child) return static_cast<int>(i);
  }
  return -1;
}

// Null means either an index past the end or an entry whose child is gone.
Action* ActionList::ChildAt(size_t index) const {
  return index < children_.size() ? children_[index].child.Get() : nullptr;
}

bool ActionList::IsAwaited(const Action* child) const {
  const int index = IndexOf(child);
  return index >= 0 && children_[static_cast<size_t>(index)].awaited;
}

void ActionList::SetAwaited(const Action* child, bool awaited) {
  const int index = IndexOf(child);
  if (index >= 0) children_[static_cast<size_t>(index)].awaited = awaited;
}

// ---- ActionRegistry ----

void ActionRegistry::Register(std::string_view name, Factory factory) {
  if (name.empty() || !factory) return;
  ActionTypes().push_back(ActionType{std::string(name), factory});
}

// Register appends without looking for duplicates, so of two types with one name the first
// registered is used.
Action* ActionRegistry::Create(std::string_view name, int32_t default_interruptible) {
  for (const ActionType& type : ActionTypes()) {
    if (type.name != name) continue;
    Action* action = type.factory(default_interruptible);
    // Script members are added once the factory has built the whole object; a null from the
    // factory is passed on to the caller.
    if (action) action->RegisterMembers();
    return action;
  }
  return nullptr;
}

void ActionRegistry::Release() { ActionTypes().clear(); }

std::vector<std::string> ActionRegistry::Names() {
  std::vector<std::string> names;
  for (const ActionType& type : ActionTypes()) names.push_back(type.name);
  return names;
}
