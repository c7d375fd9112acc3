/*
 * Runs compiled scripts statement by statement inside the application's loop. A scheduler tick
 * visits the running interpreters in turn; an interpreter fires its due timers, then executes
 * program items until it waits, stops, ends or reaches the step limit. Events come in from outside
 * that pass: a binding starts a handler that borrows the interpreter's frame and gives it back at
 * its return. The interpreters share one variable table and one scheduler state, including the
 * event bindings. Replacing a script is deferred: a statement marks the interpreter as ending, and
 * the tick loads the successor after the pass.
 */
#include "engine/script/interpreter.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/script/command.h"
#include "engine/script/numbers.h"
#include "engine/script/variable.h"
#include "host/clock.h"
#include "host/files.h"

namespace {

// Return positions the call stack holds. It is allocated in full when a script loads, and a call
// beyond it is a fatal script error.
constexpr size_t kCallStackSize = 2048;
// Nested counting loops at most; a further one is skipped without an error.
constexpr size_t kLoopStackSize = 128;
// A `call` follows a name to the variable it names at most this often.
constexpr int kLongestNameChain = 64;
// Handlers that fire events whose handlers fire events... nest this deep at most.
constexpr int kDeepestHandlers = 32;
// `say` compares with >=, so a line holds at most 2,047 characters.
constexpr size_t kLongestSayLine = 2048;
constexpr uint32_t kTickMilliseconds = 100;

// Appends one line to debug.txt. Opening an existing file is tried first and creation only when
// that fails; the write then starts at the end. The line is dropped silently when the file cannot
// be opened, measured or positioned.
void WriteDebugLine(std::string_view line) {
  host::File file;
  if (!file.Open("debug.txt", host::OpenMode::kReadWrite) && !file.Open("debug.txt", host::OpenMode::kCreate)) return;
  const int64_t end = file.Size();
  if (end < 0 || !file.Seek(end)) return;
  std::string text(line);
  text += '\n';
  file.Write(text.data(), text.size());
}

// State shared by the interpreters. While `ending` is set, no pass executes further statements and
// arriving events are dropped, until ScriptTick has replaced the script.
struct SchedulerState {
  // Weak, so an interpreter destroyed during a pass reads as null instead of leaving a dangling
  // entry.
  std::vector<ZQWeak<ZQScriptInterpreter>> running;
  std::vector<ZQScriptEventBinding*> bindings;  // owned, in creation order
  std::vector<std::string> pending_scripts;
  uint32_t last_tick = 0;
  // True during a pass that starts more than kTickMilliseconds after the last counted tick; it
  // lets RunScript advance the timer counters.
  bool tick = false;
  // When set, the end of a handler gets a status of its own and the interrupted pass gets its old
  // status back.
  bool sync_handlers = false;
  ZQScriptInterpreter* ending = nullptr;
  // Table index of the variable whose text names the next script; 0 means none, and the pending
  // scripts are used instead.
  int32_t relay_target = 0;
  int handler_depth = 0;
  size_t step_limit = 100000;
  ZQScriptSayHook say = WriteDebugLine;
  ZQScriptQuitHook quit = nullptr;
  // The interpreters' idle task in the application's loop, while interpreters exist.
  ZQOwned<ZQIdleTask> idle_task;
};

SchedulerState& State() {
  static SchedulerState state;
  return state;
}

ZQScriptVariableTable& Table() { return ZQScriptVariableTable::Get(); }

bool StartsWith(const std::string& text, char c) { return !text.empty() && text[0] == c; }

// The record a word stands for (a dotted name gives the variable it names).
// Null only when native code released the table under a running statement.
ZQScriptVariable* Resolved(int32_t index) { return Table().At(Table().Resolve(index)); }

ZQScriptObject* ObjectOf(int32_t index) {
  ZQScriptVariable* record = Resolved(index);
  return record ? record->Object() : nullptr;
}

// The index is used as it stands, without following a dotted name. A missing record gives 0, which
// Timer and Pause treat as nothing to do.
double RealOf(int32_t index) {
  ZQScriptVariable* record = Table().At(index);
  return record ? record->Real() : 0;
}

// Statuses that hand control back to whoever drives the pass. kScriptRunOn is not among them, so a
// `yield` that sets it goes on in the same pass.
bool IsPassEnd(int32_t status) {
  return status == kScriptOneStatement || status == kScriptStopped || status == kScriptHandlerEnded;
}

// The binding leaves the list before it is destroyed, so code that runs during the destruction
// cannot find it there. Handlers still installed hold it weakly and then do nothing.
void DeleteBinding(ZQScriptEventBinding* binding) {
  auto& bindings = State().bindings;
  bindings.erase(std::remove(bindings.begin(), bindings.end(), binding), bindings.end());
  DestroyObject(binding);
}

// Matches are collected first because DeleteBinding erases from the very list being walked, which
// would invalidate the loop's iterators.
void DeleteBindingsWhere(bool (*matches)(const ZQScriptEventBinding&)) {
  auto& bindings = State().bindings;
  std::vector<ZQScriptEventBinding*> doomed;
  for (ZQScriptEventBinding* binding : bindings) {
    if (matches(*binding)) doomed.push_back(binding);
  }
  for (ZQScriptEventBinding* binding : doomed) DeleteBinding(binding);
}

void DeleteAllBindings() {
  DeleteBindingsWhere([](const ZQScriptEventBinding&) { return true; });
}

// The list takes ownership at once; a binding must be given up through DeleteBinding, not by a
// plain delete.
ZQScriptEventBinding* NewBinding() {
  auto* binding = new ZQScriptEventBinding;
  State().bindings.push_back(binding);
  return binding;
}

// The signed difference keeps the test right when the 32-bit clock wraps: deadline 0xFFFFFFF0 and
// time 0x10 differ by 32, so it is reached. At the exact deadline the answer is still false.
// Deadlines must lie less than 2^31 milliseconds ahead.
bool TimeReached(uint32_t deadline) { return static_cast<int32_t>(host::NowMilliseconds() - deadline) > 0; }

}  // namespace

