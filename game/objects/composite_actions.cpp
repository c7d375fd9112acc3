/*
 * Builds three script classes that run child actions at once, in sequence or by lot. Start hands
 * control to the children; their ends come back through OnChildFinished, which moves the action on
 * and calls Finish when nothing is left to wait for. Any call to a child can run handlers that
 * restart, halt, change or destroy the action, so the code looks children up again before using
 * them. The simultaneous and the sequential kind also number their runs in run_, and a loop that
 * finds the number changed gives way to the newer run.
 */
#include "game/objects/composite_actions.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/platform/application.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "host/random.h"

namespace {

ZQScriptClassRecord composite_class;
ZQScriptClassRecord queue_class;
ZQScriptClassRecord random_class;

// "RCompositeAction [isInterruptible]".
struct CompositeArgs {
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("isInterruptible", interruptible);
  }
};

// "RQueue [repeatCount [isInterruptible]]" and "RRandomAction [useAllBeforeRepeat [isInterruptible]]":
// the last argument given decides the form; what comes after it takes its default.
struct SettingArgs {
  std::optional<int32_t> setting;
  std::optional<int32_t> interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("setting", setting);
    visit("isInterruptible", interruptible);
  }
  // The setting, and whether the composite is interruptible, with their defaults.
  std::pair<int32_t, int32_t> Values(int32_t default_setting) const {
    // With defaults, a queue written with no arguments gets {1, 1}, with "3" {3, 1} and with "3 0"
    // {3, 0}.
    if (interruptible) return {setting.value_or(0), *interruptible};
    return {setting.value_or(default_setting), 1};
  }
};

ZQScriptObject* MakeComposite() {
  return new RCompositeAction(ReadScriptArgs<CompositeArgs>().interruptible.value_or(1));
}

ZQScriptObject* MakeQueue() {
  const auto [repeat_count, interruptible] = ReadScriptArgs<SettingArgs>().Values(1);
  return new RQueue(repeat_count, interruptible);
}

ZQScriptObject* MakeRandom() {
  const auto [use_all, interruptible] = ReadScriptArgs<SettingArgs>().Values(0);
  return new RRandomAction(use_all, interruptible);
}

}  // namespace

// ---- RCompositeAction ----

RCompositeAction::RCompositeAction(int32_t interruptible) : ActionList(interruptible) {}

void RCompositeAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  // Kept locally: a nested Start or Halt raises run_, and the loop below then stops instead of
  // starting children for a superseded run.
  const uint64_t run = ++run_;
  started_ = true;
  ClearDone();
  // A copy, because a child's Start may change the list; HasChild is asked before each pointer is
  // used.
  const std::vector<Action*> children = Children();
  if (children.empty()) return Finish();
  // Children that end inside their Start may finish the composite on the way.
  for (Action* child : children) {
    if (IsGone() || run_ != run) return;
    if (HasChild(child)) child->Start();
  }
}

void RCompositeAction::Halt() {
  ZQDispatchScope dispatch;
  if (halting_) return;
  Action::Halt();
  if (!IsActive()) return;
  halting_ = true;
  // Stops a Start loop still on the stack from starting further children. With A and C
  // interruptible and B not, A and C are marked done and halted; B's later end finds no child left
  // and calls Finish.
  ++run_;
  for (Action* child : Children()) {
    // A child counts as ended before its Halt, so that nothing it sets off counts it twice.
    if (!HasChild(child) || IsDone(child) || !child->IsInterruptible()) continue;
    SetDone(child, true);
    child->Halt();
  }
  halting_ = false;
}

void RCompositeAction::Pause() {
  ZQDispatchScope dispatch;
  for (Action* child : Children()) {
    if (HasChild(child)) child->Pause();
  }
}

void RCompositeAction::Resume() {
  ZQDispatchScope dispatch;
  for (Action* child : Children()) {
    if (HasChild(child)) child->Resume();
  }
}

bool RCompositeAction::IsActive() const {
  if (!started_) return false;
  const std::vector<Action*> children = Children();
  return std::any_of(children.begin(), children.end(), [this](const Action* child) { return !IsDone(child); });
}

void RCompositeAction::OnChildFinished(Action& child) {
  if (!IsActive() || IsDone(&child)) return;
  // Marked before the second IsActive, which must see this child as done. Of A and B, the end of A
  // leaves the run active and the end of B finishes it; a repeated end of A is ignored above.
  SetDone(&child, true);
  if (!IsActive()) Finish();
}

void RCompositeAction::OnDestroy() {
  if (IsActive()) Halt();
  ActionList::OnDestroy();
}

// ---- RQueue ----

RQueue::RQueue(int32_t repeat_count, int32_t interruptible) : ActionList(interruptible) {
  // The setter turns 0 into 1 and gives repeat_count_ its first value, as the member has no
  // initializer.
  SetRepeatCount(repeat_count);
}

// The header only declares ZQIdleTask, which next_pass_task_ owns; here the type is complete.
RQueue::~RQueue() = default;

