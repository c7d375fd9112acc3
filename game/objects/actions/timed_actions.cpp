// The leaf actions that take time of their own: delays, on an idle task and
// the host clock, and moves, stepped by a clock animation's frames; and their
// factories.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/platform/application.h"
#include "engine/platform/geometry.h"
#include "engine/script/script_args.h"
#include "engine/script/trinket.h"
#include "game/objects/actions/action_args.h"
#include "game/objects/actions/leaf_actions.h"
#include "game/objects/game_animation.h"
#include "host/clock.h"
#include "host/random.h"

// ---- DelayAction ----

DelayAction::DelayAction(int64_t milliseconds, int32_t interruptible)
    : Action(interruptible), milliseconds_(milliseconds) {}

DelayAction::~DelayAction() = default;

void DelayAction::Start() {
  // Action::Start may run handlers that drop this action, so the scope keeps the object readable
  // for the IsGone check that follows.
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  // Span is asked again on each start, so a random delay draws a new length when it is restarted.
  remaining_ = Span();
  last_count_ = host::NowMilliseconds();
  paused_ = false;
  // The task is made once and kept for later starts; its due function tells the idle loop how long
  // it may wait before the next Tick.
  if (!task_) {
    const ZQOwnerCall<DelayAction> tick(this, &DelayAction::Tick);
    task_ = MakeOwned<ZQIdleTask>(&tick);
    task_->SetDue([this](uint32_t now) { return MillisecondsUntilEnd(now); });
  }
  if (ZQApplication* application = GetApplication()) application->AddIdleTask(task_.get());
}

void DelayAction::Count() {
  // The subtraction also survives the 32-bit clock wrapping round: from 0xFFFFFFF0 to 0x00000010
  // it gives 32 milliseconds.
  const uint32_t now = host::NowMilliseconds();
  // A signed difference: a clock that steps back gives the time back.
  remaining_ -= static_cast<int32_t>(now - last_count_);
  last_count_ = now;
}

// Charges the time since the last count and ends the delay at zero or below. The task leaves the
// idle list before Finish, so that a handler which starts the delay again keeps its newly added
// task.
void DelayAction::Tick() {
  if (!IsRunning() || paused_) return;
  Count();
  if (remaining_ > 0) return;
  ZQDispatchScope dispatch;
  LeaveIdleList();
  Finish();
}

// Works out the same difference as Count but stores nothing, so asking does not change the delay.
// With 500 left at the last count and 120 gone since, it answers 380. A stopped or paused delay is
// not due, which matches Tick ignoring it.
uint32_t DelayAction::MillisecondsUntilEnd(uint32_t now) const {
  if (!IsRunning() || paused_) return kIdleNotDue;
  const int64_t left = remaining_ - static_cast<int32_t>(now - last_count_);
  // Tick ends the delay once nothing is left.
  return left < 0 ? kIdleDueNextFrame : static_cast<uint32_t>(std::min<int64_t>(left, INT32_MAX));
}

void DelayAction::Pause() {
  if (!IsRunning() || paused_) return;
  // The time since the last tick has to be charged before the freeze, or it would be lost.
  Count();
  paused_ = true;
}

void DelayAction::Resume() {
  if (!IsRunning() || !paused_) return;
  paused_ = false;
  // Moving the mark to now leaves the pause uncharged. A delay of 1000 paused after 450 has 550
  // left, however long the pause lasts.
  last_count_ = host::NowMilliseconds();
}

void DelayAction::Halt() {
  Action::Halt();
  LeaveIdleList();
  paused_ = false;
}

void DelayAction::LeaveIdleList() {
  // Before the first Start there is no task yet, so a Halt that early has nothing to remove.
  if (ZQApplication* application = GetApplication(); application && task_) application->RemoveIdleTask(task_.get());
}

std::string DelayAction::Describe() const {
  return "DelayAction " + std::to_string(milliseconds_) + " i" + std::to_string(InterruptibleSetting());
}

void DelayAction::OnDestroy() {
  // The application is given a plain pointer to a task this action owns, so a running delay has to
  // leave the list before it goes.
  if (IsRunning()) Halt();
  Action::OnDestroy();
}

namespace {

struct DelayArgs {
  // Optional values tell an argument that was left out from one given as 0.
  std::optional<int32_t> milliseconds, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("milliseconds", milliseconds);
    visit("isInterruptible", interruptible);
  }
};

}  // namespace

