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
// a child started on its own, added after the start, or left running by an
// earlier run, does not move it on. A child the run waits for that leaves
// the composite (removed, taken by another list, destroyed) counts as ended.
// An empty composite finishes as soon as it starts.
//
// A queue whose children all end inside their own Start goes through them in
// a loop, not by recursion; a pass in which no child waited is followed by
// the next one at the next pass of the application's loop, so that the loop
// keeps drawing and taking input, however many passes the queue has.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/objects/actions/action.h"

class RCompositeAction : public ActionList {
 public:
  static constexpr const char* kClassName = "RCompositeAction";

  explicit RCompositeAction(int32_t interruptible);

  void Start() override;
  // Halts the interruptible children still running; the others run on, and
  // their ends still finish the composite.
  void Halt() override;
  // Pause and resume reach the children the run waits for.
  void Pause() override;
  void Resume() override;
  // A child the run waits for has not finished.
  bool IsActive() const override;
  void RemoveChild(Action* child) override;

 protected:
  void OnChildFinished(Action& child) override;
  void OnDestroy() override;

 private:
  bool halting_ = false;
  uint64_t run_ = 0;
};

// The composites that run one child at a time, the current one, which pause
// and resume reach and whose leaving the list counts as its end.
class OneAtATimeList : public ActionList {
 public:
  void Pause() override;
  void Resume() override;
  // A child is current.
  bool IsActive() const override { return Current() != nullptr; }
  void RemoveChild(Action* child) override;
  // The running child; null when none runs.
  Action* Current() const;

 protected:
  using ActionList::ActionList;
  void SetCurrent(const Action* child) { current_ = child; }
  // The current child left the list; the child after it now stands at `index`.
  virtual void OnCurrentLeft(size_t index) = 0;

 private:
  // It counts only while it is a child (it leaves the list when destroyed).
  const Action* current_ = nullptr;
};

class RQueue : public OneAtATimeList {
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

  // Halts, then lets every child go unless the queue goes on with a child that is not interruptible.
  void Clear();
  void SetRepeatCount(int32_t count) { repeat_count_ = count == 0 ? 1 : count; }
  int32_t RepeatCount() const { return repeat_count_; }

 protected:
  ~RQueue() override;
  void OnChildFinished(Action& child) override;
  // The queue goes on with the child that followed, as if the current one had ended.
  void OnCurrentLeft(size_t index) override;
  // Halts every child from the current one to the end, interruptible or not.
  void OnDestroy() override;

 private:
  // Starts the current child and, while children end inside their own
  // Start, the ones after it.
  void RunFromCurrent();
  // Makes the child at `index` current, or ends the pass there: counts it,
  // and finishes or comes round to the first child. False when nothing is to
  // start now: the queue finished, or goes on at the next loop pass.
  bool StepTo(size_t index);
  void GoOnNow();
  // A new run, or none: work of the old one still on the stack stops.
  void NewRun();

  int32_t pass_count_ = 0;
  int32_t repeat_count_;
  // The child whose Start is running, and whether it ended inside it.
  const Action* starting_ = nullptr;
  bool ended_in_start_ = false;
  // A child of this pass did not end inside its Start.
  bool waited_ = false;
  bool halting_ = false;
  bool clearing_ = false;
  uint64_t run_ = 0;
  NextLoopPassCall next_pass_;
};

class RRandomAction : public OneAtATimeList {
 public:
  static constexpr const char* kClassName = "RRandomAction";

  RRandomAction(int32_t use_all_before_repeat, int32_t interruptible);

  // ActionList's members and "useAllBeforeRepeat".
  void RegisterMembers() override;
  void Start() override;
  // Halts the running child when it is interruptible; one that is not runs on.
  void Halt() override;
  void RemoveChild(Action* child) override;

  void SetUseAllBeforeRepeat(int32_t flag) { use_all_before_repeat_ = flag; }
  int32_t UseAllBeforeRepeat() const { return use_all_before_repeat_; }

 protected:
  void OnChildAdded(Action& child) override;
  void OnChildFinished(Action& child) override;
  // The drawn child left: the random action finishes, as when it ends.
  void OnCurrentLeft(size_t index) override;
  void OnDestroy() override;

 private:
  // Draws from the pool (refilled with every child when it is empty).
  Action* Choose();

  int32_t use_all_before_repeat_;
  std::vector<const Action*> pool_;
  bool halting_ = false;
};

// The script classes "RCompositeAction", "RQueue" and "RRandomAction";
// registering again replaces the records.
void RegisterCompositeActionClasses();
void UnregisterCompositeActionClasses();