// The handler that `set` installs in an event: runs the binding's procedure,
// unless the binding or the interpreter is gone.
class ZQScriptHandlerCall : public ZQFunctor {
 public:
  ZQScriptHandlerCall(ZQScriptInterpreter* interpreter, ZQScriptEventBinding* binding)
      : interpreter_(interpreter), binding_(binding) {}

  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    ZQScriptInterpreter* interpreter = interpreter_.Get();
    ZQScriptEventBinding* binding = binding_.Get();
    if (interpreter && binding) interpreter->RunEventHandler(binding);
  }
  // The copy refers to the same binding until SetBinding gives it another, as CopyEventBinding
  // does for a cloned object.
  ZQFunctor* Clone() const override { return new ZQScriptHandlerCall(*this); }
  void SetBinding(ZQScriptEventBinding* binding) { binding_.Reset(binding); }

 private:
  ZQWeak<ZQScriptInterpreter> interpreter_;
  ZQWeak<ZQScriptEventBinding> binding_;
};

namespace {

// An event's clone hook: copies of the object get a binding of their own.
class CloneHook : public ZQFunctor {
 public:
  explicit CloneHook(ZQScriptEventBinding* binding) : binding_(binding) {}
  // The argument carries a pointer to the clone's description as an integer. If the original
  // binding is gone, the copy gets none.
  void InvokeWith(ZQValue argument) override {
    if (ZQScriptEventBinding* binding = binding_.Get()) {
      CopyEventBinding(binding, reinterpret_cast<ZQScriptEventClone*>(argument));
    }
  }
  // Without an argument there is no cloned object to bind.
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new CloneHook(*this); }

 private:
  ZQWeak<ZQScriptEventBinding> binding_;
};

}  // namespace

// The completion callback of `play ... }`: the script goes on.
class ZQPlayCompletion : public ZQFunctor {
 public:
  explicit ZQPlayCompletion(ZQScriptInterpreter* interpreter) : interpreter_(interpreter) {}
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    // Lifts the wait and nothing more: no statement runs from inside the callback, the script
    // resumes when a later pass executes it.
    if (ZQScriptInterpreter* interpreter = interpreter_.Get()) interpreter->play_waiting_ = false;
  }
  ZQFunctor* Clone() const override { return new ZQPlayCompletion(*this); }

 private:
  ZQWeak<ZQScriptInterpreter> interpreter_;
};

// ---- Lifecycle ----

ZQScriptInterpreter::ZQScriptInterpreter(const std::string& script_name, ZQScriptStreamFactory factory)
    : factory_(factory) {
  SchedulerState& state = State();
  // The first interpreter created while an application exists starts the idle task; later ones
  // find it running. The due function lets the loop sleep until a script has work.
  if (!state.idle_task && GetApplication()) {
    ZQFunctionBinder tick([](ZQValue) { ScriptTick(); }, 0);
    state.idle_task = StartIdleTask(tick);
    state.idle_task->SetDue(MillisecondsUntilScriptTick);
  }
  Table().Initialize();
  LoadScript(script_name);
  // Joins the scheduler only with a loaded script. It still executes nothing until Start is
  // called.
  if (loaded_) State().running.emplace_back(this);
}

ZQScriptInterpreter::~ZQScriptInterpreter() = default;

void ZQScriptInterpreter::OnDestroy() {
  SchedulerState& state = State();
  DeleteAllBindings();
  auto& running = state.running;
  // Entries of interpreters already gone are removed too, so the list is empty exactly when no
  // live one remains.
  running.erase(std::remove_if(running.begin(), running.end(),
                               [this](const ZQWeak<ZQScriptInterpreter>& i) { return !i.Get() || i.Get() == this; }),
                running.end());
  // The variable table is shared, so it is released only with the last interpreter.
  if (running.empty()) {
    state.idle_task.reset();  // leaves the application's idle list
    Table().Release();
  }
  // ScriptTick reads `ending` after its loop; clearing it here keeps it from using an interpreter
  // destroyed during that loop.
  if (state.ending == this) state.ending = nullptr;
}

void ZQScriptInterpreter::Start() {
  if (loaded_) started_ = true;
}

// Clears what belongs to one run: waits, timers, frames and loops. The program and the variable
// table are left to UnloadScript and LoadScript.
void ZQScriptInterpreter::Reset() {
  handler_active_ = play_waiting_ = started_ = false;
  play_object_.Reset();
  idle_count_ = idle_period_ = schedule_period_ = schedule_count_ = 0;
  schedule_procedure_ = idle_procedure_ = 0;
  handler_call_depth_ = 0;
  status_ = 0;
  frame_ = saved_ = Frame{};
  // A `suspend` in the previous script must not keep the next one from receiving events.
  accepting_events_ = true;
  loops_.clear();
}

// Leaves a table with just the predefined variables and no bindings. With nothing loaded, only the
// callback at the end runs, and since LoadScript unloads first, every load fires that callback as
// well.
void ZQScriptInterpreter::UnloadScript() {
  if (loaded_) {
    started_ = false;
    DeleteAllBindings();
    program_ = {};
    call_stack_.clear();
    Table().Release();
    Table().Initialize();
    loaded_ = false;
  }
  finish_callback_.Invoke();
}

// On success the script is loaded but not started: the caller must do that, because Reset has
// cleared `started_`. An empty name just leaves the interpreter without a script.
bool ZQScriptInterpreter::LoadScript(const std::string& name) {
  script_name_ = name.substr(0, kLongestScriptName);
  UnloadScript();
  Reset();
  if (name.empty()) return false;
  // Every script starts from a table that holds only the predefined variables.
  if (Table().Count() != ZQScriptVariableTable::kPredefinedCount) {
    Table().Release();
    Table().Initialize();
  }
  ZQScriptCompilation compilation = LoadScriptProgram(name, factory_, program_);
  for (const std::string& alert : compilation.alerts) ShowAlert(alert);
  if (compilation.outcome == ZQScriptCompilation::kCompiled) {
    // Sized in full here, so Call can store by index and needs no growth check beyond its depth
    // limit.
    call_stack_.assign(kCallStackSize, 0);
    loaded_ = true;
    return true;
  }
  // A failed compilation may have added variables, so the table is rebuilt. Only the fatal outcome
  // ends the program; otherwise the interpreter stays empty.
  program_ = {};
  Table().Release();
  Table().Initialize();
  if (compilation.outcome == ZQScriptCompilation::kFatal) RequestProgramEnd(1);
  return false;
}

// Pending scripts form a stack. If A calls B and B calls C, the stack is A, B: when C ends B
// starts again from its beginning, and after it A. A name that fails to load is used up, and
// nothing is started in its place.
void ZQScriptInterpreter::PopPendingScript() {
  auto& pending = State().pending_scripts;
  if (pending.empty()) return UnloadScript();
  const std::string name = pending.back();
  pending.pop_back();
  if (LoadScript(name)) started_ = true;
}