Action* DelayAction::Make(int32_t default_interruptible) {
  const DelayArgs a = ReadScriptArgs<DelayArgs>();
  // The length is required, but 0 is accepted: such a delay ends at its first tick.
  if (!a.milliseconds) return nullptr;
  return new DelayAction(*a.milliseconds, a.interruptible.value_or(default_interruptible));
}

// ---- RandomDelayAction ----

RandomDelayAction::RandomDelayAction(int64_t minimum, int64_t maximum, int32_t interruptible)
    : DelayAction(0, interruptible), minimum_(minimum), maximum_(maximum) {}

// Takes the two ends in either order and leaves out the upper one. For 300 and 100, low is 100 and
// range is 200, so a non-negative random number gives 100 to 299. Equal ends return that value
// without a remainder by zero.
int64_t RandomDelayAction::Span() const {
  const int64_t low = std::min(minimum_, maximum_);
  const int64_t range = std::max(minimum_, maximum_) - low;
  return range > 0 ? low + host::Random() % range : low;
}

std::string RandomDelayAction::Describe() const {
  return "RandomDelayAction " + std::to_string(minimum_) + ".." + std::to_string(maximum_) + " i" +
         std::to_string(InterruptibleSetting());
}

namespace {

struct RandomDelayArgs {
  std::optional<int32_t> minimum, maximum, interruptible;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("minimum", minimum);
    visit("maximum", maximum);
    visit("isInterruptible", interruptible);
  }
};

}  // namespace

Action* RandomDelayAction::Make(int32_t default_interruptible) {
  const RandomDelayArgs a = ReadScriptArgs<RandomDelayArgs>();
  // Just the maximum is required. A script that gives only a maximum of 400 gets a delay of 0 to
  // 399.
  if (!a.maximum) return nullptr;
  return new RandomDelayAction(a.minimum.value_or(0), *a.maximum, a.interruptible.value_or(default_interruptible));
}

// ---- The moves ----

bool MoveAction::Axis::IsPast() const {
  // Reaching the end exactly does not count as past it. From 0 to 100 in steps of 50 the positions
  // are 50, 100 and 150, and the third step ends the move. The step therefore has to lead from
  // start towards end, at least once acceleration has worked on it.
  if (start < end) return position > end;
  if (start > end) return position < end;
  return true;
}

MoveAction::MoveAction(const char* type, RAnimation* clock, ZQTrinket* moved, std::optional<Axis> x,
                       std::optional<Axis> y, int32_t interruptible)
    : Action(interruptible), type_(type), clock_(clock), moved_(moved), x_(x), y_(y) {
  // Without its clock the move would never step again.
  const ZQOwnerCall<Action> gone = GoneWatcher();
  // The watcher is keyed by this action, and OnDestroy removes it under the same key.
  if (clock) clock->AddDestroyWatcher(this, &gone);
}

void MoveAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  RAnimation* clock = clock_.Get();
  // With the clock or the moved object gone no step could do anything, so the action finishes at
  // once and does not keep its owner waiting.
  if (!clock || !moved_) return Finish();
  // The clock's own notification value is read before it is replaced, so that Halt can put it
  // back.
  saved_notification_ = clock->FrameNotificationValue();
  const ZQOwnerCall<MoveAction> step(this, &MoveAction::OnStep);
  clock->SetFrameNotification(1, &step);
  hooked_ = true;
  clock->Resume();
  for (std::optional<Axis>* axis : {&x_, &y_}) {
    if (*axis) (*axis)->position = (*axis)->start;
  }
  Place();
}

// Moves both axes by one step and ends the action when both are past their ends; an axis that gets
// there first goes on until the other follows. The step is added before it is accelerated: from 0
// with step 10 and acceleration 5 the positions are 10, 25 and 45.
void MoveAction::OnStep() {
  if (!IsRunning()) return;
  ZQDispatchScope dispatch;
  if (!moved_) {
    Halt();
    return Finish();
  }
  bool past = true;
  for (std::optional<Axis>* axis : {&x_, &y_}) {
    if (!*axis) continue;
    Axis& a = **axis;
    a.position = ZQSaturatedWideSum(a.position, a.step);
    a.step = ZQSaturatedWideSum(a.step, a.acceleration);
    past = past && a.IsPast();
  }
  // A position beyond the end is not shown, because Halt puts the object exactly on the end
  // instead.
  if (!past) return Place();
  Halt();
  Finish();
}

