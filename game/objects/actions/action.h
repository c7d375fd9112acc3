#pragma once
// Actions: script objects that each do one timed thing (wait, move an
// object, play an animation, speak a line, set a property) and report its
// end through the event "finished". Composites (composite_actions.h) hold
// actions and run them together, in turn or by lot; the leaf types
// (leaf_actions.h) are not script classes: a composite's "add" creates them
// by type name from the ActionRegistry.
//
// A run. Start makes an action run, halting it first when it already runs.
// The run ends either with Finish, which tells the list that holds the
// action and then fires "finished", or with Halt, which reports nothing
// (leaf types that change something leave the change in its end state).
// Pause and Resume hold a running action and let it go on. An action whose
// object (a character, an animation) is destroyed while it waits on it ends
// at the next loop pass, so that nothing waits for an end that cannot come.
//
// Membership. An action belongs to at most one list: adding it to a list
// takes it out of the list that held it. A list owns the actions it made by
// type name and destroys them when it lets them go; an action taken from a
// script variable stays the script's and leaves its list when destroyed.
// A list refuses itself and the lists that hold it, so that no run loops.
//
// Lifetime. Starting, halting and finishing run callouts (children, script
// handlers, script members) that may destroy any action, the list included.
// Every entry point opens a dispatch scope, so a destroyed action stays in
// memory until the outermost scope ends, and checks that it still lives (or
// that a child is still its child) after each callout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/functor.h"
#include "engine/platform/lifetime.h"
#include "engine/script/object.h"

class ActionList;
class ZQIdleTask;

// A call at the application's next loop pass, not the one running: work
// that would hold the loop, or that must not run inside a destruction, comes
// after the loop has drawn and taken input. Asking again before it runs
// replaces the call; without an application nothing is called.
class NextLoopPassCall {
 public:
  NextLoopPassCall();
  ~NextLoopPassCall();
  NextLoopPassCall(const NextLoopPassCall&) = delete;
  NextLoopPassCall& operator=(const NextLoopPassCall&) = delete;

  void Ask(const ZQFunctor& call);
  void Cancel();

 private:
  void Run();

  ZQHeldFunctor call_;
  ZQOwned<ZQIdleTask> task_;
  uint64_t asked_in_pass_ = 0;
};

class Action : public ZQScriptObject {
 public:
  // `interruptible`: whether a halting parent may stop it.
  explicit Action(int32_t interruptible);

  // Actions are not copied.
  ZQScriptObject* Clone() override { return nullptr; }
  // "isInterruptible", the methods "halt", "pause", "resume", "start" and the event "finished".
  void RegisterMembers() override;

  // Ends a run without "finished"; clears the running flag.
  virtual void Halt();
  virtual int32_t IsInterruptible() const { return interruptible_; }
  virtual void Pause() {}
  virtual void Resume() {}
  // Halts a running action first, then marks it running; each type's Start begins with this one.
  virtual void Start();

  // The end of a run: the list that holds the action learns of it, then
  // "finished" fires unless the action was destroyed meanwhile.
  void Finish();

  bool IsRunning() const { return running_; }
  // The value given at construction; composites compute IsInterruptible and
  // hand this one to the actions they make.
  int32_t InterruptibleSetting() const { return interruptible_; }
  ActionList* Parent() const { return parent_.Get(); }

  // What the action does, on one line ("DelayAction 500 i1"), for tests and tools.
  virtual std::string Describe() const;

 protected:
  // Leaves the list that holds it.
  void OnDestroy() override;
  // The name of the script variable holding `object`, for Describe; "-" when none does.
  static std::string NameOf(const ZQScriptObject* object);
  // The destroy watcher of an object the action waits on: when the object
  // goes during a run, the run ends at the next loop pass.
  ZQOwnerCall<Action> GoneWatcher();
  // Ends the run at the next loop pass (Halt, then Finish): what it waits
  // for is gone or taken. Nothing when it does not run.
  void EndAtNextLoopPass();

 private:
  friend class ActionList;

  void EndWaitedRun();

  ZQWeak<ActionList> parent_;
  NextLoopPassCall waited_end_;
  int32_t interruptible_;
  bool running_ = false;
};

// The base of the composites: an ordered list of child actions.
class ActionList : public Action {
 public:
  explicit ActionList(int32_t interruptible);

  // Action's members, then "actionCount", "isActive" and the method "add".
  void RegisterMembers() override;
  // 1 when every child is interruptible, also when there are none.
  int32_t IsInterruptible() const override;
  // Whether the composite's run is going on (a child still runs).
  virtual bool IsActive() const = 0;

  // Takes `child` in last, out of whatever list held it (this one too).
  // False, and nothing changes, for the list itself and the lists that hold it.
  bool AddChild(Action* child, bool owned);
  // Takes `child` out without destroying it; nothing when it is no child
  // here. A composite whose run waits for the child goes on as if it had ended.
  virtual void RemoveChild(Action* child);
  // Lets every child go; the owned ones are destroyed.
  void DetachAll();
  // The script method "add": the action that the script variable `name`
  // holds, else a new action of the type `name` from the arguments left in
  // the argument list. A variable holding anything but an action adds nothing.
  void AddByName(const std::string& name);

  size_t ChildCount() const { return children_.size(); }
  // The children, in order.
  std::vector<Action*> Children() const;
  bool HasChild(const Action* child) const { return IndexOf(child) >= 0; }
  // "RQueue[DelayAction 500 i1, ...]".
  std::string Describe() const override;

 protected:
  // A child was added (last).
  virtual void OnChildAdded(Action&) {}
  // A child of this list finished.
  virtual void OnChildFinished(Action& child) = 0;
  // Lets the children go.
  void OnDestroy() override;

  // Whether the child is the list itself or a list that holds it.
  bool Encloses(const Action* child) const;
  // The child's place in the list; -1 when it is no child.
  int IndexOf(const Action* child) const;
  // The child at `index`; null outside the list.
  Action* ChildAt(size_t index) const;
  // Whether the run waits for the child's end (RCompositeAction).
  bool IsAwaited(const Action* child) const;
  void SetAwaited(const Action* child, bool awaited);

 private:
  friend class Action;

  struct Membership {
    ZQWeak<Action> child;
    const Action* key;  // compared only; the child leaves the list when destroyed
    bool owned;
    bool awaited = false;
  };

  std::vector<Membership> children_;
};

// The leaf action types by name. Factories read their own arguments from
// the argument list and return a new action, or null when the arguments are
// incomplete; `default_interruptible` is the creating composite's setting.
class ActionRegistry {
 public:
  using Factory = Action* (*)(int32_t default_interruptible);

  // Ignored for an empty name or a null factory; names are not checked for duplicates.
  static void Register(std::string_view name, Factory factory);
  // The action that the first type of exactly this name makes, with the
  // script members of an action; null for an unknown name or a refusing factory.
  static Action* Create(std::string_view name, int32_t default_interruptible);
  // Forgets every type (the game's shutdown).
  static void Release();
  static std::vector<std::string> Names();
};