// ---- Scheduler ----

void ScriptTick() {
  // One scheduler pass: count time, run the interpreters, then replace a script that asked to end.
  SchedulerState& state = State();
  if (state.running.empty()) return;
  ZQDispatchScope dispatch;
  const uint32_t now = host::NowMilliseconds();
  // Zero stands for a clock not yet set, so the first pass only records the time.
  if (state.last_tick == 0) {
    state.last_tick = now;
  } else if (now - state.last_tick > kTickMilliseconds) {
    // A late pass counts one tick, however long the delay: after a gap of 350 ms the timers
    // advance by one, not by three.
    state.tick = true;
    state.last_tick = now;
  }
  // A copy, because statements can create or destroy interpreters and so change the list during
  // the loop.
  const std::vector<ZQWeak<ZQScriptInterpreter>> running = state.running;
  for (const auto& weak : running) {
    ZQScriptInterpreter* interpreter = weak.Get();
    // True means a script is ending. The interpreters after it get no turn in this pass.
    if (interpreter && interpreter->RunScript()) break;
  }
  state.tick = false;
  // Done here, once the statement that asked for it has returned, because loading frees the
  // program and the variables that statement was using.
  if (ZQScriptInterpreter* ending = state.ending) {
    DeleteAllBindings();
    if (state.relay_target) {
      // The next script's name is read before the table is released.
      ZQScriptVariable* target = Table().At(state.relay_target);
      const std::string name = target ? target->Text() : std::string();
      if (ending->LoadScript(name)) ending->Start();
      state.relay_target = 0;
    } else {
      ending->PopPendingScript();
    }
    // Cleared last, so events fired while the next script loads are dropped rather than run
    // against a half-built state.
    state.ending = nullptr;
  }
}

// Estimates when this interpreter next needs a pass. Timers are weighed in every case, since they
// can fire while the main line waits or stands at its end.
uint32_t ZQScriptInterpreter::MillisecondsUntilWork(uint32_t now, uint32_t next_tick) const {
  // Timer procedures count scheduler ticks, which pass only while the script ticks.
  const uint32_t timers = schedule_procedure_ || idle_procedure_ ? IdleDueAt(now, next_tick) : kIdleNotDue;
  if (!started_ || (play_waiting_ && play_object_.Get())) return timers;
  if (play_waiting_) return kIdleDueNextFrame;  // the object waited for is gone
  if (!frame_.waiting) {
    // The script stays on the end of its program.
    const bool ended = frame_.position < 0 || static_cast<size_t>(frame_.position) >= program_.items.size() ||
                       program_.items[static_cast<size_t>(frame_.position)].code == kOpEnd;
    return ended ? timers : kIdleDueNextFrame;
  }
  // One millisecond is added because TimeReached needs the clock past the deadline: a pause until
  // 5000 ends at 5001. A `wait` has no deadline, so only timers count for it.
  if (frame_.pause_deadline) return std::min(timers, IdleDueAt(now, frame_.pause_deadline + 1));
  return timers;
}

uint32_t MillisecondsUntilScriptTick(uint32_t now) {
  const SchedulerState& state = State();
  if (state.running.empty()) return kIdleNotDue;
  // An ending script has to be replaced, and an unset clock has to be started, without delay.
  if (state.ending || state.last_tick == 0) return kIdleDueNextFrame;
  // A tick is counted once more than a tick's time has passed.
  const uint32_t next_tick = state.last_tick + kTickMilliseconds + 1;
  uint32_t until = kIdleNotDue;
  for (const auto& weak : state.running) {
    if (const ZQScriptInterpreter* interpreter = weak.Get()) {
      until = std::min(until, interpreter->MillisecondsUntilWork(now, next_tick));
    }
  }
  return until;
}

// Returns true when a script is ending, which stops the scheduler's loop. That includes an end
// requested by an event handler between passes: then no statement runs here at all.
bool ZQScriptInterpreter::RunScript() {
  SchedulerState& state = State();
  // True means that a timer procedure's first statement has used up this turn.
  if (state.tick && ScheduleTick()) return false;
  size_t steps = 0;
  while (!state.ending) {
    ExecuteStatement(nullptr);
    if (IsPassEnd(status_) || frame_.waiting) return false;
    // A script that loops without waiting gives way here and goes on from the same position in the
    // next pass.
    if (++steps >= state.step_limit) return false;
  }
  // `relay` and the call of another script leave the negated table index as the status: -7 means
  // the text of record 7 names the next script. Indexes 0 and 1 cannot be passed on this way.
  if (status_ < -1) state.relay_target = -status_;
  return true;
}

// The binding is a temporary that never enters the shared list. It is needed only to enter the
// handler and run its first item; the remaining items run from the frame as ordinary statements.
void ZQScriptInterpreter::RunTimer(ZQScriptEventBinding::Timer timer, int32_t entry) {
  const ZQOwned<ZQScriptEventBinding> binding = MakeOwned<ZQScriptEventBinding>();
  binding->entry = entry;
  binding->timer = timer;
  ExecuteStatement(binding.get());
}

// Counts one tick and starts a timer procedure that is due. The comparison is strict: a period of
// 9 ticks fires on the tenth. The result tells RunScript whether to give up the rest of its turn.
bool ZQScriptInterpreter::ScheduleTick() {
  ++schedule_count_;
  ++idle_count_;
  if (schedule_procedure_ && schedule_period_ < schedule_count_) {
    const int32_t entry = schedule_procedure_;
    schedule_procedure_ = 0;  // runs once
    // A scheduled procedure also counts as activity, so the idle count starts again.
    schedule_count_ = idle_count_ = 0;
    RunTimer(ZQScriptEventBinding::kScheduleTimer, entry);
    // kScriptHandlerEnded, as set when events are suspended, lets the idle timer have its chance
    // in the same tick.
    if (status_ != kScriptHandlerEnded) return status_ >= 0;
  }
  if (idle_procedure_ && idle_period_ < idle_count_) {
    // Unlike `schedule`, the idle procedure stays installed and fires again after another full
    // period.
    idle_count_ = 0;
    RunTimer(ZQScriptEventBinding::kIdleTimer, idle_procedure_);
    if (status_ != kScriptHandlerEnded) return status_ >= 0;
  }
  return false;
}