void RQueue::RegisterMembers() {
  ActionList::RegisterMembers();
  ZQScriptMembers<RQueue> members(*this);
  // A script's change goes through the same setter and is read at the end of the pass under way.
  members.Property("repeatCount", &RQueue::SetRepeatCount, &RQueue::RepeatCount);
  members.Method("clear", [](RQueue& queue) { queue.Clear(); });
}

// Looks the stored pointer up among the children, so one that has left the queue gives null.
Action* RQueue::Current() const {
  const int index = IndexOf(current_);
  return index < 0 ? nullptr : ChildAt(static_cast<size_t>(index));
}

bool RQueue::IsActive() const { return Current() != nullptr; }

void RQueue::NewRun() {
  ++run_;
  starting_ = nullptr;
  ended_in_start_ = false;
  CancelNextLoopPass();
}

void RQueue::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  NewRun();
  pass_count_ = 0;
  waited_ = false;
  current_ = ChildAt(0);
  if (!Current()) return Finish();
  RunFromCurrent();
}

void RQueue::RunFromCurrent() {
  const uint64_t run = run_;
  while (Action* child = Current()) {
    starting_ = child;
    ended_in_start_ = false;
    child->Start();
    // A new run (a Start or Halt of the queue meanwhile) has taken over.
    if (IsGone() || run_ != run) return;
    starting_ = nullptr;
    // Either the child still runs and its end will arrive through OnChildFinished, or it stopped
    // being current during its Start. Both leave the loop.
    if (!ended_in_start_ || child != Current()) {
      waited_ = true;
      return;
    }
    if (!StepCurrent()) return;
  }
}

bool RQueue::StepCurrent() {
  const int index = IndexOf(Current());
  if (Action* next = ChildAt(static_cast<size_t>(index + 1))) {
    current_ = next;
    return true;
  }
  // With a count of 2 and children A and B, the first end of B makes pass_count_ 1 and goes back
  // to A, the second makes it 2 and finishes. A negative count other than -1 finishes after one
  // pass.
  if (repeat_count_ != -1 && ++pass_count_ >= repeat_count_) {
    // Cleared before Finish, so that handlers see an inactive queue and a Start among them keeps
    // the child it sets.
    current_ = nullptr;
    Finish();
    return false;
  }
  current_ = ChildAt(0);
  const bool waited = std::exchange(waited_, false);
  // Only an endless queue puts off a pass in which no child waited; a counted one goes straight
  // on, since its loop ends.
  if (repeat_count_ == -1 && !waited) {
    GoOnNextLoopPass();
    return false;
  }
  return true;
}

void RQueue::OnChildFinished(Action& child) {
  if (&child != Current() || halting_) return;
  if (&child == starting_) {
    // Only noted here: RunFromCurrent is still on the stack and steps on once Start returns.
    ended_in_start_ = true;
    return;
  }
  ZQDispatchScope dispatch;
  if (StepCurrent()) RunFromCurrent();
}

void RQueue::GoOnNextLoopPass() {
  ZQApplication* application = GetApplication();
  if (!application) return;
  // The task is made once and added again for later deferrals.
  if (!next_pass_task_) {
    const ZQActionCallback<RQueue> go_on(this, &RQueue::GoOnNow);
    next_pass_task_ = MakeOwned<ZQIdleTask>(&go_on);
  }
  deferred_in_pass_ = application->PassCount();
  application->AddIdleTask(next_pass_task_.get());
}

void RQueue::GoOnNow() {
  // Asked for in pass 7, a call in pass 7 returns and leaves the task in place; the call in pass 8
  // goes on.
  ZQApplication* application = GetApplication();
  // Added behind the walk, the task also comes up in the pass that asked for it.
  if (application && application->PassCount() == deferred_in_pass_) return;
  ZQDispatchScope dispatch;
  // Before the run, because RunFromCurrent may defer again, and cancelling afterwards would remove
  // that new request.
  CancelNextLoopPass();
  RunFromCurrent();
}

void RQueue::CancelNextLoopPass() {
  if (ZQApplication* application = GetApplication(); application && next_pass_task_) {
    application->RemoveIdleTask(next_pass_task_.get());
  }
}

void RQueue::Halt() {
  ZQDispatchScope dispatch;
  if (halting_) return;
  Action::Halt();
  // A child that is not interruptible runs on, and the queue with it.
  const Action* first = Current();
  if (!first || !first->IsInterruptible()) return;
  // Ends any RunFromCurrent on the stack and drops a deferred pass. pass_count_ is kept, so a
  // queue that goes on after the skip continues its count.
  NewRun();
  const uint64_t run = run_;
  halting_ = true;
  bool halted = false;
  // With A running, A and B interruptible and C not, A and B are halted and C is started below.
  // Stepping past the last child leaves current_ null, which also gives up the remaining passes.
  while (Action* child = Current()) {
    if (!child->IsInterruptible()) break;
    child->Halt();
    if (run_ != run) break;
    halted = true;
    // The child may have left the queue meanwhile; the queue then stands on its first child again.
    if (child == Current()) current_ = ChildAt(static_cast<size_t>(IndexOf(child) + 1));
  }
  // Reset before RunFromCurrent, since OnChildFinished ignores ends while it is set.
  halting_ = false;
  if (run_ == run && halted && Current()) RunFromCurrent();
}

