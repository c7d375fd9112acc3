#pragma once
// The script interpreter: runs a loaded script one statement at a time,
// advances every running script on the scheduler's tick, runs the timer
// procedures set by `schedule` and `idle`, connects object events to script
// procedures, and replaces an ending script by the one it relays to, by the
// one that called it, or by nothing (the finish callback tells the host).
//
// Nothing here needs a display: ScriptTick runs once per pass of the host's
// loop, from an idle task that the first interpreter adds to the application
// when there is one, or from the host itself (mpstool's headless loop).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/functor.h"
#include "engine/platform/lifetime.h"
#include "engine/script/loader.h"
#include "engine/script/object.h"
#include "engine/script/program.h"

class ZQScriptInterpreter;

// Status values of an interpreter.
constexpr int32_t kScriptOneStatement = 0;    // the run loop stops after this statement
constexpr int32_t kScriptRunOn = 1;           // the run loop goes on in the same pass
constexpr int32_t kScriptStopped = 333;       // not started, waiting for a play, or on a stop marker
constexpr int32_t kScriptHandlerEnded = 777;  // a handler ended, or an event came while events are suspended

// Connects an object's event (or a class's init handler, or a timer run) to
// the procedure that handles it.
class ZQScriptEventBinding : public ZQLifetime {
 public:
  enum Timer { kNoTimer, kScheduleTimer, kIdleTimer };

  int32_t entry = 0;  // the handler's first item
  bool has_object = false;
  ZQWeak<ZQScriptObject> object;   // null once the object is destroyed
  bool has_variable_name = false;  // false for a binding made for a copy
  std::string variable_name;       // the variable through which the script named the object
  std::string event_name;
  Timer timer = kNoTimer;

 protected:
  ~ZQScriptEventBinding() override = default;
};

class ZQScriptInterpreter : public ZQLifetime {
 public:
  // Loads the script; an interpreter whose script does not load stays inert.
  explicit ZQScriptInterpreter(const std::string& script_name, ZQScriptStreamFactory factory = nullptr);
  ZQScriptInterpreter(const ZQScriptInterpreter&) = delete;
  ZQScriptInterpreter& operator=(const ZQScriptInterpreter&) = delete;

  // Statements run from the next pass on.
  void Start();
  int32_t Status() const { return status_; }
  // Called each time a script is unloaded, which happens before every load
  // and when a script ends with nothing after it.
  void SetFinishCallback(const ZQFunctor* callback) { finish_callback_.Set(callback); }
  // Runs at every `yield` statement; reads Status().
  void SetYieldCallback(const ZQFunctor* callback) { yield_callback_.Set(callback); }

  // Unloads the current script and loads `name`; true when it loaded.
  bool LoadScript(const std::string& name);
  // Deletes every binding, frees the program and releases the variable table
  // (deleting every object a variable owns); runs the finish callback.
  void UnloadScript();
  // Loads the script that called this one, or unloads when there is none.
  void PopPendingScript();

  // One step: the statement at the position, or with a binding, first the
  // entry into its handler.
  void ExecuteStatement(ZQScriptEventBinding* binding);
  // One pass; true when a script ended in it.
  bool RunScript();
  // Runs a due timer procedure; true when one took this pass.
  bool ScheduleTick();
  // When RunScript next has work, in milliseconds from the clock's `now`
  // (kIdleDueNextFrame, a pause's end, the next scheduler tick for a timer
  // procedure, or kIdleNotDue while the script waits for an event).
  uint32_t MillisecondsUntilWork(uint32_t now, uint32_t next_tick) const;
  // Runs the handler of a binding (the callback that `set` installs).
  void RunEventHandler(ZQScriptEventBinding* binding);

  bool IsLoaded() const { return loaded_; }
  bool IsWaiting() const { return frame_.waiting; }
  bool IsPlayWaiting() const { return play_waiting_; }
  bool IsHandlerActive() const { return handler_active_; }
  bool AcceptsEvents() const { return accepting_events_; }
  int32_t Position() const { return frame_.position; }
  const std::string& ScriptName() const { return script_name_; }

 protected:
  ~ZQScriptInterpreter() override;
  // Deletes the event bindings and leaves the scheduler; the last
  // interpreter releases the variable table.
  void OnDestroy() override;

 private:
  friend class ZQPlayCompletion;

  struct LoopEntry {
    int16_t value = 0;
    int16_t direction = 0;
    int16_t limit = 0;
    int16_t step = 0;
    int32_t exit = -1;  // the loop's exit position; -1 when unknown
  };
  // The state that an event handler saves from the main line and gives back.
  struct Frame {
    int32_t position = 0;
    bool waiting = false;
    int32_t call_depth = 0;
    int condition = 1;
    uint32_t pause_deadline = 0;  // the millisecond time a `pause` of this frame ends; 0 none
  };