void ZQScriptInterpreter::RunEventHandler(ZQScriptEventBinding* binding) {
  SchedulerState& state = State();
  if (state.ending) return;  // a script is ending: the event is dropped
  // The object the event belonged to is gone, so the event is dropped. A binding for a class has
  // no object and passes.
  if (binding->has_object && !binding->object.Get()) return;
  if (state.handler_depth >= kDeepestHandlers) return;
  ++state.handler_depth;
  ZQDispatchScope dispatch;
  // The event may arrive in the middle of a statement of this same interpreter. With sync handlers
  // the status is put back afterwards, so the interrupted pass does not take the handler's end for
  // its own.
  const int32_t remembered = status_;
  // A leftover end status would stop the loop below after the handler's first statement.
  if (state.sync_handlers) status_ = kScriptRunOn;
  // This first step enters the handler. The handler may delete its own binding, so `binding` must
  // not be used after it.
  ExecuteStatement(binding);
  for (size_t steps = 0;; ++steps) {
    // Recorded now, because restoring the status below would lose the index of the next script.
    if (state.ending && status_ < -1) state.relay_target = -status_;
    // Without sync handlers the handler's end sets no status, so this loop can carry on into the
    // main line until something else stops it.
    if (IsPassEnd(status_) || state.ending || frame_.waiting || steps >= state.step_limit) break;
    ExecuteStatement(nullptr);
  }
  if (state.sync_handlers) status_ = remembered;
  --state.handler_depth;
}

// Saves the main line's whole frame, call depth included: calls made by the handler are stacked
// above those of the main line. There is room for one saved frame, so a handler already active
// must be ended first.
void ZQScriptInterpreter::BeginEventHandler(int32_t entry) {
  saved_ = frame_;
  handler_active_ = true;
  // A handler runs even while the main line waits; EndEventHandler brings that wait back.
  frame_.waiting = false;
  frame_.pause_deadline = 0;  // the main line's pause stays with the main line
  frame_.position = entry;
}

// What the handler did to position, condition or waiting is discarded. `drop stack` and `drop
// wait` therefore change the saved frame as well.
void ZQScriptInterpreter::EndEventHandler() {
  frame_ = saved_;
  handler_active_ = false;
}

// Tells the handler what triggered it: a timer's name, the object of the event or, for a class
// handler, the object current at the time. With no current object the receiver keeps its previous
// value.
void ZQScriptInterpreter::SetReceiver(const ZQScriptEventBinding& binding) {
  ZQScriptVariable* receiver = Table().At(ZQScriptVariableTable::kReceiver);
  if (!receiver) return;
  if (binding.timer != ZQScriptEventBinding::kNoTimer) {
    receiver->SetText(binding.timer == ZQScriptEventBinding::kScheduleTimer ? "schedule" : "idle");
  } else if (binding.has_object) {
    receiver->BindObject(binding.object.Get());
  } else if (ZQScriptObject* current = CurrentScriptObject()) {
    receiver->BindObject(current);
  }
}

// ---- Executor ----

std::vector<int32_t> ZQScriptInterpreter::Words(const ZQScriptItem& item) const {
  // The operand is a start index into the shared symbol list, and the words run up to a -1. With
  // operand 4 and symbols 12, 7, -1 from there, the words are 12 and 7.
  std::vector<int32_t> words;
  for (size_t s = static_cast<size_t>(std::max<int32_t>(item.operand, 0));
       s < program_.symbols.size() && program_.symbols[s] != -1; ++s) {
    words.push_back(program_.symbols[s]);
  }
  return words;
}

std::string ZQScriptInterpreter::TextOf(int32_t index) {
  ZQScriptVariable* record = Table().At(index);
  return record ? record->Text() : std::string();
}

void ZQScriptInterpreter::Jump(int32_t target) {
  // A break or continue outside a loop has no target: it does nothing.
  if (target < 0 || static_cast<size_t>(target) >= program_.items.size()) return;
  frame_.position = target;
  // Jumping to the exit of the innermost loop drops its entry, whether the loop ran out or was
  // left by a break. Other targets leave the loop stack alone.
  if (!loops_.empty() && target == loops_.back().exit) loops_.pop_back();
}

// A procedure is referred to by text such as "+40", the item index of its head. The item after the
// head must exist too, since Timer and Set start there: in a program of 50 items the highest entry
// is 48.
bool ZQScriptInterpreter::ProcedureEntry(const std::string& reference, int32_t& entry) const {
  if (!StartsWith(reference, '+')) return false;
  entry = script_numbers::ReadInteger(reference);
  return entry >= 0 && static_cast<size_t>(entry) + 1 < program_.items.size();
}

