/*
 * Runs child actions at once, one after another, or one by lot. A Start marks the composite
 * running through Action::Start and then starts children. Their ends and departures come back
 * through OnChildFinished and RemoveChild, which move the composite on or call Finish. Any call
 * into a child can come back and start, halt or change the same list, so the code sets its own
 * state before each such call. After it, the walks that go on compare the run number or check that
 * the child is still in the list.
 */
#include "game/objects/actions/composite_actions.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "host/random.h"

namespace {

// Registration takes the address of these records, and unregistering names the same ones, so they
// last as long as the program.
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
    // Once the second argument is given, an empty first one reads as 0 and not as the default. For
    // a queue, no arguments give {1, 1}, "3" alone gives {3, 1}, and an empty first argument
    // followed by 0 gives {0, 0}, which the queue then takes as one pass.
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
  const uint64_t run = ++run_;
  const std::vector<Action*> children = Children();
  if (children.empty()) return Finish();
  // Every child is marked before the first one starts. If A ended inside its Start while B was
  // still unmarked, no awaited child would be left and the composite would finish before B had
  // run.
  for (Action* child : children) SetAwaited(child, true);
  // Children that end inside their Start may finish the composite on the way.
  for (Action* child : children) {
    // The loop walks a copy of the list, so a child may have left it meanwhile. IsAwaited only
    // compares the pointer and turns such a child away before it is called.
    if (IsGone() || run_ != run) return;
    if (IsAwaited(child)) child->Start();
  }
}

void RCompositeAction::Halt() {
  ZQDispatchScope dispatch;
  if (halting_) return;
  Action::Halt();
  if (!IsActive()) return;
  halting_ = true;
  // Stops a Start loop that is still on the stack from starting further children.
  ++run_;
  for (Action* child : Children()) {
    // A child counts as ended before its Halt, so that nothing it sets off counts it twice.
    if (!IsAwaited(child) || !child->IsInterruptible()) continue;
    SetAwaited(child, false);
    child->Halt();
  }
  halting_ = false;
}

void RCompositeAction::Pause() {
  ZQDispatchScope dispatch;
  for (Action* child : Children()) {
    if (IsAwaited(child)) child->Pause();
  }
}

void RCompositeAction::Resume() {
  ZQDispatchScope dispatch;
  for (Action* child : Children()) {
    if (IsAwaited(child)) child->Resume();
  }
}

bool RCompositeAction::IsActive() const {
  const std::vector<Action*> children = Children();
  return std::any_of(children.begin(), children.end(), [this](const Action* child) { return IsAwaited(child); });
}

void RCompositeAction::OnChildFinished(Action& child) {
  if (!IsAwaited(&child)) return;
  // The mark goes before the check, so of three children the first two ends only clear their marks
  // and the third finishes the composite.
  SetAwaited(&child, false);
  if (!IsActive()) Finish();
}

void RCompositeAction::RemoveChild(Action* child) {
  // Read before the removal, because the mark leaves the list together with the child.
  const bool awaited = IsAwaited(child);
  ActionList::RemoveChild(child);
  if (awaited && !halting_ && !IsActive()) {
    ZQDispatchScope dispatch;
    Finish();
  }
}

void RCompositeAction::OnDestroy() {
  if (IsActive()) Halt();
  ActionList::OnDestroy();
}

// ---- One child at a time ----

Action* OneAtATimeList::Current() const {
  // The stored pointer is only compared with the children, so one that has left the list yields
  // null here.
  const int index = IndexOf(current_);
  return index < 0 ? nullptr : ChildAt(static_cast<size_t>(index));
}

void OneAtATimeList::Pause() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Pause();
}

void OneAtATimeList::Resume() {
  ZQDispatchScope dispatch;
  if (Action* child = Current()) child->Resume();
}

void OneAtATimeList::RemoveChild(Action* child) {
  // Taken before the removal: when B leaves A, B, C, its index 1 is afterwards the place of C,
  // which is where the queue goes on.
  const int index = IndexOf(child);
  const bool was_current = index >= 0 && child == current_;
  ActionList::RemoveChild(child);
  if (!was_current) return;
  current_ = nullptr;
  OnCurrentLeft(static_cast<size_t>(index));
}