// Positions are kept wider than a coordinate and are saturated here. A move along one axis leaves
// the other coordinate to whoever else sets it.
void MoveAction::Place() {
  ZQTrinket* moved = moved_.Get();
  if (!moved) return;
  if (x_ && y_) {
    moved->MoveTo(ZQSaturate(x_->position), ZQSaturate(y_->position));
  } else if (x_) {
    moved->SetX(ZQSaturate(x_->position));
  } else if (y_) {
    moved->SetY(ZQSaturate(y_->position));
  }
}

// Gives the clock back and jumps to the end position, so an interrupted move leaves the object
// where a completed one would. Clearing hooked_ keeps a second Halt from touching a clock that may
// by then serve something else.
void MoveAction::Halt() {
  ZQDispatchScope dispatch;
  Action::Halt();
  if (RAnimation* clock = clock_.Get(); clock && hooked_) {
    clock->SetFrameNotification(saved_notification_, nullptr);
    clock->Stop();
  }
  hooked_ = false;
  for (std::optional<Axis>* axis : {&x_, &y_}) {
    if (*axis) (*axis)->position = (*axis)->end;
  }
  Place();
}

// Stopping the clock is enough: positions change with its frames, so there is no elapsed time to
// account for.
void MoveAction::Pause() {
  if (RAnimation* clock = clock_.Get(); clock && IsRunning()) clock->Stop();
}

void MoveAction::Resume() {
  if (RAnimation* clock = clock_.Get(); clock && IsRunning()) clock->ResumeAll();
}

std::string MoveAction::Describe() const {
  std::string text = std::string(type_) + " " + NameOf(clock_.Get()) + " " + NameOf(moved_.Get());
  for (const std::optional<Axis>* axis : {&x_, &y_}) {
    if (!*axis) continue;
    const Axis& a = **axis;
    // An axis from 0 to 100 with step 10 and acceleration 5 reads "0+10+5>100".
    text += " " + std::to_string(a.start) + "+" + std::to_string(a.step) + "+" + std::to_string(a.acceleration) + ">" +
            std::to_string(a.end);
  }
  return text + " i" + std::to_string(InterruptibleSetting());
}

void MoveAction::OnDestroy() {
  if (IsRunning()) Halt();
  // The clock may outlive this action, so the watcher must not stay behind with it.
  if (RAnimation* clock = clock_.Get()) clock->RemoveDestroyWatcher(this);
  Action::OnDestroy();
}

namespace {

MoveAction::Axis AxisOf(const std::optional<int32_t>& start, const std::optional<int32_t>& step,
                        const std::optional<int32_t>& acceleration, const std::optional<int32_t>& end) {
  // Values left out count as 0. The last 0 is the position, which Start sets to the start value.
  return MoveAction::Axis{start.value_or(0), step.value_or(0), acceleration.value_or(0), end.value_or(0), 0};
}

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

// The move along one axis; the other stays where it is.
Action* MakeOneAxisMove(bool along_x, int32_t default_interruptible) {
  const MoveArgs a = ReadScriptArgs<MoveArgs>();
  auto* clock = action_args::ObjectOf<RAnimation>(a.clock);
  auto* moved = action_args::ObjectOf<ZQTrinket>(a.moved);
  // Both objects must exist and be of the expected kind, and the end must be given; the other
  // numbers may be left out.
  if (!clock || !moved || !a.end) return nullptr;
  const std::optional<MoveAction::Axis> axis = AxisOf(a.start, a.step, a.acceleration, a.end);
  return new MoveAction(along_x ? "MoveXAction" : "MoveYAction", clock, moved, along_x ? axis : std::nullopt,
                        along_x ? std::nullopt : axis, a.interruptible.value_or(default_interruptible));
}

}  // namespace

Action* MoveAction::MakeX(int32_t default_interruptible) { return MakeOneAxisMove(true, default_interruptible); }

Action* MoveAction::MakeY(int32_t default_interruptible) { return MakeOneAxisMove(false, default_interruptible); }

Action* MoveAction::MakeXY(int32_t default_interruptible) {
  const MoveXYArgs a = ReadScriptArgs<MoveXYArgs>();
  auto* clock = action_args::ObjectOf<RAnimation>(a.clock);
  auto* moved = action_args::ObjectOf<ZQTrinket>(a.moved);
  // The vertical end is the one number required here; a horizontal end that was left out counts as
  // 0, as in AxisOf.
  if (!clock || !moved || !a.end_y) return nullptr;
  return new MoveAction("MoveXYAction", clock, moved, AxisOf(a.start_x, a.step_x, a.acceleration_x, a.end_x),
                        AxisOf(a.start_y, a.step_y, a.acceleration_y, a.end_y),
                        a.interruptible.value_or(default_interruptible));
}