void ZQScriptInterpreter::ExecuteStatement(ZQScriptEventBinding* binding) {
  ZQDispatchScope dispatch;
  // The words of one statement share one budget: an expression that would
  // never end fails, and the statement goes on with its source text.
  ZQEvaluationBudget budget;
  if (play_waiting_ && !play_object_.Get()) play_waiting_ = false;  // the object waited for is gone
  // Also refuses events and timers: they are not queued for later.
  if (!started_ || play_waiting_) {
    status_ = kScriptStopped;
    return;
  }
  if (binding) {
    if (!accepting_events_) {
      status_ = kScriptHandlerEnded;
      return;
    }
    SetReceiver(*binding);
    // Counts the calls made since the handler began, so Return can tell the handler's own end from
    // the end of a procedure it called.
    handler_call_depth_ = 0;
    // Without this the abandoned handler's frame would be saved as the main line, and the real
    // main line would be lost.
    if (handler_active_) EndEventHandler();  // the interrupted handler is abandoned
    BeginEventHandler(binding->entry);
  }
  if (frame_.pause_deadline && TimeReached(frame_.pause_deadline)) {
    frame_.pause_deadline = 0;
    frame_.waiting = false;
  }
  // The status is left as it was; the callers look at `frame_.waiting` for themselves.
  if (frame_.waiting) return;
  if (frame_.position < 0 || static_cast<size_t>(frame_.position) >= program_.items.size()) {
    if (State().sync_handlers) status_ = kScriptStopped;
    return;
  }
  // The position moves on before the statement runs, so jumps can overwrite it and Call finds its
  // return address in it. The item is copied because a statement may lead to another program being
  // loaded.
  const ZQScriptItem item = program_.items[static_cast<size_t>(frame_.position++)];
  const std::vector<int32_t> words =
      OperandKindOf(item.code) == ZQOperandKind::kWordList ? Words(item) : std::vector<int32_t>();
  switch (item.code) {
    case kOpCall: return Call(words);
    case kOpProcedure: return ProcedureHead(words);
    case kOpForStart: return ForStart(words);
    case kOpForStep: return ForStep(words);
    case kOpJumpIfFalse:
      // The operand of a jump is an item index, not a word list, so no words are collected for it.
      if (frame_.condition != 1) Jump(item.operand);
      return;
    case kOpJump: return Jump(item.operand);
    // False means text that starts with '0': "0" and "0.5" are false, while "no", an empty text
    // and a missing word are true.
    case kOpIf: frame_.condition = words.empty() || !StartsWith(TextOf(words[0]), '0') ? 1 : 0; return;
    case kOpNothing:
    case kOpDebug: return;
    case kOpSay: return Say(words);
    case kOpReturn: return Return();
    case kOpAssign: return Assign(words);
    case kOpDrop: return Drop(words);
    case kOpCommand: return Command(words);
    case kOpWait: frame_.waiting = true; return;
    case kOpIdle: return Timer(ZQScriptEventBinding::kIdleTimer, words);
    case kOpSchedule: return Timer(ZQScriptEventBinding::kScheduleTimer, words);
    case kOpExit:
      started_ = false;
      // The script is not unloaded here; ScriptTick does that and then starts the last pending
      // script, if there is one.
      State().ending = this;
      return;
    case kOpSuspend: accepting_events_ = false; return;
    case kOpResume: accepting_events_ = true; return;
    case kOpPause: return Pause(words);
    case kOpSet: return Set(words);
    case kOpGet: return Get(words);
    case kOpYield:
      // A word of exactly two characters ends the pass here; otherwise the script runs on. The
      // callback is invoked in both cases.
      status_ = !words.empty() && TextOf(words[0]).size() == 2 ? kScriptOneStatement : kScriptRunOn;
      yield_callback_.Invoke();
      return;
    case kOpPlay: return Play(words);
    case kOpRelay: return Relay(words);
    case kOpQuit: RequestProgramEnd(0); return Relay(words);
    default:
      // A stop marker (the end of the program among them): the script stays on it.
      --frame_.position;
      if (State().sync_handlers) status_ = kScriptStopped;
      return;
  }
}

void ZQScriptInterpreter::Call(const std::vector<int32_t>& words) {
  if (words.empty()) return;
  // The word's text, and while that names another variable, that one's text.
  int32_t named = words[0];
  std::string text = TextOf(named);
  for (int step = 0; step < kLongestNameChain; ++step) {
    const int next = Table().Find(text);
    // Ends the chain at text that names no variable, or at a variable whose text is its own name.
    if (next < 0 || next == named) break;
    named = next;
    text = TextOf(named);
  }
  int32_t entry = 0;
  if (StartsWith(text, '+')) {
    if (!ProcedureEntry(text, entry)) return;
    if (static_cast<size_t>(frame_.call_depth) >= kCallStackSize) {
      return FatalError("calls nested more than " + std::to_string(kCallStackSize) + " deep");
    }
    // The position already points past the call, so it is the return address, and the item before
    // it is the call itself. ProcedureHead relies on that.
    call_stack_[static_cast<size_t>(frame_.call_depth++)] = frame_.position;
    // Execution enters at the head, not after it, because the head hands the arguments over.
    frame_.position = entry;
    if (handler_active_) ++handler_call_depth_;
    return;
  }
  // Another script: it replaces this one, which starts again when it ends.
  State().pending_scripts.push_back(script_name_);
  // The negated index of the last variable in the chain; its text is the name of the script to
  // load.
  status_ = -named;
  started_ = false;
  State().ending = this;
}

void ZQScriptInterpreter::FatalError(const std::string& reason) {
  ShowAlert(script_name_ + ": " + reason);
  started_ = false;
  status_ = kScriptStopped;
  RequestProgramEnd(1);
}

void ZQScriptInterpreter::ProcedureHead(const std::vector<int32_t>& words) {
  if (frame_.call_depth == 0) {
    // The main line reached a definition: it goes on after the body.
    size_t end = static_cast<size_t>(frame_.position);
    while (end < program_.items.size() && program_.items[end].code != kOpReturn) ++end;
    // With the head at item 10 and its return at 20, execution goes on at 21. If no return
    // follows, it stops at the last item.
    frame_.position = static_cast<int32_t>(std::min(end + 1, program_.items.size() - 1));
    return;
  }
  // Entered by `call`: the parameters receive the texts of the arguments.
  const int32_t caller = call_stack_[static_cast<size_t>(frame_.call_depth - 1)] - 1;
  if (caller < 0 || static_cast<size_t>(caller) >= program_.items.size() ||
      program_.items[static_cast<size_t>(caller)].code != kOpCall) {
    return;
  }
  const std::vector<int32_t> arguments = Words(program_.items[static_cast<size_t>(caller)]);
  // Both lists are matched from their second word. Surplus arguments are ignored, and parameters
  // without an argument keep their old text. Parameters are ordinary variables of the shared
  // table, so a nested call of the same procedure overwrites them.
  for (size_t i = 1; i < arguments.size() && i < words.size(); ++i) {
    if (ZQScriptVariable* parameter = Table().At(words[i])) parameter->SetText(TextOf(arguments[i]));
  }
}

void ZQScriptInterpreter::ForStart(const std::vector<int32_t>& words) {
  if (words.size() < 2) return;
  // The position is already on the step item. The conditional jump behind it carries the loop's
  // exit, which Jump later compares with its target.
  const size_t test = static_cast<size_t>(frame_.position) + 1;  // the item after the step
  const int32_t exit =
      test < program_.items.size() && program_.items[test].code == kOpJumpIfFalse ? program_.items[test].operand : -1;
  if (loops_.size() >= kLoopStackSize) {
    Jump(exit);  // no room for another loop: it is skipped
    return;
  }
  // Loop values are cut to 16 bits, so the range is -32,768 to 32,767.
  auto integer = [](int32_t index) {
    ZQScriptVariable* record = Table().At(index);
    return static_cast<int16_t>(record ? record->Integer() : 0);
  };
  LoopEntry loop;
  loop.value = integer(words[1]);
  if (words.size() >= 3) {
    loop.limit = integer(words[2]);
    loop.step = words.size() >= 4 ? integer(words[3]) : int16_t{1};
  } else {
    // With a start value alone the loop counts down to 0 inclusive: from 3 the body sees 3, 2, 1,
    // 0.
    loop.limit = 0;
    loop.step = -1;
  }
  loop.direction = loop.value < loop.limit ? 1 : -1;
  loop.exit = exit;
  // ForStep adds the step before each test, the first included, so it is taken off here. From 1 to
  // 3 the entry starts at 0 and the body sees 1, 2, 3.
  loop.value = static_cast<int16_t>(loop.value - loop.step);
  loops_.push_back(loop);
}