// ---- RQueue ----

RQueue::RQueue(int32_t repeat_count, int32_t interruptible) : OneAtATimeList(interruptible) {
  SetRepeatCount(repeat_count);
}

RQueue::~RQueue() = default;

void RQueue::RegisterMembers() {
  ActionList::RegisterMembers();
  ZQScriptMembers<RQueue> members(*this);
  members.Property("repeatCount", &RQueue::SetRepeatCount, &RQueue::RepeatCount);
  members.Method("clear", [](RQueue& queue) { queue.Clear(); });
}

// The new number makes a RunFromCurrent still on the stack return after its child's Start, and the
// cancel drops a pass that the old run had put off.
void RQueue::NewRun() {
  ++run_;
  starting_ = nullptr;
  ended_in_start_ = false;
  next_pass_.Cancel();
}

void RQueue::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  // Comes after Action::Start, because halting an earlier run in there may itself have started a
  // child that is not interruptible.
  NewRun();
  pass_count_ = 0;
  waited_ = false;
  SetCurrent(ChildAt(0));
  if (!Current()) return Finish();
  RunFromCurrent();
}

void RQueue::RunFromCurrent() {
  const uint64_t run = run_;
  while (Action* child = Current()) {
    // While this is set, an end reported by the child is only noted in ended_in_start_, and the
    // loop takes the step instead of a nested call.
    starting_ = child;
    ended_in_start_ = false;
    child->Start();
    // A new run (a Start or Halt of the queue meanwhile) has taken over.
    if (IsGone() || run_ != run) return;
    starting_ = nullptr;
    // Either the child is still running, or it left the queue during its Start and OnCurrentLeft
    // has already moved the queue on. In both cases this loop has nothing more to start.
    if (!ended_in_start_ || child != Current()) {
      waited_ = true;
      return;
    }
    if (!StepTo(static_cast<size_t>(IndexOf(child) + 1))) return;
  }
}

bool RQueue::StepTo(size_t index) {
  if (Action* next = ChildAt(index)) {
    SetCurrent(next);
    return true;
  }
  SetCurrent(ChildAt(0));
  // With a repeat count of 2 the first pass makes the counter 1 and comes round, and the second
  // makes it 2 and finishes. For -1 the counter is not touched, so it cannot overflow; any other
  // negative count finishes after one pass.
  if ((repeat_count_ != -1 && ++pass_count_ >= repeat_count_) || !Current()) {
    // Cleared before Finish, so that a "finished" handler finds the queue inactive and a new run
    // started there keeps its own current child.
    SetCurrent(nullptr);
    Finish();
    return false;
  }
  // A pass that never waited would hold the loop for as long as the passes last.
  if (!std::exchange(waited_, false)) {
    next_pass_.Ask(ZQOwnerCall<RQueue>(this, &RQueue::GoOnNow));
    return false;
  }
  return true;
}

void RQueue::OnChildFinished(Action& child) {
  if (&child != Current() || halting_) return;
  if (&child == starting_) {
    ended_in_start_ = true;
    return;
  }
  ZQDispatchScope dispatch;
  if (StepTo(static_cast<size_t>(IndexOf(&child) + 1))) RunFromCurrent();
}

void RQueue::OnCurrentLeft(size_t index) {
  // A halt walks on from the child that followed by itself.
  if (halting_) return SetCurrent(ChildAt(index));
  ZQDispatchScope dispatch;
  // It did wait: it ran until it left.
  waited_ = true;
  if (StepTo(index)) RunFromCurrent();
}

void RQueue::GoOnNow() {
  ZQDispatchScope dispatch;
  RunFromCurrent();
}