void RQueue::Pause() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Pause();
}

void RQueue::Resume() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Resume();
}

void RQueue::RemoveChild(Action* child) {
  // Read before the base call, after which the child is no longer in the list.
  const bool was_current = child && child == current_ && HasChild(child);
  ActionList::RemoveChild(child);
  if (was_current) current_ = ChildAt(0);
}

void RQueue::Clear() {
  ZQDispatchScope dispatch;
  if (clearing_) return;
  clearing_ = true;
  Halt();
  // A child is still current if Halt stopped at one that is not interruptible or a handler
  // restarted the queue; the children then stay.
  if (!Current()) {
    DetachAll();
    current_ = nullptr;
  }
  clearing_ = false;
}

void RQueue::OnDestroy() {
  Action::Halt();
  NewRun();
  // Stays set: ends reported from here on must not move the queue. Halt() is not used because it
  // would stop at a child that is not interruptible.
  halting_ = true;
  if (const Action* current = Current()) {
    std::vector<Action*> rest;
    for (size_t i = static_cast<size_t>(IndexOf(current)); i < ChildCount(); ++i) rest.push_back(ChildAt(i));
    for (Action* child : rest) {
      if (HasChild(child)) child->Halt();
    }
  }
  current_ = nullptr;
  ActionList::OnDestroy();
}

// ---- RRandomAction ----

RRandomAction::RRandomAction(int32_t use_all_before_repeat, int32_t interruptible)
    : ActionList(interruptible), use_all_before_repeat_(use_all_before_repeat) {}

void RRandomAction::RegisterMembers() {
  ActionList::RegisterMembers();
  ZQScriptMembers<RRandomAction> members(*this);
  members.Property("useAllBeforeRepeat", &RRandomAction::SetUseAllBeforeRepeat, &RRandomAction::UseAllBeforeRepeat);
}

Action* RRandomAction::Current() const {
  const int index = IndexOf(current_);
  return index < 0 ? nullptr : ChildAt(static_cast<size_t>(index));
}

bool RRandomAction::IsActive() const { return Current() != nullptr; }

void RRandomAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  Action* choice = Choose();
  // Set before the child starts, because an end inside its Start counts only for the current
  // child.
  current_ = choice;
  if (!choice) return Finish();
  choice->Start();
}

Action* RRandomAction::Choose() {
  const auto refill = [this] {
    for (const Action* child : Children()) pool_.push_back(child);
  };
  if (pool_.empty()) refill();
  if (pool_.empty()) return nullptr;
  const size_t pick = static_cast<size_t>(host::Random()) % pool_.size();
  const Action* chosen = pool_[pick];
  // From A, B and C, drawing B leaves A and C, and the third draw refills the pool. The last child
  // of one round may therefore be the first of the next.
  if (use_all_before_repeat_) {
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(pick));
    if (pool_.empty()) refill();
  }
  return ChildAt(static_cast<size_t>(IndexOf(chosen)));
}

void RRandomAction::Halt() {
  ZQDispatchScope dispatch;
  if (halting_) return;
  Action::Halt();
  Action* child = Current();
  if (!child || !child->IsInterruptible()) return;
  halting_ = true;
  // Cleared first, so that an end reported from the child's Halt does not call Finish.
  current_ = nullptr;
  child->Halt();
  halting_ = false;
}

void RRandomAction::Pause() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Pause();
}

void RRandomAction::Resume() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Resume();
}

// A child added in the middle of a round can be drawn in that same round.
void RRandomAction::OnChildAdded(Action& child) { pool_.push_back(&child); }

void RRandomAction::RemoveChild(Action* child) {
  if (child == current_) current_ = nullptr;
  ActionList::RemoveChild(child);
  // Choose looks pool entries up among the children, so a removed child must not stay in the pool.
  std::erase(pool_, child);
}

void RRandomAction::OnChildFinished(Action& child) {
  if (&child != Current()) return;
  // Cleared before Finish, so that a Start from its handlers keeps its new choice.
  current_ = nullptr;
  Finish();
}

void RRandomAction::OnDestroy() {
  if (Current()) Halt();
  pool_.clear();
  ActionList::OnDestroy();
}

// ---- Classes ----

void RegisterCompositeActionClasses() {
  UnregisterCompositeActionClasses();
  RegisterScriptClass(&composite_class, RCompositeAction::kClassName, MakeComposite);
  RegisterScriptClass(&queue_class, RQueue::kClassName, MakeQueue);
  RegisterScriptClass(&random_class, RRandomAction::kClassName, MakeRandom);
}

void UnregisterCompositeActionClasses() {
  UnregisterScriptClass(&random_class);
  UnregisterScriptClass(&queue_class);
  UnregisterScriptClass(&composite_class);
}