void ZQScriptInterpreter::ForStep(const std::vector<int32_t>& words) {
  if (words.size() < 2) {
    // A loop on one condition word, evaluated anew at each pass.
    frame_.condition = words.empty() || !StartsWith(TextOf(words[0]), '0') ? 1 : 0;
    return;
  }
  // There is no entry to count with, so the conditional jump that follows leaves the loop.
  if (loops_.empty()) {
    frame_.condition = 0;
    return;
  }
  LoopEntry& loop = loops_.back();
  loop.value = static_cast<int16_t>(loop.value + loop.step);
  // Set before the test, so after a loop from 1 to 3 the variable holds 4.
  if (ZQScriptVariable* variable = Table().At(Table().Resolve(words[0]))) variable->SetInteger(loop.value);
  // Direction 0 marks that the limit was met in the previous step.
  if (loop.direction == 0) {
    frame_.condition = 0;
  } else if (loop.value == loop.limit) {
    frame_.condition = 1;  // the body runs once more, then the loop ends
    loop.direction = 0;
  } else {
    // Covers steps that jump over the limit: from 1 to 4 by 2 the body sees 1 and 3, and 5 ends
    // the loop.
    frame_.condition = loop.direction == 1 ? loop.value < loop.limit : loop.value > loop.limit;
  }
}

void ZQScriptInterpreter::Say(const std::vector<int32_t>& words) {
  std::string line;
  bool first = true;
  for (int32_t word : words) {
    const std::string text = TextOf(word);
    // The separator counts toward the length. `first` is tracked apart from the line, so an empty
    // first word is still followed by a space.
    const size_t added = (first ? 0 : 1) + text.size();
    if (line.size() + added >= kLongestSayLine) continue;  // a word that does not fit is left out
    if (!first) line += ' ';
    line += text;
    first = false;
  }
  State().say(line);
}

void ZQScriptInterpreter::Return() {
  // A handler with no call of its own open must not take a return address: those on the stack
  // belong to the interrupted main line.
  if (!handler_active_ || handler_call_depth_ != 0) {
    if (frame_.call_depth > 0) {
      frame_.position = call_stack_[static_cast<size_t>(--frame_.call_depth)];
      if (handler_active_) --handler_call_depth_;
      return;
    }
    if (!handler_active_) {
      // The end of a body with no call to return to (after `drop stack`):
      // the script stays here rather than run on into what follows.
      --frame_.position;
      if (State().sync_handlers) status_ = kScriptStopped;
      return;
    }
  }
  // Also reached when a handler used `drop stack` inside a procedure it called: with no address
  // left, the return ends the handler.
  EndEventHandler();
  if (State().sync_handlers) status_ = kScriptHandlerEnded;
}

void ZQScriptInterpreter::Assign(const std::vector<int32_t>& words) {
  if (words.empty()) return;
  const int target_index = Table().Resolve(words[0]);
  ZQScriptVariable* target = Table().At(target_index);
  // Only variables hold values: an assignment to a literal or an expression
  // does nothing (and creates no object that nobody would hold).
  if (!target || target->RecordKind() != ZQScriptVariable::kVariable) return;
  // The old object's handlers go before the variable lets go of it, because bindings are found
  // through the live object.
  if (ZQScriptObject* held = target->Object()) UnbindEventHandlers(held, nullptr);
  if (words.size() == 1) return target->Unset();
  ZQScriptVariable* value = Table().At(words[1]);
  if (!value) return;
  // A word counts as a class name only while the variable of that name is unset; once it has a
  // value, the assignment copies that value.
  if (value->RecordKind() == ZQScriptVariable::kVariable && value->ValueState() == ZQScriptVariable::kUnset &&
      FindScriptClass(value->Name())) {
    // A class name followed by its construction arguments creates an object.
    ClearScriptArgs();
    for (size_t i = 2; i < words.size(); ++i) PushScriptArg(TextOf(words[i]));
    // A copy, so the name stays usable if constructing the object changes the table.
    const std::string class_name = value->Name();
    if (ZQScriptObject* object = CreateScriptObject(class_name.c_str())) {
      target->BindObject(object);
    } else {
      // A failed construction leaves 0, which an `if` reads as false.
      target->SetInteger(0);
    }
    return;
  }
  const int value_index = Table().Resolve(words[1]);
  if (value_index == target_index) return;
  value = Table().At(value_index);
  // Whether the value is an object is decided by its state, not by its text.
  ZQScriptObject* object = value->Object();
  if (!object) return target->SetText(value->Text());
  // A variable that does not own its object shares the source's; an owning one gets a clone, so
  // that two owners never hold the same object through this assignment.
  if (target->BindingMode() != ZQScriptVariable::kOwns) return target->BindObject(object);
  target->BindObject(object->Clone());
}

void ZQScriptInterpreter::Drop(const std::vector<int32_t>& words) {
  // DropStatement returns an index beyond the one it was given, so the loop comes to an end.
  for (size_t i = 0; i < words.size();) i = DropStatement(words, i);
}