void RQueue::Halt() {
  ZQDispatchScope dispatch;
  if (halting_) return;
  Action::Halt();
  // A child that is not interruptible runs on, and the queue with it.
  const Action* first = Current();
  if (!first || !first->IsInterruptible()) return;
  // Done before any child is halted, so that neither a loop on the stack nor a pending pass starts
  // children behind the halt.
  NewRun();
  const uint64_t run = run_;
  halting_ = true;
  bool halted = false;
  while (Action* child = Current()) {
    if (!child->IsInterruptible()) break;
    child->Halt();
    // The child's Halt set off a new run of the queue, which now owns the current child.
    if (run_ != run) break;
    halted = true;
    // A child that left the queue meanwhile has put the queue on the child that followed it.
    if (child == Current()) SetCurrent(ChildAt(static_cast<size_t>(IndexOf(child) + 1)));
  }
  // Must be cleared before the queue goes on, since OnChildFinished ignores every end while it is
  // set. With A and B interruptible and C not, a halt during A halts A and B, then starts C here,
  // and D follows when C ends.
  halting_ = false;
  if (run_ == run && halted && Current()) RunFromCurrent();
}

void RQueue::Clear() {
  ZQDispatchScope dispatch;
  if (clearing_) return;
  clearing_ = true;
  Halt();
  // A current child left by Halt is still running, so the list stays as it is.
  if (!Current()) {
    DetachAll();
    SetCurrent(nullptr);
  }
  clearing_ = false;
}

void RQueue::OnDestroy() {
  // The base version is called because the queue's own Halt would stop at a child that is not
  // interruptible and let the queue go on.
  Action::Halt();
  NewRun();
  // Stays set, so that children ending or leaving from here on start no others.
  halting_ = true;
  if (const Action* current = Current()) {
    std::vector<Action*> rest;
    for (size_t i = static_cast<size_t>(IndexOf(current)); i < ChildCount(); ++i) rest.push_back(ChildAt(i));
    for (Action* child : rest) {
      if (HasChild(child)) child->Halt();
    }
  }
  SetCurrent(nullptr);
  ActionList::OnDestroy();
}

// ---- RRandomAction ----

RRandomAction::RRandomAction(int32_t use_all_before_repeat, int32_t interruptible)
    : OneAtATimeList(interruptible), use_all_before_repeat_(use_all_before_repeat) {}

void RRandomAction::RegisterMembers() {
  ActionList::RegisterMembers();
  ZQScriptMembers<RRandomAction> members(*this);
  members.Property("useAllBeforeRepeat", &RRandomAction::SetUseAllBeforeRepeat, &RRandomAction::UseAllBeforeRepeat);
}

void RRandomAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  Action* choice = Choose();
  // Set before the child starts, because a child that ends inside its Start is recognized only as
  // the current one.
  SetCurrent(choice);
  if (!choice) return Finish();
  choice->Start();
}

Action* RRandomAction::Choose() {
  const auto refill = [this] {
    for (const Action* child : Children()) pool_.push_back(child);
  };
  // Children that left without being removed one by one (all let go at once) are no longer drawn.
  std::erase_if(pool_, [this](const Action* child) { return IndexOf(child) < 0; });
  if (pool_.empty()) refill();
  if (pool_.empty()) return nullptr;
  // The remainder keeps the index inside the pool: a draw of 7 from 3 children picks index 1.
  const size_t pick = static_cast<size_t>(host::Random()) % pool_.size();
  const Action* chosen = pool_[pick];
  if (use_all_before_repeat_) {
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(pick));
    // Refilled as soon as the last child is taken, that child included, so it can be drawn twice
    // in a row across two rounds: after B then A, the next may be A again.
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
  // Cleared first, so that a child that finishes or leaves during its Halt does not make the
  // random action finish.
  SetCurrent(nullptr);
  child->Halt();
  halting_ = false;
}

// A child added in the middle of a round can already be drawn in that round.
void RRandomAction::OnChildAdded(Action& child) { pool_.push_back(&child); }

void RRandomAction::RemoveChild(Action* child) {
  // Out of the pool first: the end its leaving sets off may draw again.
  std::erase(pool_, child);
  OneAtATimeList::RemoveChild(child);
}

void RRandomAction::OnChildFinished(Action& child) {
  if (&child != Current()) return;
  // Clearing after Finish would wipe the choice of a run started by a "finished" handler.
  SetCurrent(nullptr);
  Finish();
}

void RRandomAction::OnCurrentLeft(size_t /*index*/) {
  ZQDispatchScope dispatch;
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