  void Reset();
  void BeginEventHandler(int32_t entry);
  void EndEventHandler();
  void SetReceiver(const ZQScriptEventBinding& binding);
  void RunTimer(ZQScriptEventBinding::Timer timer, int32_t entry);

  // Word lists and their words.
  std::vector<int32_t> Words(const ZQScriptItem& item) const;
  static std::string TextOf(int32_t index);
  void Jump(int32_t target);
  bool ProcedureEntry(const std::string& reference, int32_t& entry) const;

  // Alerts, stops this script where it is and ends the program with exit code 1.
  void FatalError(const std::string& reason);
  void Call(const std::vector<int32_t>& words);
  void ProcedureHead(const std::vector<int32_t>& words);
  void ForStart(const std::vector<int32_t>& words);
  void ForStep(const std::vector<int32_t>& words);
  void Say(const std::vector<int32_t>& words);
  void Return();
  void Assign(const std::vector<int32_t>& words);
  void Drop(const std::vector<int32_t>& words);
  size_t DropStatement(const std::vector<int32_t>& words, size_t index);
  void Command(const std::vector<int32_t>& words);
  void Timer(ZQScriptEventBinding::Timer timer, const std::vector<int32_t>& words);
  void Pause(const std::vector<int32_t>& words);
  void Set(const std::vector<int32_t>& words);
  void Get(const std::vector<int32_t>& words);
  void Play(const std::vector<int32_t>& words);
  void Relay(const std::vector<int32_t>& words);

  ZQScriptStreamFactory factory_;
  ZQHeldFunctor finish_callback_;
  ZQHeldFunctor yield_callback_;
  ZQScriptProgram program_;
  std::vector<int32_t> call_stack_;
  std::string script_name_;
  std::vector<LoopEntry> loops_;
  int32_t idle_procedure_ = 0;
  int32_t schedule_procedure_ = 0;
  int32_t schedule_count_ = 0;
  int32_t idle_count_ = 0;
  int32_t schedule_period_ = 0;
  int32_t idle_period_ = 0;
  bool play_waiting_ = false;
  ZQWeak<ZQScriptObject> play_object_;  // the object a `play ... }` waits for
  bool loaded_ = false;
  bool accepting_events_ = true;
  bool handler_active_ = false;
  bool started_ = false;
  int32_t handler_call_depth_ = 0;
  int32_t status_ = 0;
  Frame frame_;
  Frame saved_;
};

// ---- Process-wide parts ----

// The body of the interpreters' idle task: once per pass of the host's loop.
void ScriptTick();
// When ScriptTick next has work, in milliseconds from the clock's `now`: the
// idle task's due time.
uint32_t MillisecondsUntilScriptTick(uint32_t now);
// Event handlers run to their end inside the call that fired the event.
void SetSyncEventHandlers(bool flag);
// Deletes the first binding of the object for the event (every binding of
// the object when `event_name` is null).
void UnbindEventHandlers(const ZQScriptObject* object, const char* event_name);
// The clone hook of a bound event: gives the copy a binding of its own.
void CopyEventBinding(ZQScriptEventBinding* binding, ZQScriptEventClone* clone);
int CountScriptEventBindings();
// Names of the scripts that called the running ones, most recent last.
const std::vector<std::string>& PendingScripts();

// Where `say` lines go; by default they are appended to "debug.txt" in the
// current folder. A null hook restores the default.
using ZQScriptSayHook = void (*)(std::string_view line);
void SetScriptSayHook(ZQScriptSayHook hook);
// Writes a line of the game's own where `say` lines go (the debug log).
void WriteScriptDebugLine(std::string_view line);

// `quit` (exit code 0) and a fatal script error (a script not found, empty,
// unreadable or too long, or calls nested past the call stack; exit code 1)
// end the application's loop after the pass in progress, and call this hook,
// which tells the host the exit code.
using ZQScriptQuitHook = void (*)(int exit_code);
void SetScriptQuitHook(ZQScriptQuitHook hook);
// Ends the program the same way with an exit code of the caller's: for
// script objects whose failure the game cannot go on from.
void RequestProgramEnd(int exit_code);

// Most statements one script runs in one pass in run-on mode (and one
// handler at once), so that a script looping without yield cannot hang the
// program; the rest runs in the following passes.
void SetScriptStepLimit(size_t steps);

// Forgets every process-wide scheduler state (tests and tools that start over).
void ResetScriptScheduler();