// Handles the word at `index` (and the word it takes); returns the next index.
size_t ZQScriptInterpreter::DropStatement(const std::vector<int32_t>& words, size_t index) {
  ZQScriptVariableTable& table = Table();
  ZQScriptVariable* word = table.At(words[index]);
  if (!word) return index + 1;
  const std::string& name = word->Name();
  const bool has_next = index + 1 < words.size();
  if (name == "schedule" || name == "idle") {
    // The timer stops. A timer procedure that stops itself stays a handler:
    // the end of its body gives the main line back.
    (name == "schedule" ? schedule_procedure_ : idle_procedure_) = 0;
  } else if (name == "stack") {
    // Both frames are changed, or a handler's `drop stack` would be undone when the main line's
    // frame is restored. The same holds for `wait` below.
    frame_.call_depth = saved_.call_depth = 0;
  } else if (name == "wait") {
    frame_.waiting = saved_.waiting = false;
    frame_.pause_deadline = saved_.pause_deadline = 0;
  } else if (name == "[") {
    if (!has_next) return index + 1;
    ZQScriptVariable* list = table.At(words[index + 1]);
    if (!list) return index + 2;
    // Only direct elements match: for a list `a`, `a.1` is unset, while `a.1.x` has a further dot
    // and stays.
    const std::string prefix = list->Name() + ".";
    for (int i = 0; i < table.Count(); ++i) {
      ZQScriptVariable* element = table.At(i);
      const std::string& element_name = element->Name();
      if (element->RecordKind() != ZQScriptVariable::kVariable || element->ValueState() == ZQScriptVariable::kUnset ||
          element_name.size() <= prefix.size() || element_name.compare(0, prefix.size(), prefix) != 0 ||
          element_name.find('.', prefix.size()) != std::string::npos) {
        continue;
      }
      if (ZQScriptObject* object = element->Object()) UnbindEventHandlers(object, nullptr);
      element->Unset();
    }
    return index + 2;
  } else if (name == "trinkets") {
    for (int i = 0; i < table.Count(); ++i) {
      ZQScriptVariable* holder = table.At(i);
      if (holder->ValueState() == ZQScriptVariable::kObject && holder->BindingMode() == ZQScriptVariable::kOwns) {
        holder->Unset();
      }
    }
    // Bindings of class handlers have no object and survive.
    DeleteBindingsWhere([](const ZQScriptEventBinding& binding) { return binding.has_object; });
  } else if (name == "var") {
    if (!has_next) return index + 1;
    // The variable is found by the text of the next word, so a script can drop a variable whose
    // name it computed.
    if (ZQScriptVariable* variable = table.At(table.Find(TextOf(words[index + 1])))) variable->Unset();
    return index + 2;
  } else if (name == "script") {
    if (!has_next) return index + 1;
    if (TextOf(words[index + 1]) == "stack") State().pending_scripts.clear();
    return index + 2;
  } else {
    ZQScriptVariable* variable = Resolved(words[index]);
    if (!variable) return index + 1;
    if (ZQScriptObject* object = variable->Object()) {
      // Must come before the release: a binding whose object is gone no longer matches it and
      // would stay in the list.
      UnbindEventHandlers(object, nullptr);
      table.ReleaseObject(object, true);
    } else {
      variable->Unset();
    }
  }
  return index + 1;
}

void ZQScriptInterpreter::Command(const std::vector<int32_t>& words) {
  if (words.empty()) return;
  ZQScriptCommandEntry* entry = FindScriptCommand(TextOf(words[0]));
  if (!entry) return;
  std::shared_ptr<ZQFunctor> handler = entry->handler;  // the command may register itself again
  ClearScriptArgs();
  for (size_t i = 1; i < words.size(); ++i) PushScriptArg(TextOf(words[i]));
  if (!handler) return;
  // The arguments were just pushed; rewinding lets the command read them from the first one.
  RewindScriptArgs();
  handler->Invoke();
}

void ZQScriptInterpreter::Timer(ZQScriptEventBinding::Timer timer, const std::vector<int32_t>& words) {
  if (words.size() < 2) return;
  const double periods = RealOf(words[0]);
  int32_t entry = 0;
  // Zero periods or an invalid procedure leave a timer already set untouched.
  if (periods == 0 || !ProcedureEntry(TextOf(words[1]), entry)) return;
  // Periods of 0.9 s are counted in ticks of 100 ms.
  const int32_t ticks = script_numbers::TruncateToInt32(periods * 9.0);
  if (timer == ZQScriptEventBinding::kScheduleTimer) {
    // Starts behind the head, as no call supplies arguments. It also keeps the value above 0,
    // which stands for no timer.
    schedule_procedure_ = entry + 1;
    schedule_period_ = ticks;
    schedule_count_ = 0;
  } else {
    idle_procedure_ = entry + 1;
    idle_period_ = ticks;
    idle_count_ = 0;
  }
}

void ZQScriptInterpreter::Pause(const std::vector<int32_t>& words) {
  if (words.empty()) return;
  const double periods = RealOf(words[0]);
  if (periods == 0) return;
  const int32_t milliseconds = script_numbers::TruncateToInt32(periods * 900.0);
  frame_.pause_deadline = host::NowMilliseconds() + static_cast<uint32_t>(milliseconds);
  // Zero means no deadline, so a deadline that wraps to exactly 0 is moved by one millisecond;
  // otherwise the pause would never end by itself.
  if (frame_.pause_deadline == 0) frame_.pause_deadline = 1;
  frame_.waiting = true;
}

void ZQScriptInterpreter::Set(const std::vector<int32_t>& words) {
  if (words.size() < 2) return;
  ZQScriptVariable* first = Resolved(words[0]);
  ZQScriptVariable* value = Resolved(words.back());
  if (!first || !value) return;
  ZQScriptObject* object = first->Object();
  // An object held by the variable takes precedence; a class is looked up only without one.
  ZQScriptClassRecord* script_class = object ? nullptr : FindScriptClass(Table().At(words[0])->Name());
  if (!object && !script_class) return;
  const std::string member = TextOf(words[1]);
  // With no value word the event's handler is removed.
  if (words.size() == 2) {
    if (object) {
      UnbindEventHandlers(object, member.c_str());
      object->SetScriptEventHandler(member, nullptr, nullptr);
    } else {
      SetClassInitHandler(script_class->name, nullptr);
    }
    return;
  }
  ClearScriptArgs();
  for (size_t i = 2; i + 1 < words.size(); ++i) PushScriptArg(TextOf(words[i]));
  int32_t entry = 0;
  // Only a variable holding procedure text installs a handler. A literal such as "+5" is not a
  // variable record and goes to the property branch.
  const bool procedure = value->RecordKind() == ZQScriptVariable::kVariable &&
                         value->ValueState() != ZQScriptVariable::kObject && value->HasValueText() &&
                         ProcedureEntry(value->ValueText(), entry);
  if (!procedure) {
    if (object) object->SetScriptProperty(member, value->Text().c_str());
    return;
  }
  if (object) UnbindEventHandlers(object, member.c_str());
  ZQScriptEventBinding* binding = NewBinding();
  binding->entry = entry + 1;
  // Kept apart from the weak pointer, so RunEventHandler can tell a class handler from one whose
  // object has been destroyed.
  binding->has_object = object != nullptr;
  binding->object.Reset(object);
  binding->has_variable_name = true;
  binding->variable_name = first->Name();
  binding->event_name = member;
  ZQScriptHandlerCall handler(this, binding);
  if (object) {
    CloneHook hook(binding);
    // The object did not accept the event, so the new binding is removed from the list again.
    if (!object->SetScriptEventHandler(member, &handler, &hook)) DeleteBinding(binding);
  } else {
    SetClassInitHandler(script_class->name, &handler);
  }
}

