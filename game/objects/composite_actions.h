#pragma once
// The composite actions, script classes that run the actions put into them
// with "add" (action.h):
// - RCompositeAction runs all its children at once and finishes when each
//   has finished once in the run;
// - RQueue runs them one after another, for a number of passes (-1: for
//   ever); halting it puts every interruptible child up to the next one that
//   is not into its end state and lets the queue go on from there;
// - RRandomAction runs one child drawn by lot, optionally using up every
//   child before one comes again.
// A composite counts only the ends of the children its run is waiting for:
// a child started on its own, or left running by an earlier run, does not
// move it on. An empty composite finishes as soon as it starts.
//
// A queue whose children all end inside their own Start goes through them in
// a loop, not by recursion; a queue repeating for ever goes on with such a
// pass at the next pass of the application's loop, so that the loop keeps
// running.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/lifetime.h"
#include "game/objects/action.h"

class ZQIdleTask;

class RCompositeAction : public ActionList {
 public:
  static constexpr const char* kClassName = "RCompositeAction";

  explicit RCompositeAction(int32_t interruptible);

  void Start() override;
  // Halts the interruptible children still running; the others run on, and
  // their ends still finish the composite.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  // Started, and a child has not finished in this run.
  bool IsActive() const override;

 protected:
  void OnChildFinished(Action& child) override;
  void OnDestroy() override;

 private:
  bool started_ = false;
  bool halting_ = false;
  uint64_t run_ = 0;
};

class RQueue : public ActionList {
 public:
  static constexpr const char* kClassName = "RQueue";

  // `repeat_count`: passes; -1 for ever; 0 counts as 1.
  RQueue(int32_t repeat_count, int32_t interruptible);

  // ActionList's members, "repeatCount" and the method "clear".
  void RegisterMembers() override;
  void Start() override;
  // The skip: halts the children from the running one on while they are
  // interruptible; a child that is not is started (when one was halted
  // before it) and the queue goes on from there.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  // A child is current.
  bool IsActive() const override;
  // A removed current child puts the queue back on its first child, which is not started.
  void RemoveChild(Action* child) override;

  // Halts, then lets every child go unless the queue goes on with a child that is not interruptible.
  void Clear();
  void SetRepeatCount(int32_t count) { repeat_count_ = count == 0 ? 1 : count; }
  int32_t RepeatCount() const { return repeat_count_; }
  Action* Current() const;

 protected:
  ~RQueue() override;
  void OnChildFinished(Action& child) override;
  // Halts every child from the current one to the end, interruptible or not.
  void OnDestroy() override;

 private:
  // Starts the current child and, while children end inside their own
  // Start, the ones after it.
  void RunFromCurrent();
  // Moves on to the next child, counting passes. False when nothing is to
  // start now: the queue finished, or goes on at the next loop pass.
  bool StepCurrent();
  void GoOnNextLoopPass();
  void GoOnNow();
  void CancelNextLoopPass();
  // A new run, or none: work of the old one still on the stack stops.
  void NewRun();

  int32_t pass_count_ = 0;
  int32_t repeat_count_;
  // The current child; it counts only while it is a child (it leaves the list when destroyed).
  const Action* current_ = nullptr;
  // The child whose Start is running, and whether it ended inside it.
  const Action* starting_ = nullptr;
  bool ended_in_start_ = false;
  // A child of this pass did not end inside its Start.
  bool waited_ = false;
  bool halting_ = false;
  bool clearing_ = false;
  uint64_t run_ = 0;
  ZQOwned<ZQIdleTask> next_pass_task_;
  uint64_t deferred_in_pass_ = 0;
};

class RRandomAction : public ActionList {
 public:
  static constexpr const char* kClassName = "RRandomAction";

  RRandomAction(int32_t use_all_before_repeat, int32_t interruptible);

  // ActionList's members and "useAllBeforeRepeat".
  void RegisterMembers() override;
  void Start() override;
  // Halts the running child when it is interruptible; one that is not runs on.
  void Halt() override;
  void Pause() override;
  void Resume() override;
  bool IsActive() const override;
  void RemoveChild(Action* child) override;

  void SetUseAllBeforeRepeat(int32_t flag) { use_all_before_repeat_ = flag; }
  int32_t UseAllBeforeRepeat() const { return use_all_before_repeat_; }
  Action* Current() const;

 protected:
  void OnChildAdded(Action& child) override;
  void OnChildFinished(Action& child) override;
  void OnDestroy() override;

 private:
  // Draws from the pool (refilled with every child when it is empty).
  Action* Choose();

  const Action* current_ = nullptr;
  int32_t use_all_before_repeat_;
  std::vector<const Action*> pool_;
  bool halting_ = false;
};

// The script classes "RCompositeAction", "RQueue" and "RRandomAction";
// registering again replaces the records.
void RegisterCompositeActionClasses();
void UnregisterCompositeActionClasses();
