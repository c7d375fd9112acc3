/*
 * Runs the application's loop on a headless host and checks what it does with idle tasks,
 * messages, sleep, display modes, closing and program start. Most tests make an application, add
 * idle tasks that write their names to the shared `events` list, and call Run. A helper with an
 * idle task of its own calls Quit after some passes or some time, so Run returns and the list can
 * be compared. The global lists exist because the callbacks are plain functions or carry a single
 * ZQValue. SetUp empties only `events`; a test that uses another list clears it first.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/module_registry.h"
#include "engine/platform/module_state.h"
#include "engine/platform/win_main.h"
#include "host/clock.h"
#include "host/direct_draw.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/random.h"
#include "host/screen.h"
#include "host/single_instance.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/instance_requests.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> events;

// The name travels as a pointer inside a ZQValue, so the characters must live as long as the task.
// String literals do, and `events` keeps its own copy of the text.
void Record(ZQValue name) { events.push_back(reinterpret_cast<const char*>(name)); }

// Hands a callback object made in the call to a function that keeps a clone of it.
const ZQFunctor* Pass(const ZQFunctor& functor) { return &functor; }

// An idle task that records its name when it runs.
ZQOwned<ZQIdleTask> NamedTask(const char* name, uint32_t priority = 0) {
  // The binder is a temporary that ends with this statement; the task can run later only through
  // its own clone.
  return MakeOwned<ZQIdleTask>(Pass(ZQFunctionBinder(Record, reinterpret_cast<ZQValue>(name))), priority);
}

// Stops the loop after a number of passes.
class PassLimit {
 public:
  // The task is bound to this object's address, so the limit must stay in scope while the loop
  // runs. Going out of scope releases the task, which lets a test run the loop again under a fresh
  // limit.
  PassLimit(ZQApplication& app, int passes)
      : app_(app), left_(passes), task_(MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(this, &PassLimit::Count)))) {
    app.AddIdleTask(task_.get());
  }
  void Count() {
    // With a limit of 1 the first call brings left_ to 0 and quits. A limit of 0 also ends after
    // one pass, since -1 passes the same check.
    if (--left_ <= 0) app_.Quit();
  }

 private:
  ZQApplication& app_;
  int left_;
  ZQOwned<ZQIdleTask> task_;
};

class ApplicationTest : public HeadlessTest {
 protected:
  // Platform state is reset after the base fixture is set up and again before it is torn down, so
  // both resets run with the headless host in place.
  void SetUp() override {
    HeadlessTest::SetUp();
    events.clear();
    ResetPlatformState();
  }
  void TearDown() override {
    ResetPlatformState();
    HeadlessTest::TearDown();
  }
  // The tests declare the application before their tasks, so on leaving the test the tasks are
  // released first and the application last.
  static std::unique_ptr<ZQApplication> MakeApp(int mode = kDisplayScreen, ZQColor background = ZQColor(0, 0, 0)) {
    return std::make_unique<ZQApplication>(mode, ZQRect(0, 0, 640, 480), background, 8);
  }
};

TEST_F(ApplicationTest, IdleTasksRunInPriorityOrderAndReAddingMovesThemBack) {
  auto app = MakeApp();
  const ZQOwned<ZQIdleTask> a = NamedTask("A"), b = NamedTask("B"), early = NamedTask("early", 0),
                            late = NamedTask("late", 5);
  // The priority 5 task goes in first and still runs last: a lower number runs earlier, and the
  // order of adding counts only among equals.
  app->AddIdleTask(late.get());
  app->AddIdleTask(a.get());
  app->AddIdleTask(b.get());
  {
    PassLimit once(*app, 1);
    app->Run();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"A", "B", "late"}));

  events.clear();
  // A is already in the loop, so adding it again moves it behind B. The move shows only in the
  // third run, because B is suspended in this one.
  app->AddIdleTask(a.get());
  b->Suspend();
  {
    PassLimit once(*app, 1);
    app->Run();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"A", "late"}));

  events.clear();
  b->Resume();
  {
    PassLimit once(*app, 1);
    app->Run();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"B", "A", "late"}));  // the suspended task kept its place
}

TEST_F(ApplicationTest, TasksMayDeleteThemselvesAndAddOthersDuringAPass) {
  auto app = MakeApp();
  const ZQOwned<ZQIdleTask> first = NamedTask("first");
  const ZQOwned<ZQIdleTask> last = NamedTask("last");
  ZQIdleTask* self_deleting = nullptr;
  const ZQOwned<ZQIdleTask> joining = NamedTask("joining");
  // The work is done from outside the task, so the pointers still needed after DestroyObject are
  // not members of the object just destroyed. The task is reached through a pointer to a pointer
  // because it is made only after this struct is filled in.
  struct Deleter {
    ZQApplication* app;
    ZQIdleTask** task;
    ZQIdleTask* joining;
    void Run() {
      events.push_back("deleting");
      DestroyObject(*task);
      *task = nullptr;
      app->AddIdleTask(joining);
    }
  } deleter{app.get(), &self_deleting, joining.get()};
  // Overrides Run, so it needs no callback and hands the base a null one.
  struct SelfDeleting : ZQIdleTask {
    explicit SelfDeleting(Deleter* deleter) : ZQIdleTask(nullptr), deleter_(deleter) {}
    void Run() override { deleter_->Run(); }
    Deleter* deleter_;
  };
  app->AddIdleTask(first.get());
  // No owner holds this task, since it destroys itself during the pass; an owning pointer would
  // destroy it a second time.
  self_deleting = new SelfDeleting(&deleter);
  app->AddIdleTask(self_deleting);
  app->AddIdleTask(last.get());
  PassLimit once(*app, 1);
  app->Run();
  EXPECT_EQ(self_deleting, nullptr);
  // The walk goes on to "last" although the task before it vanished, and "joining", added in the
  // middle of the pass, still gets its turn in that same pass.
  EXPECT_EQ(events, (std::vector<std::string>{"first", "deleting", "last", "joining"}));
}

// An object whose idle task destroys it and then goes on using itself.
class SelfDestroyingOwner : public ZQLifetime {
 public:
  explicit SelfDestroyingOwner(ZQApplication& app)
      : task_(MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(this, &SelfDestroyingOwner::Tick)))) {
    app.AddIdleTask(task_.get());
  }
  // The entry shows when the object is really deleted, which is later than the DestroyObject call
  // in Tick.
  ~SelfDestroyingOwner() override { events.push_back("deleted"); }
  void Tick() {
    // During a pass this only marks the object as gone; the delete waits for the end of the pass.
    // That is why the next line may still ask the object about itself.
    DestroyObject(this);
    events.push_back(IsGone() ? "gone, still readable" : "alive");
  }

 private:
  ZQOwned<ZQIdleTask> task_;
};

TEST_F(ApplicationTest, ATaskRunsAtMostOncePerPass) {
  auto app = MakeApp();
  // Re-adding itself moves the task behind the walk's position, again and again.
  struct ReAdding : ZQIdleTask {
    explicit ReAdding(ZQApplication* app) : ZQIdleTask(nullptr), app_(app) {}
    void Run() override {
      // The bound of 5 makes a loop that ran the task again within one pass fail the count instead
      // of spinning for ever. Kept to one run a pass, two passes give exactly 2.
      if (++runs < 5) app_->AddIdleTask(this);
    }
    ZQApplication* app_;
    int runs = 0;
  };
  const ZQOwned<ReAdding> re_adding = MakeOwned<ReAdding>(app.get());
  PassLimit passes(*app, 2);
  app->AddIdleTask(re_adding.get());
  app->Run();
  EXPECT_EQ(re_adding->runs, 2);
}

TEST_F(ApplicationTest, ObjectsDestroyedDuringAPassAreDeletedAtItsEnd) {
  auto app = MakeApp();
  // Nobody keeps the pointer: the constructor puts the object's task into the loop, and the task's
  // first run destroys the object.
  new SelfDestroyingOwner(*app);
  const ZQOwned<ZQIdleTask> after = NamedTask("next task");
  app->AddIdleTask(after.get());
  PassLimit once(*app, 1);
  app->Run();
  // The next task runs between the destroying and the deletion, so the delete happens after the
  // walk and not just after the task that asked for it.
  EXPECT_EQ(events, (std::vector<std::string>{"gone, still readable", "next task", "deleted"}));
}

// An owner whose idle task ends itself after a number of runs, the way every
// owner ends its task: by letting go of it.
class CountDown {
 public:
  explicit CountDown(int runs) : left_(runs) {}
  void Tick() {
    events.push_back("tick");
    // Releases the task while its own Run is still on the stack, so its memory has to last until
    // that call returns.
    if (--left_ == 0) task_.reset();
  }
  // StartIdleTask makes the task and also puts it into the application's loop; the test never adds
  // it by hand.
  ZQOwned<ZQIdleTask> task_ = StartIdleTask(ZQMemberBinder<CountDown>(this, &CountDown::Tick));

 private:
  int left_;
};

TEST_F(ApplicationTest, AnIdleTaskEndsItselfWhenItsOwnerLetsGoOfIt) {
  auto app = MakeApp();
  CountDown in_the_loop(2);
  // A weak pointer tells a task that is really gone from one that has only left the list.
  const ZQWeak<ZQIdleTask> looped(in_the_loop.task_.get());
  const ZQOwned<ZQIdleTask> after = NamedTask("after");
  app->AddIdleTask(after.get());
  PassLimit passes(*app, 3);
  app->Run();
  // With a count of 2 and three passes, the first two give "tick" and "after", and the third only
  // "after".
  EXPECT_EQ(events, (std::vector<std::string>{"tick", "after", "tick", "after", "after"}));
  EXPECT_FALSE(looped);
  EXPECT_EQ(app->IdleTasks().Count(), 2) << "the other task and the pass limit";

  // Outside the loop too, the task's memory outlives its own run.
  events.clear();
  CountDown alone(1);
  alone.task_->Run();
  EXPECT_EQ(alone.task_, nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"tick"});
}

// Records what the loop dispatches and drops messages numbered kWmUser + 1.
class DroppingApp : public ZQApplication {
 public:
  DroppingApp() : ZQApplication(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8) {}
  void BeforeDispatch() override {
    // The current event is handed out as a copy, so a change takes effect only once it is written
    // back with SetCurrentEvent. Dropping a message means turning it into kWmNull: it still passes
    // through the rest of the dispatch, but the target no longer sees its number.
    host::Message event = GetCurrentEvent();
    if (event.message == host::kWmUser + 1) {
      event.message = host::kWmNull;
      SetCurrentEvent(event);
    }
  }
  void AfterDispatch() override { after.push_back(GetCurrentEvent().message); }
  void Idle() override { ++idle_calls; }
  std::vector<uint32_t> after;
  int idle_calls = 0;
};

std::vector<uint32_t> dispatched;
intptr_t RecordDispatch(host::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) {
  // Messages below kWmUser, such as those a window gets when it is created, are left out so that
  // only the posted ones are compared.
  if (m >= host::kWmUser) dispatched.push_back(m);
  // Ends the loop from inside a dispatch, which works in the background too, where no idle task
  // runs to call Quit.
  if (m == host::kWmUser + 9) GetApplication()->Quit();
  return host::DefWindowProc(w, m, wp, lp);
}

TEST_F(ApplicationTest, ABeforeDispatchHookCanDropAMessage) {
  DroppingApp app;
  dispatched.clear();
  ASSERT_TRUE(host::RegisterWindowClass({"Target", RecordDispatch, 0, nullptr, nullptr}));
  host::Window* target = host::CreateWindow("Target", "", host::kWsChild, {0, 0, 1, 1}, app.Window());
  host::PostMessage(target, host::kWmUser);
  host::PostMessage(target, host::kWmUser + 1);
  host::PostMessage(target, host::kWmUser + 9);
  app.Run();
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{host::kWmUser, host::kWmUser + 9}));
  // Other messages may have been dispatched earlier, so the last three are checked, counted from
  // the end. Without this size check the subtraction below could wrap around.
  ASSERT_GE(app.after.size(), 3u);
  EXPECT_EQ(app.after[app.after.size() - 3], host::kWmUser);
  EXPECT_EQ(app.after[app.after.size() - 2], uint32_t{host::kWmNull});  // AfterDispatch still ran
  EXPECT_EQ(app.after.back(), host::kWmUser + 9);
}

TEST_F(ApplicationTest, InTheBackgroundTheLoopOnlyWaitsForMessagesAndDispatchesThem) {
  DroppingApp app;
  dispatched.clear();
  ASSERT_TRUE(host::RegisterWindowClass({"Target", RecordDispatch, 0, nullptr, nullptr}));
  host::Window* target = host::CreateWindow("Target", "", host::kWsChild, {0, 0, 1, 1}, app.Window());
  const ZQOwned<ZQIdleTask> task = NamedTask("task");
  app.AddIdleTask(task.get());
  int deactivated = 0, activated = 0;
  // The counter's address travels as the ZQValue, so both counters must outlive the hooks' last
  // call.
  auto count = [](ZQValue counter) { ++*reinterpret_cast<int*>(counter); };
  app.SetDeactivateHook(Pass(ZQFunctionBinder(count, reinterpret_cast<ZQValue>(&deactivated))));
  app.SetActivateHook(Pass(ZQFunctionBinder(count, reinterpret_cast<ZQValue>(&activated))));

  host::SetApplicationActive(false);
  // The hook has already run before the loop starts: the change of state calls it directly.
  EXPECT_EQ(deactivated, 1);
  EXPECT_FALSE(app.IsActive());
  EXPECT_TRUE(app.IsInBackground());
  int waits = 0;
  // Each wait posts one message, which gives the loop something to wake for. Waits 1 and 2 post
  // kWmUser and wait 3 posts kWmUser + 9, whose dispatch quits.
  Display().SetWaitHandler([&] {
    ++waits;
    host::PostMessage(target, waits < 3 ? host::kWmUser : host::kWmUser + 9);
  });
  app.Run();
  EXPECT_EQ(dispatched, (std::vector<uint32_t>{host::kWmUser, host::kWmUser, host::kWmUser + 9}));
  EXPECT_EQ(waits, 3);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(app.idle_calls, 0);

  host::SetApplicationActive(true);
  EXPECT_EQ(activated, 1);
  EXPECT_FALSE(app.IsInBackground());
  // The same application runs a second time, and the task that was held back in the background now
  // gets its pass.
  PassLimit once(app, 1);
  app.Run();
  EXPECT_EQ(events, (std::vector<std::string>{"task"}));
}

// A display on the fake clock: a wait for input lets fake time pass until
// the wait is over, or until the input a test scheduled arrives and ends it.
class SleepingDisplay : public host::HeadlessDisplay {
 public:
  void PumpEvents(int timeout_ms) override {
    // A timeout of 0 only polls, so it neither moves the clock nor counts as a wait.
    if (timeout_ms <= 0) return;
    ++waits;
    // The subtraction is unsigned. With the clock at 1000, input at 1300 and a timeout of 1000,
    // the difference of 300 ends the sleep at 1300. An input time already behind the clock would
    // wrap to a huge difference and not count as due.
    if (input_at && *input_at - host::NowMilliseconds() <= static_cast<uint32_t>(timeout_ms)) {
      host::SetFakeClock(*input_at);
      input_at.reset();
      host::DeliverMouseMove({320, 240});
    } else {
      host::AdvanceFakeClock(static_cast<uint32_t>(timeout_ms));
    }
  }
  // An absolute time on the fake clock, used once: it is cleared just before the mouse move is
  // delivered.
  std::optional<uint32_t> input_at;
  int waits = 0;
};

// Counts the loop's passes and ends it once the fake clock has moved on by a while.
class StandingTime {
 public:
  StandingTime(ZQApplication& app, uint32_t milliseconds)
      : app_(app),
        end_(host::NowMilliseconds() + milliseconds),
        task_(MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(this, &StandingTime::Count)))) {
    app.AddIdleTask(task_.get());
  }
  int Passes() const { return passes_; }
  // The frames of the clock in which passes ran, each once.
  std::set<uint64_t> Frames() const { return frames_; }

 private:
  void Count() {
    ++passes_;
    // The pass is recorded before the end is checked, so the frame in which the loop quits is in
    // the set too.
    frames_.insert(host::FrameAt(host::NowMilliseconds()));
    // The signed difference stays right when the 32-bit clock wraps: with end_ at 5 and the clock
    // at 0xFFFFFFF0 it is -21, so the time is not up yet.
    if (static_cast<int32_t>(host::NowMilliseconds() - end_) >= 0) app_.Quit();
  }

  ZQApplication& app_;
  uint32_t end_;
  int passes_ = 0;
  std::set<uint64_t> frames_;
  ZQOwned<ZQIdleTask> task_;
};

std::vector<uint32_t> mouse_move_times;

void RecordMouseMoveTime(ZQValue) {
  // The hook runs before every dispatched message, so the others are filtered out here.
  if (GetCurrentEvent().message == host::kWmMouseMove) mouse_move_times.push_back(host::NowMilliseconds());
}

TEST_F(ApplicationTest, AStandingLoopSleepsBetweenPassesAndInputEndsTheSleep) {
  auto owned = std::make_unique<SleepingDisplay>();
  // The reference is taken before ownership moves to the host, as the test still has to schedule
  // input and read the wait count.
  SleepingDisplay& display = *owned;
  host::UseDisplayBackend(std::move(owned));
  auto app = MakeApp();
  {
    const uint64_t first_frame = host::FrameAt(host::NowMilliseconds());
    StandingTime second(*app, 1000);
    app->Run();
    // One pass a frame of the clock: the loop sleeps in between, and
    // animations, cursors and the sound pump still get their turn every frame.
    std::set<uint64_t> every_frame;
    // Both ends are included: the frame the run starts in and the one a full second later, in
    // which StandingTime quits.
    for (uint64_t frame = first_frame; frame <= first_frame + host::kFramesPerSecond; ++frame)
      every_frame.insert(frame);
    EXPECT_EQ(second.Frames(), every_frame);
    // The set alone would hide two passes in the same frame; equal counts rule that out.
    EXPECT_EQ(second.Passes(), static_cast<int>(every_frame.size()));
  }

  // Input that comes during a sleep is handled when it comes.
  mouse_move_times.clear();
  app->SetHook(ZQAppHook::kBeforeDispatch, Pass(ZQFunctionBinder(RecordMouseMoveTime, 0)));
  const uint32_t input_at = host::NowMilliseconds() + 503;
  display.input_at = input_at;
  {
    StandingTime second(*app, 1000);
    app->Run();
  }
  // The time must be that of the input itself. A loop that slept on to its next planned pass would
  // record a later one.
  EXPECT_EQ(mouse_move_times, (std::vector<uint32_t>{input_at}));
  app->SetHook(ZQAppHook::kBeforeDispatch, nullptr);

  // A task with work left keeps the loop from sleeping.
  display.waits = 0;
  // The application's own StayBusy is the callback, so each pass reports that work is left.
  const ZQOwned<ZQIdleTask> busy =
      MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder<ZQApplication>(app.get(), &ZQApplication::StayBusy)));
  app->AddIdleTask(busy.get());
  {
    PassLimit passes(*app, 3);
    app->Run();
  }
  // Only waits with a timeout above 0 are counted, so the loop may still have polled for messages.
  EXPECT_EQ(display.waits, 0);
  app->RemoveIdleTask(busy.get());
}

// Records when it runs, from the clock's start, and ends the loop after a
// number of runs; says when it is due as its case asks.
class DueTask {
 public:
  DueTask(ZQApplication& app, int runs, ZQIdleDue due)
      : app_(app),
        start_(host::NowMilliseconds()),
        left_(runs),
        task_(MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(this, &DueTask::Run)))) {
    // The due function is set before the task joins the loop, so even the first pass can ask it.
    task_->SetDue(std::move(due));
    app.AddIdleTask(task_.get());
  }
  ~DueTask() { app_.RemoveIdleTask(task_.get()); }
  const std::vector<uint32_t>& Runs() const { return runs_; }
  uint32_t Start() const { return start_; }

 private:
  void Run() {
    // Times are kept relative to the start, so every case can list the same small numbers wherever
    // the clock stands.
    runs_.push_back(host::NowMilliseconds() - start_);
    if (--left_ <= 0) app_.Quit();
  }

  ZQApplication& app_;
  uint32_t start_;
  int left_;
  std::vector<uint32_t> runs_;
  ZQOwned<ZQIdleTask> task_;
};

TEST_F(ApplicationTest, AStillLoopSleepsUntilTheFirstTaskHasWorkDue) {
  host::UseDisplayBackend(std::make_unique<SleepingDisplay>());
  auto app = MakeApp();
  // Frames start at 0, 17, 34 ms from the clock's start.
  host::SetFakeClock(1000000);
  struct Case {
    const char* name;
    uint32_t due_in;  // from the start, or kIdleNotDue
    bool every_frame_task;
    bool suspended;
    std::vector<uint32_t> runs;
  };
  // A due time of 5 is held back to the next frame, at 17. Once a due time has passed, the task
  // stays due and runs every frame: due at 500, it runs at 500 and then at 517. With nothing due,
  // the loop wakes after its longest sleep of 1000 ms.
  const Case cases[] = {
      {"nothing due: the longest sleep", kIdleNotDue, false, false, {0, 1000, 2000}},
      {"due later than the next frame", 500, false, false, {0, 500, 517}},
      {"due before the next frame: that frame", 5, false, false, {0, 17, 34}},
      {"a task that does not say runs every frame", kIdleNotDue, true, false, {0, 17, 34}},
      {"unless it is suspended", kIdleNotDue, true, true, {0, 1000, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets the clock 3000 ms past this point when it ends, beyond the last run of the
    // longest case at 2000, so the clock never goes back.
    const uint32_t start = host::NowMilliseconds();
    const uint32_t due_in = c.due_in;
    auto due = [start, due_in](uint32_t now) {
      // kIdleNotDue is passed on as it is; added to the start it would turn into an ordinary time.
      return due_in == kIdleNotDue ? kIdleNotDue : IdleDueAt(now, start + due_in);
    };
    ZQOwned<ZQIdleTask> every_frame;
    if (c.every_frame_task) {
      every_frame = MakeOwned<ZQIdleTask>(Pass(ZQFunctionBinder([](ZQValue) {}, 0)));
      app->AddIdleTask(every_frame.get());
      if (c.suspended) every_frame->Suspend();
    }
    DueTask task(*app, 3, due);
    app->Run();
    EXPECT_EQ(task.Runs(), c.runs);
    // The next case starts on a frame's start again.
    host::SetFakeClock(start + 3000);
  }
}

TEST_F(ApplicationTest, InputEndsALongSleep) {
  auto owned = std::make_unique<SleepingDisplay>();
  SleepingDisplay& display = *owned;
  host::UseDisplayBackend(std::move(owned));
  auto app = MakeApp();
  DueTask task(*app, 4, [](uint32_t) { return kIdleNotDue; });
  // Set after the task is made, because the time counts from the task's start. At 300 it falls
  // inside the first sleep of 1000 ms, and the last sleep then runs from 300 to 1300.
  display.input_at = task.Start() + 300;
  app->Run();
  // The pass that handles the input, the pass that finds nothing more, then a long sleep again.
  EXPECT_EQ(task.Runs(), (std::vector<uint32_t>{0, 300, 300, 1300}));
}

TEST_F(ApplicationTest, DisplayModesAndTheExclusiveScreen) {
  struct Case {
    const char* name;
    bool requested;
    int mode;
    host::DirectDrawStep failing;
    int expected_mode;
    bool in_use;
  };
  // Exclusive full screen needs both the request and mode 4. A refused step, or the request with
  // mode 0, ends in mode 2, while mode 0 without the request stays as asked.
  const Case cases[] = {
      {"mode 4 without the request", false, 4, host::DirectDrawStep::kNone, 2, false},
      {"mode 0 with the request", true, 0, host::DirectDrawStep::kNone, 2, false},
      {"mode 4 with the request", true, 4, host::DirectDrawStep::kNone, 4, true},
      {"no create function", true, 4, host::DirectDrawStep::kCreateEntryPoint, 2, false},
      {"no enumerate functions", true, 4, host::DirectDrawStep::kEnumerateEntryPoints, 2, false},
      {"create fails", true, 4, host::DirectDrawStep::kCreate, 2, false},
      {"no second interface", true, 4, host::DirectDrawStep::kSecondInterface, 2, false},
      {"cooperative level refused", true, 4, host::DirectDrawStep::kCooperativeLevel, 2, false},
      {"display mode refused", true, 4, host::DirectDrawStep::kDisplayMode, 2, false},
      {"mode 0 plain", false, 0, host::DirectDrawStep::kNone, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::HeadlessDisplay& display = host::UseHeadlessDisplay();
    // The failing step must be chosen before the application is made, as the constructor is what
    // tries DirectDraw. It stays set in the host until it is put back to kNone at the end of the
    // case.
    host::FailDirectDrawStep(c.failing);
    SetDirectDrawRequested(c.requested);
    EXPECT_EQ(IsGdiForced(), !c.requested);
    {
      auto app = MakeApp(c.mode);
      EXPECT_EQ(app->DisplayMode(), c.expected_mode);
      EXPECT_EQ(IsDirectDrawInUse(), c.in_use);
      EXPECT_EQ(app->DirectDraw() != nullptr, c.in_use);
      EXPECT_EQ(UseDibSections(), IsGdiForced() || !c.in_use);
      EXPECT_EQ(display.IsFullScreen(), c.in_use);
      // For mode 0 with the request, GDI was not forced before the application was made but is
      // now: asking for another mode than 4 withdraws the request.
      if (!c.requested || c.mode != 4) {
        EXPECT_TRUE(IsGdiForced());
        EXPECT_FALSE(IsDirectDrawRequested());
      }
    }
    // The application is gone here, and with it the use of DirectDraw, so the next case starts
    // without it.
    EXPECT_FALSE(IsDirectDrawInUse());
    host::FailDirectDrawStep(host::DirectDrawStep::kNone);
  }
}

TEST_F(ApplicationTest, TheWindowFollowsTheDisplayMode) {
  struct Case {
    int mode;
    host::IntRect rect;
    bool has_menu_bar;
    int system_menu_items;
  };
  // Only mode 0 keeps the rectangle it was given; the others take the whole 640 by 480 screen. The
  // nine items are 7 + 1 + 1, and leaving out Move makes eight.
  const Case cases[] = {
      {0, {10, 20, 330, 260}, true, 9},  // standard seven, a separator and About
      {1, {0, 0, 640, 480}, true, 8},    // without Move
      {2, {0, 0, 640, 480}, false, 0},
      {3, {0, 0, 640, 480}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host::UseHeadlessDisplay();
    ZQApplication app(c.mode, ZQRect(10, 20, 330, 260), ZQColor(0, 0, 0), 8);
    EXPECT_EQ(host::GetWindowRect(app.Window()), c.rect);
    EXPECT_EQ(app.WindowRect().ToHost(), c.rect);
    EXPECT_EQ(host::GetSystemMenu(app.Window(), false)->Count(), c.system_menu_items);
    // The menu bar is looked for only after the loop has run a pass, unlike the window's rectangle
    // and system menu.
    PassLimit once(app, 1);
    app.Run();
    EXPECT_EQ(host::GetMenu(app.Window()) != nullptr, c.has_menu_bar);
  }
}

TEST_F(ApplicationTest, TheWindowIsNamedAfterTheProductAndShowsItsIcon) {
  auto app = MakeApp(kDisplayFramedWindow);
  EXPECT_EQ(ApplicationClassName(), "CWK: Quorvane 6th Grade 1.0");
  EXPECT_EQ(host::FindWindow("CWK: Quorvane 6th Grade 1.0"), app->Window());
  EXPECT_EQ(app->Title(), "Quorvane 6th Grade");
  EXPECT_EQ(Display().Title(), "Quorvane 6th Grade");
  EXPECT_TRUE(Display().HasIcon());
  EXPECT_TRUE(app->IsActive());
  EXPECT_EQ(host::GetFocus(), app->Window());
  ASSERT_NE(app->Window()->Class().small_icon, nullptr);
  EXPECT_EQ(app->Window()->Class().small_icon->width, 16);

  const host::MenuItem* about = host::GetSystemMenu(app->Window(), false)->FindCommand(kAboutCommand);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text, "&About Quorvane 6th Grade...");
  // Records the alert in place of a box that waits for an answer, so the SendMessage below returns
  // with the alert already noted.
  AlertRecorder alerts;
  host::SendMessage(app->Window(), host::kWmSysCommand, kAboutCommand, 0);
  ASSERT_EQ(alerts.Alerts().size(), 1u);
  EXPECT_EQ(alerts.Alerts()[0].text, "Quorvane 6th Grade 1.0");
  EXPECT_EQ(alerts.Alerts()[0].caption, "About");
  EXPECT_FALSE(app->IsInModalLoop());

  // Ending the application must take its window, window class and menu bars with it, or a later
  // application would meet leftovers under the same name.
  app.reset();
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_EQ(host::FindWindow("CWK: Quorvane 6th Grade 1.0"), nullptr);
  EXPECT_FALSE(host::IsWindowClassRegistered("CWK: Quorvane 6th Grade 1.0"));
  EXPECT_EQ(GetCurrentMenuBar(), nullptr);
  EXPECT_EQ(AllMenuBars().Count(), 0);
}

TEST_F(ApplicationTest, TheBackgroundIsPaintedUnlessItHasNoColour) {
  struct Case {
    const char* name;
    bool requested;
    int mode;
    ZQColor background;
    uint8_t pixel;
  };
  const Case cases[] = {
      {"black by channels", false, 2, ZQColor(0, 0, 0), 0},
      {"a palette index", false, 2, ZQColor(249), 249},
      {"no colour under GDI paints black", false, 2, ZQColor(ZQColor::kNoColor), 0},
      {"no colour in exclusive full screen paints nothing", true, 4, ZQColor(ZQColor::kNoColor), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::UseHeadlessDisplay();
    SetDirectDrawRequested(c.requested);
    auto app = MakeApp(c.mode, c.background);
    // Filled after the application is made and before the pass, so a 7 left in the middle means
    // the pass painted nothing there.
    host::TheScreen().Fill(host::Region::FromRect(host::Screen::Bounds()), 7);
    PassLimit once(*app, 1);
    app->Run();
    EXPECT_EQ(host::TheScreen().PixelAt(320, 240), c.pixel);
  }
}

TEST_F(ApplicationTest, CloseRequestsQuitUnlessAHookDecidesOtherwise) {
  auto app = MakeApp();
  host::PostMessage(app->Window(), host::kWmClose);
  app->Run();  // the default QuitRequested ends the loop
  EXPECT_FALSE(app->IsRunning());
  // With the loop no longer running, the answer is 1: nothing stands in the way of ending the
  // session.
  EXPECT_EQ(host::SendMessage(app->Window(), host::kWmQueryEndSession), 1);

  int asked = 0;
  app->SetQuitHook(Pass(ZQFunctionBinder([](ZQValue counter) { ++*reinterpret_cast<int*>(counter); },
                                         reinterpret_cast<ZQValue>(&asked))));
  ASSERT_NE(app->QuitHook(), nullptr);
  // While the loop runs, a hook that does not quit keeps the session from ending.
  struct Asker {
    ZQApplication* app;
    // Starts at -1 so that a task that never ran cannot be mistaken for the expected answer 0.
    intptr_t answer = -1;
    void Ask() {
      answer = host::SendMessage(app->Window(), host::kWmQueryEndSession);
      // The hook is asked for this message as well as for the query above, which makes two calls.
      // It does not quit, so Ask has to end the loop itself.
      host::SendMessage(app->Window(), host::kWmClose);
      app->Quit();
    }
  } asker{app.get()};
  const ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(&asker, &Asker::Ask)));
  app->AddIdleTask(task.get());
  app->Run();
  EXPECT_EQ(asker.answer, 0);
  EXPECT_EQ(asked, 2);
}

TEST_F(ApplicationTest, TestDisplayModeAsksTheExclusiveDisplay) {
  EXPECT_EQ(TestDisplayMode(640, 480, 8), 1);
  EXPECT_EQ(TestDisplayMode(800, 600, 8), 0);
  EXPECT_EQ(TestDisplayMode(640, 480, 16), 0);
  // Any single failing step turns a supported mode into the answer 0.
  for (auto step : {host::DirectDrawStep::kCreateEntryPoint, host::DirectDrawStep::kCreate,
                    host::DirectDrawStep::kCooperativeLevel, host::DirectDrawStep::kPrimarySurface}) {
    host::FailDirectDrawStep(step);
    EXPECT_EQ(TestDisplayMode(640, 480, 8), 0);
  }
  host::FailDirectDrawStep(host::DirectDrawStep::kNone);
}

void StartA() { events.push_back("start A"); }
void StopA() { events.push_back("stop A"); }
void StopB() { events.push_back("stop B"); }
void StartC() { events.push_back("start C"); }

TEST_F(ApplicationTest, ModulesStartAndShutDownInRegistrationOrder) {
  ClearModules();
  ZQModuleRecord a, b, c;
  // The records belong to the caller and must live until the modules are shut down.
  RegisterModule(a, StartA, StopA);
  RegisterModule(b, nullptr, StopB);
  RegisterModule(c, StartC, nullptr);
  RegisterModule(a, StartA, StopA);  // once only
  StartModules();
  ShutDownModules();
  // A missing start or stop function is passed over, and the stops run in the same order as the
  // starts, not in reverse.
  EXPECT_EQ(events, (std::vector<std::string>{"start A", "start C", "stop A", "stop B"}));
  EXPECT_EQ(RegisteredModules().Count(), 0);

  // Loaded here so that the check after the shutdown can see the engine's modules release it.
  host::LoadDirectDrawLibrary();
  RegisterEngineModules();
  ASSERT_EQ(RegisteredModules().Count(), 6);
  ShutDownModules();
  EXPECT_FALSE(host::IsDirectDrawLibraryLoaded());
}

std::vector<int> drawn;

int DrawNumbers() {
  for (int i = 0; i < 4; ++i) drawn.push_back(host::Random());
  return 0;
}

TEST_F(ApplicationTest, EachRunOfTheProgramDrawsOtherRandomNumbers) {
  TempFolder folder;
  std::vector<std::vector<int>> runs;
  for (int run = 0; run < 2; ++run) {
    host::SeedRandom(1);  // whatever came before, the program seeds for itself
    drawn.clear();
    // DrawNumbers stands in for the game and draws after the program's own start-up, so it sees
    // the seed the program chose.
    EXPECT_EQ(ZQWinMain(DrawNumbers, folder.Path()), 0);
    runs.push_back(drawn);
  }
  // Both runs began from seed 1, so lists that differ can only come from the program seeding
  // itself anew each time.
  EXPECT_NE(runs[0], runs[1]);
}

int RecordGame() {
  events.push_back("game");
  // Checked from inside the game, because the modules are registered only while the program runs;
  // the count is 0 again afterwards.
  EXPECT_EQ(RegisteredModules().Count(), 6);
  return 0;
}

int FailingGame() { return 1; }

TEST_F(ApplicationTest, TheProgramRunsOnlyOnce) {
  TempFolder folder;
  EXPECT_EQ(ZQWinMain(FailingGame, folder.Path()), 1) << "the game's exit status is the program's";
  EXPECT_EQ(ZQWinMain(RecordGame, folder.Path()), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"game"}));
  EXPECT_EQ(RegisteredModules().Count(), 0);
  EXPECT_TRUE(ApplicationClassName().empty());

  // With another copy running the game does not start and the other copy is asked to the front.
  events.clear();
  // Uses the same folder as the ZQWinMain call below, so both compete for the same claim.
  host::SingleInstance running(folder.Path());
  // Atomic because the callback raises it on the serving thread while this thread reads it.
  std::atomic<int> raised = 0;
  ASSERT_EQ(running.ClaimName(MakeApplicationClassName(),
                              [&] {
                                ++raised;
                                return true;
                              }),
            host::SingleInstance::Claim::kFirst);
  // The other copy has to answer while ZQWinMain is busy on this thread, so it is served from a
  // second one, which ends once the request has arrived.
  std::thread serving([&] { ServeUntil(running, [&] { return raised == 1; }); });
  // Giving way to the running copy counts as success, so the status is 0 although the game never
  // ran.
  EXPECT_EQ(ZQWinMain(RecordGame, folder.Path()), 0);
  serving.join();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(RegisteredModules().Count(), 0);
  EXPECT_EQ(raised, 1);
}

TEST_F(ApplicationTest, WithoutASafeFolderForTheLockTheProgramSaysSoAndRuns) {
  TempFolder folder;
  folder.Write("plain-file", "x");
  testing::internal::CaptureStderr();
  // The path names a plain file, so no lock can be kept in it. The program reports that on stderr
  // and still runs the game.
  EXPECT_EQ(ZQWinMain(RecordGame, folder.File("plain-file")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tamsel: single-instance lock: no safe folder (" +
                                                        folder.File("plain-file") +
                                                        ": not a folder); this copy runs unguarded\n");
  EXPECT_EQ(events, (std::vector<std::string>{"game"}));
}

TEST_F(ApplicationTest, TheRunningCopyComesBackFromTheMinimisedState) {
  auto app = MakeApp(kDisplayMinimizableScreen);
  host::SendMessage(app->Window(), host::kWmSysCommand, host::kScMinimize, 0);
  EXPECT_TRUE(host::IsMinimized(app->Window()));
  EXPECT_TRUE(Display().IsMinimized());
  EXPECT_FALSE(app->IsActive());
  // Making the application may already have raised the window, so the test compares with the count
  // from before and not with a fixed number.
  const int raises = Display().RaiseCount();
  BringApplicationToFront();
  EXPECT_FALSE(host::IsMinimized(app->Window()));
  EXPECT_FALSE(Display().IsMinimized());
  EXPECT_GT(Display().RaiseCount(), raises);
  EXPECT_TRUE(app->IsActive());
}

}  // namespace