void ZQScriptInterpreter::Get(const std::vector<int32_t>& words) {
  if (words.size() < 3) return;
  ZQScriptVariableTable& table = Table();
  ClearScriptArgs();
  for (size_t i = 2; i + 1 < words.size(); ++i) PushScriptArg(TextOf(words[i]));
  ZQScriptVariable* destination = Resolved(words.back());
  const std::string property = TextOf(words[1]);
  ZQScriptVariable* source = Resolved(words[0]);
  // From here on, a property that is not found leaves the destination as it was.
  if (!destination || !source) return;
  bool found = false;
  std::string text;
  if (property == "name") {
    if (words[0] == ZQScriptVariableTable::kReceiver) {
      // The name the script knows the handler's object by.
      ZQScriptObject* object = source->Object();
      auto& bindings = State().bindings;
      auto first = std::find_if(bindings.begin(), bindings.end(), [object](ZQScriptEventBinding* binding) {
        return object && binding->object.Get() == object;
      });
      // An object without bindings gives no name. Bindings copied for a cloned object carry no
      // variable name, so the table is searched for a variable holding that object.
      if (first != bindings.end()) {
        if ((*first)->has_variable_name) {
          text = (*first)->variable_name;
          found = true;
        } else if (const std::string* owner = table.FindObjectVariable(object)) {
          text = *owner;
          found = true;
        }
      }
    } else {
      text = source->Name();
      found = true;
    }
  } else if (ZQScriptObject* object = source->Object()) {
    if (const char* value = object->GetScriptProperty(property)) {
      text = value;
      found = true;
    }
  }
  if (found) destination->SetText(text);
}

void ZQScriptInterpreter::Play(const std::vector<int32_t>& words) {
  if (words.empty()) return;
  ZQScriptObject* object = ObjectOf(words[0]);
  if (!object) return;
  ClearScriptArgs();
  std::string method = words.size() >= 2 ? TextOf(words[1]) : "default";
  bool wait = false;
  // A word starting with '}' asks the script to wait for completion. In place of a method it
  // selects "default"; after the arguments it ends them, and later words are ignored.
  if (StartsWith(method, '}')) {
    wait = true;
    method = "default";
  } else {
    for (size_t i = 2; i < words.size(); ++i) {
      std::string argument = TextOf(words[i]);
      if (StartsWith(argument, '}')) {
        wait = true;
        break;
      }
      PushScriptArg(argument);
    }
  }
  if (method.empty()) method = "default";
  // The method may destroy the object, so it is reached through a weak reference afterwards.
  ZQWeak<ZQScriptObject> played(object);
  if (wait) {
    // Set before the method is called: if it completes at once, the callback clears the flag.
    // Setting it afterwards would leave the script waiting for a completion already past.
    play_waiting_ = true;
    play_object_.Reset(object);
    ZQPlayCompletion completion(this);
    object->SetCompletion(&completion);
  }
  if (!object->CallScriptMethod(method)) {
    if (ZQScriptObject* still = played.Get()) still->ClearCompletion();
    // The method did not run, so no completion will arrive to lift the wait.
    play_waiting_ = false;
  }
}

void ZQScriptInterpreter::Relay(const std::vector<int32_t>& words) {
  // The word's index names the next script; SYSTEM and RECEIVER (0 and 1)
  // name none, and the script simply ends.
  status_ = words.empty() ? 0 : -words[0];
  started_ = false;
  State().ending = this;
}

// ---- Bindings ----

void UnbindEventHandlers(const ZQScriptObject* object, const char* event_name) {
  if (!object) return;
  std::vector<ZQScriptEventBinding*> doomed;
  for (ZQScriptEventBinding* binding : State().bindings) {
    if (binding->object.Get() != object) continue;
    if (!event_name) {
      doomed.push_back(binding);
    } else if (binding->event_name == event_name) {
      doomed.push_back(binding);  // only the first binding for the event
      break;
    }
  }
  for (ZQScriptEventBinding* binding : doomed) DeleteBinding(binding);
}

void CopyEventBinding(ZQScriptEventBinding* binding, ZQScriptEventClone* clone) {
  if (!binding || !clone || !clone->handler || !clone->owner) return;
  // Only handlers installed by `set` have a binding to replace; other functors are left alone.
  auto* handler = dynamic_cast<ZQScriptHandlerCall*>(clone->handler);
  if (!handler) return;
  ZQScriptEventBinding* copy = NewBinding();
  copy->entry = binding->entry;
  copy->event_name = binding->event_name;
  copy->has_object = true;
  copy->object.Reset(clone->owner);
  copy->timer = binding->timer;
  // Until this call the cloned handler still points to the original's binding, and its events
  // would name the original object as receiver.
  handler->SetBinding(copy);
}

int CountScriptEventBindings() { return static_cast<int>(State().bindings.size()); }

const std::vector<std::string>& PendingScripts() { return State().pending_scripts; }

// ---- Settings ----

void SetSyncEventHandlers(bool flag) { State().sync_handlers = flag; }

// A null hook restores the debug file.
void SetScriptSayHook(ZQScriptSayHook hook) { State().say = hook ? hook : WriteDebugLine; }

// Goes through the `say` hook, so the line lands wherever script output goes.
void WriteScriptDebugLine(std::string_view line) { State().say(line); }

void SetScriptQuitHook(ZQScriptQuitHook hook) { State().quit = hook; }

// `quit` (code 0) and fatal script errors (code 1) end the program after the
// pass in progress: the application's loop, and the host's hook, are told.
void RequestProgramEnd(int exit_code) {
  if (ZQApplication* application = GetApplication()) application->Quit();
  if (State().quit) State().quit(exit_code);
}

// Zero is raised to one.
void SetScriptStepLimit(size_t steps) { State().step_limit = std::max<size_t>(steps, 1); }

// Running interpreters, hooks, the step limit and the sync setting are kept. The cleared clock
// makes the next tick only record the time.
void ResetScriptScheduler() {
  SchedulerState& state = State();
  DeleteAllBindings();
  state.pending_scripts.clear();
  state.last_tick = 0;
  state.tick = false;
  state.ending = nullptr;
  state.relay_target = 0;
}
