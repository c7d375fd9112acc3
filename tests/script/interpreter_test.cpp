/*
 * Runs small scripts in an interpreter and checks what they say, which objects they create and
 * destroy, and when they wait. A test writes main.mps, builds the interpreter on it and then
 * drives time by hand: a pass calls ScriptTick and moves a fake clock forward, and in the normal
 * mode a pass runs one statement. The say and quit hooks record into two lists shared by the
 * tests, which SetUp clears. Native code takes part through TestObject, whose events start script
 * procedures and whose completion ends a waiting play. The final test runs the tick inside a real
 * application loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/script/command.h"
#include "engine/script/interpreter.h"
#include "engine/script/module_state.h"
#include "engine/script/variable.h"
#include "host/clock.h"
#include "tests/script/script_test_support.h"
#include "tests/script/test_objects.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/headless_fixture.h"

namespace {

// The hooks are plain functions without a context pointer, so what they record has to live outside
// the fixture.
std::vector<std::string> said;
std::vector<int> quits;

// The view is copied into a string of its own, so the list does not depend on the interpreter's
// line buffer.
void RecordSay(std::string_view line) { said.emplace_back(line); }
void RecordQuit(int code) { quits.push_back(code); }

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseFakeClock();
    ResetScriptState();
    SetScriptSayHook(RecordSay);
    SetScriptQuitHook(RecordQuit);
    // In this mode FireScriptEvent returns after the handler has run to its end, which lets a test
    // check the result on the next line. The test of the other mode turns it off again.
    SetSyncEventHandlers(true);
    said.clear();
    quits.clear();
    TestObject::Register();
    TestObject::ResetCounters();
  }
  void TearDown() override {
    // The interpreter goes first, while the hooks, the TestObject class and the fake clock that it
    // may still use are in place.
    interpreter_.reset();
    SetScriptSayHook(nullptr);
    SetScriptQuitHook(nullptr);
    SetSyncEventHandlers(false);
    // Two tests change the step limit, and it would otherwise carry over to the next one.
    SetScriptStepLimit(100000);
    ResetScriptScheduler();
    TestObject::Unregister();
    host::UseRealClock();
  }

  // Writes main.mps (and other scripts) and starts an interpreter on it.
  ZQScriptInterpreter& Start(const std::string& text) {
    folder_.WriteScript("main.mps", text);
    interpreter_ = MakeOwned<ZQScriptInterpreter>("main.mps");
    interpreter_->Start();
    return *interpreter_;
  }
  // Passes of the host's loop, the clock advancing between them.
  void Passes(int count, uint32_t milliseconds_per_pass = 10) {
    for (int i = 0; i < count; ++i) {
      // The tick comes before the clock moves. The first pass therefore runs at the starting time,
      // and after the call the clock stands one step past the last pass.
      ScriptTick();
      host::AdvanceFakeClock(milliseconds_per_pass);
    }
  }
  // Runs until the script is left without a program, or `limit` passes.
  void RunToEnd(int limit = 2000) {
    // A script that waits for good keeps its program, so the limit is what ends the loop then.
    for (int i = 0; i < limit && interpreter_->IsLoaded(); ++i) Passes(1);
  }
  // Runs a script to its end and returns what it said.
  std::vector<std::string> Said(const std::string& text) {
    // The exit added at the end unloads the script once its statements are done. A script that
    // never gets there, for example one stuck in a play, still returns after the 2000 passes with
    // what was said so far.
    said.clear();
    Start(text + "\nexit\n");
    RunToEnd();
    return said;
  }
  ZQScriptVariableTable& Table() { return ZQScriptVariableTable::Get(); }
  // With false the variable keeps the object and the caller borrows it. Tests that pass true to
  // FindObject take the object over and must see to its end.
  ZQScriptObject* ObjectNamed(const std::string& name) { return Table().FindObject(name, false); }
  // The cast is unchecked, so the name must hold a TestObject or nothing.
  TestObject* TestObjectNamed(const std::string& name) { return static_cast<TestObject*>(ObjectNamed(name)); }

  ScriptFolderScope folder_;
  AlertRecorder alerts_;
  ZQOwned<ZQScriptInterpreter> interpreter_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(InterpreterTest, StatementsTable) {
  struct Case {
    const char* script;
    Lines said;
  };
  // A name without a value says itself. With one number a for counts down to 0, so "for i 2" gives
  // 2, 1, 0; with just a name it repeats while the name is true. As a condition 0.9 and 007 are
  // false, while "maybe" and -1 are true. A parameter left out of a call keeps its value from the
  // call before, hence "1 y". In the substring case s|2|3 takes three characters from the second
  // on, and s||2 the last two.
  const Case cases[] = {
      {"say hello\nhello=5\nsay hello", {"hello", "5"}},
      {"say one   two\tthree", {"one two three"}},
      {"say", {""}},
      {"for i 1 3\n[\nsay i\n]", {"1", "2", "3"}},
      {"for i 3 1 -1\n[\nsay i\n]", {"3", "2", "1"}},
      {"for i 2\n[\nsay i\n]", {"2", "1", "0"}},
      {"for i 1 9 3\n[\nsay i\n]", {"1", "4", "7"}},
      {"for i 1 10 3\n[\nsay i\n]", {"1", "4", "7", "10"}},
      {"n=3\nfor n\n[\nsay n\nn=n-1\n]", {"3", "2", "1"}},
      {"if 0.9\nsay yes\nif maybe\nsay maybe\nif 007\nsay no\nif -1\nsay minus", {"maybe", "minus"}},
      {"x=1\nif x=1\nsay one\nelse\nsay other\nif x=2\nsay two\nelse\nsay not-two", {"one", "not-two"}},
      {"for i 1 5\n[\nif i=3\nbreak\nsay i\n]\nsay done", {"1", "2", "done"}},
      {"for i 1 4\n[\nif i=2\ncontinue\nsay i\n]", {"1", "3", "4"}},
      {"procedure show a b\n[\nsay a b\n]\nsay start\ncall show x y\ncall show 1", {"start", "x y", "1 y"}},
      {"p=show\nprocedure show\n[\nsay shown\n]\ncall p", {"shown"}},
      {"procedure twice v\n[\nRESULT=v*2\n]\ncall twice 21\nsay RESULT", {"42"}},
      {"x=[ red green blue\nfor i 1 3\nsay x.i", {"red", "green", "blue"}},
      {"s=abcdef\nsay s|2|3 s||2 ~s", {"bcd ef 6"}},
      {"x=5\nx=\nsay x", {"x"}},
      {"debug anything at all\nsay after", {"after"}},
      {"Unknown command words\nsay after", {"after"}},
      {"x = 5\nsay x", {"x"}},
      // A text that evaluates itself twice or more fails within the
      // statement's budget; the script goes on, and the next statement has a budget of its own.
      {"x=\"$x+$x\"\nsay $x\nsay ~x", {"$x", "5"}},
      {"x=\"$x+$x+$x\"\nsay $x $x\nsay after", {"$x $x", "after"}},
      {"x=\"$x+$x+$x+$x\"\ny=$x\nsay y", {"$x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Said(c.script), c.said);
  }
}

TEST_F(InterpreterTest, SayLinesAreLimited) {
  // RESULT holds 1500 characters. A second copy would bring the line to 3001 and is skipped, but
  // "short" still fits after it: skipping a word does not end the line.
  ZQFunctionBinder long_text([](ZQValue) { SetResultText(std::string(1500, 'w')); }, 0);
  RegisterScriptCommand("Long", &long_text);
  Lines lines = Said("Long\nsay RESULT RESULT short\nsay \"\" x");
  // The command refers to a handler on this function's stack, so it is released before an
  // assertion can leave the function.
  ReleaseScriptCommands();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(1500, 'w') + " short") << "a word that would reach 2,048 characters is left out";
  EXPECT_EQ(lines[1], " x") << "an empty word still has its space";
}

TEST_F(InterpreterTest, SayWritesDebugTxtByDefault) {
  // Without a hook the lines go to a file in the current folder, which here is the test's own.
  SetScriptSayHook(nullptr);
  Said("say first line\nsay second");
  EXPECT_EQ(folder_.Read("debug.txt"), "first line\nsecond\n");
}

TEST_F(InterpreterTest, SchedulerTicksNeedMoreThan100Milliseconds) {
  // idle 1 runs its procedure after every ten ticks; a tick needs more than
  // 100 ms since the last one, and the first pass only starts the clock.
  Start("procedure beat\n[\nsay tick\n]\nidle 1 beat\nwait");
  Passes(1, 100);
  Passes(1, 1);  // 100 ms after the first pass: no tick
  // The first of these passes comes 101 ms after the clock was started and so does tick, as do the
  // eight after it: nine ticks, one short of a period.
  Passes(9, 101);
  EXPECT_TRUE(said.empty()) << "nine ticks";
  Passes(1, 101);
  EXPECT_EQ(said, Lines{"tick"}) << "ten ticks";
  Passes(10, 101);
  EXPECT_EQ(said.size(), 2u);
  // A pass 51 ms after a tick is too early, the next one at 102 ms is not. The 100 passes make 50
  // ticks or five periods, and 2 + 5 is 7.
  Passes(100, 51);  // a tick every second pass
  EXPECT_EQ(said.size(), 7u);
}

TEST_F(InterpreterTest, ScheduleRunsOnceAfterItsPeriod) {
  Start("schedule 2 later\nwait\nprocedure later\n[\nsay fired\n]\n");
  Passes(1, 101);  // starts the clock and schedules
  Passes(18, 101);
  EXPECT_TRUE(said.empty()) << "18 ticks";
  // Two seconds are 20 ticks for an idle timer, but a schedule fires one tick earlier, at the
  // nineteenth.
  Passes(1, 101);
  EXPECT_EQ(said, Lines{"fired"}) << "after 19 ticks";
  Passes(50, 101);
  EXPECT_EQ(said, Lines{"fired"}) << "once";
}

// A timer procedure that stops its timer ends as a handler: the main line
// goes on where it was.
TEST_F(InterpreterTest, TimerProceduresSeeTheirNameAsReceiverAndMayStopThemselves) {
  // At ten ticks a second 0.2 is two ticks, so the timer fires well inside the three-second pause.
  Start("procedure tock\n[\nsay RECEIVER\ndrop idle\nsay stopped\n]\nidle 0.2 tock\npause 3\nsay resumed\nwait");
  Passes(40, 101);
  EXPECT_EQ(said, (Lines{"idle", "stopped", "resumed"}));
  Passes(40, 101);
  EXPECT_EQ(said.size(), 3u);
}

TEST_F(InterpreterTest, RelayCallAndExitWithTheFinishCallback) {
  folder_.WriteScript("second.mps", "say second\ncall third.mps\nsay never\n");
  folder_.WriteScript("third.mps", "say third\nexit\n");
  int finished = 0;
  // The binder carries one plain value, so the address of the counter is passed through it and
  // turned back into a pointer.
  ZQFunctionBinder on_finish([](ZQValue count) { ++*reinterpret_cast<int*>(count); },
                             reinterpret_cast<ZQValue>(&finished));
  folder_.WriteScript("main.mps", "say main\nobject=TestObject\nrelay second.mps\n");
  interpreter_ = MakeOwned<ZQScriptInterpreter>("main.mps");
  interpreter_->SetFinishCallback(&on_finish);
  interpreter_->Start();
  Passes(3);  // say, create, relay
  EXPECT_EQ(said, (Lines{"main"}));
  EXPECT_EQ(TestObject::destroyed, 1) << "relay released the old script's objects";
  EXPECT_EQ(finished, 1) << "once, before the load";
  EXPECT_EQ(interpreter_->ScriptName(), "second.mps");
  Passes(2);  // say, call
  EXPECT_EQ(said, (Lines{"main", "second"}));
  EXPECT_EQ(PendingScripts(), Lines{"second.mps"});
  EXPECT_EQ(interpreter_->ScriptName(), "third.mps");
  // Each of relay, call and exit runs the finish callback once before the next script is loaded,
  // which makes three. A call to another script remembers the caller's name and not its position,
  // so second.mps begins again with its first line and "say never" is not reached.
  Passes(2);  // say, exit: the caller is loaded again from its start
  EXPECT_EQ(said, (Lines{"main", "second", "third"}));
  EXPECT_TRUE(PendingScripts().empty());
  EXPECT_EQ(interpreter_->ScriptName(), "second.mps");
  EXPECT_EQ(finished, 3);
  Passes(1);
  EXPECT_EQ(said, (Lines{"main", "second", "third", "second"}));
}

TEST_F(InterpreterTest, ExitWithNothingPendingUnloads) {
  int finished = 0;
  ZQFunctionBinder on_finish([](ZQValue count) { ++*reinterpret_cast<int*>(count); },
                             reinterpret_cast<ZQValue>(&finished));
  Start("x=TestObject\nexit\nsay never");
  interpreter_->SetFinishCallback(&on_finish);
  Passes(3);
  EXPECT_FALSE(interpreter_->IsLoaded());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(TestObject::Alive(), 0);
  // The further passes show that an interpreter without a program can be ticked without effect.
  Passes(20);
  EXPECT_EQ(interpreter_->Status(), kScriptStopped) << "stays in the running list, doing nothing";
  EXPECT_TRUE(said.empty());
}

TEST_F(InterpreterTest, QuitAsksTheHostAndRelays) {
  folder_.WriteScript("bye.mps", "say bye\nexit\n");
  // The hook merely records the code, so the test program goes on and can watch quit load the
  // named script as relay would.
  Start("quit bye.mps");
  RunToEnd();
  EXPECT_EQ(quits, std::vector<int>{0});
  EXPECT_EQ(said, Lines{"bye"});
}

TEST_F(InterpreterTest, ScriptsThatDoNotLoad) {
  Start("say (1+2\n");
  EXPECT_FALSE(interpreter_->IsLoaded());
  EXPECT_EQ(alerts_.Texts(), Lines{"main.mps:1: unbalanced parentheses or quotes: say (1+2"});
  EXPECT_TRUE(quits.empty()) << "a compile error does not end the program";

  // A script that cannot be found is fatal and asks the host to quit with code 1, unlike the
  // compile error above, which raises an alert and leaves the interpreter without a program.
  interpreter_ = MakeOwned<ZQScriptInterpreter>("absent.mps");
  EXPECT_FALSE(interpreter_->IsLoaded());
  EXPECT_EQ(alerts_.Texts().back(), "can't find absent.mps");
  EXPECT_EQ(quits, std::vector<int>{1});
}

// An empty text compiles to an empty program, which loads and runs: by
// name and when another script relays to it.
TEST_F(InterpreterTest, AnEmptyScriptRunsAndEnds) {
  folder_.Write("empty.mps", "");
  interpreter_ = MakeOwned<ZQScriptInterpreter>("empty.mps");
  interpreter_->Start();
  EXPECT_TRUE(interpreter_->IsLoaded());
  Passes(5);
  // The added exit belongs to main.mps, which is gone after the relay. The empty script has no
  // exit of its own, so it stays loaded until the pass limit ends the run.
  EXPECT_EQ(Said("say before\nrelay empty.mps"), Lines{"before"});
  EXPECT_TRUE(interpreter_->IsLoaded());
  EXPECT_TRUE(alerts_.Texts().empty());
  EXPECT_TRUE(quits.empty());
}

TEST_F(InterpreterTest, YieldSetsTheStatusAndCallsBack) {
  struct Seen {
    // A pointer to the test's pointer, because the callback object is made before the interpreter
    // that it asks for its status.
    ZQScriptInterpreter** interpreter;
    std::vector<int32_t> statuses;
    void Run() { statuses.push_back((*interpreter)->Status()); }
  } seen{nullptr, {}};
  ZQScriptInterpreter* pointer = nullptr;
  seen.interpreter = &pointer;
  ZQMemberBinder<Seen> callback(&seen, &Seen::Run);
  Start("yield go\nsay a\nsay b\nyield x\nsay c\nsay d\nwait");
  pointer = interpreter_.get();
  interpreter_->SetYieldCallback(&callback);
  Passes(1);
  EXPECT_EQ(said, Lines{}) << "one statement per pass";
  Passes(1);
  EXPECT_EQ(said, Lines{"a"});
  // These three passes cover "say b", the second yield and both remaining lines. At one statement
  // a pass "say d" would not have been reached, so its line proves the run-on mode.
  Passes(3);
  EXPECT_EQ(said, (Lines{"a", "b", "c", "d"})) << "run-on after a yield of other than two characters";
  EXPECT_EQ(seen.statuses, (std::vector<int32_t>{0, 1}));
}

TEST_F(InterpreterTest, RunawayScriptsCannotHangAPass) {
  SetScriptStepLimit(1000);
  // "run" has three characters and so turns on the run-on mode, in which a pass would stay in the
  // endless loop. The step limit of 1000 is what ends the pass.
  Start("yield run\nfor 1\n[\n]");
  Passes(3);  // returns
  EXPECT_TRUE(interpreter_->IsLoaded());
}

TEST_F(InterpreterTest, CommandsReceiveTextsAndSetResult) {
  struct Adder {
    void Run() {
      int sum = 0;
      // An empty text marks the end of the arguments, so an empty argument would stop the sum
      // early as well. The words arrive evaluated: "3+4" comes in as 7, which makes 10.
      for (const char* a = NextScriptArg(); *a; a = NextScriptArg()) sum += atoi(a);
      SetResultNumber(sum);
    }
  } adder;
  ZQMemberBinder<Adder> handler(&adder, &Adder::Run);
  RegisterScriptCommand("Add", &handler);
  // Command names keep their case: "add 5" does not reach the handler, and RESULT still holds the
  // earlier 10.
  EXPECT_EQ(Said("Add 1 2 3+4\nsay RESULT\nadd 5\nsay RESULT"), (Lines{"10", "10"}));
  ReleaseScriptCommands();
}

TEST_F(InterpreterTest, ObjectsAreCreatedByClassNameAndReplaced) {
  Start("b=TestObject first\nb=TestObject second\nwait");
  Passes(3);
  ASSERT_NE(TestObjectNamed("b"), nullptr);
  EXPECT_EQ(TestObjectNamed("b")->value, "second");
  EXPECT_EQ(TestObject::created, 2);
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_EQ(CountScriptEventBindings(), 0);

  Said("u=NoSuchClass\nsay u\nc=TestObject\nd=c\nset d value copied\nget c value cv\nget d value dv\nsay cv dv");
  EXPECT_EQ(said, (Lines{"NoSuchClass", " copied"})) << "an owning target gets a copy: c keeps its empty value";
}

TEST_F(InterpreterTest, PropertiesAndMethodsThroughSetGetAndPlay) {
  // Words after the closing brace are not passed on, so ping receives 1 and 2 but not 3. The brace
  // makes the script wait until the object reports completion.
  Start("o=TestObject\nset o value a b last\nget o value v\nsay v\nplay o ping 1 2 } 3\nsay after\nwait");
  Passes(10);
  TestObject* o = TestObjectNamed("o");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->calls, (Lines{"set:a,b", "ping:1,2"})) << "the setter gets the last word, the rest as arguments";
  EXPECT_TRUE(interpreter_->IsPlayWaiting());
  EXPECT_EQ(said, Lines{"last"}) << "waits for the object";
  o->RunCompletion();
  Passes(2);
  EXPECT_EQ(said, (Lines{"last", "after"}));
}

TEST_F(InterpreterTest, PlayForms) {
  Said("o=TestObject\nplay o\nplay o }\nplay o missing }\nplay o complete }\nsay done");
  // Without a method name the default method runs; "}" alone waits on it.
  EXPECT_EQ(said, Lines{}) << "waiting on the default method";
  TestObject* o = TestObjectNamed("o");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->calls, (Lines{"ping:", "ping:"}));
  o->RunCompletion();
  RunToEnd();
  EXPECT_EQ(said, Lines{"done"}) << "a missing method does not wait; one that completes at once neither";
}

TEST_F(InterpreterTest, PlayWaitEndsWhenTheObjectIsGone) {
  Start("o=TestObject\nplay o ping }\nsay after\nwait");
  Passes(4);
  EXPECT_TRUE(interpreter_->IsPlayWaiting());
  // Passing true takes the object out of the variable, and it is then destroyed without ever
  // completing its play. The waiting script must notice that and go on.
  DestroyObject(Table().FindObject("o", true));
  Passes(3);
  EXPECT_EQ(said, Lines{"after"});
}

TEST_F(InterpreterTest, EventHandlersRunSynchronously) {
  Start(
      "b=TestObject\nset b hit onhit\nsay ready\nwait\nsay never\n"
      "procedure onhit\n[\nget RECEIVER name n\nsay hit n RECEIVER.value\n]\n");
  // Five passes bring the main line to its wait. The position is noted after that, to prove that
  // the handler gives it back.
  Passes(5);
  EXPECT_EQ(said, Lines{"ready"});
  const int32_t position = interpreter_->Position();
  TestObject* b = TestObjectNamed("b");
  ASSERT_NE(b, nullptr);
  b->value = "v";
  EXPECT_EQ(b->FireScriptEvent("hit"), 1);
  // RECEIVER works as an object name in get, but the dotted RECEIVER.value does not read a
  // property and stays as it is written.
  EXPECT_EQ(said, (Lines{"ready", "hit b RECEIVER.value"}));
  EXPECT_EQ(interpreter_->Position(), position) << "the main line stays where it was";
  EXPECT_TRUE(interpreter_->IsWaiting()) << "with its waiting flag";
  EXPECT_FALSE(interpreter_->IsHandlerActive());
}

TEST_F(InterpreterTest, WithoutSyncModeAHandlerRunsOverPassesAndASecondEventAbandonsIt) {
  SetSyncEventHandlers(false);
  Start(
      "b=TestObject\nset b hit onhit\nset b done ondone\nwait\n"
      "procedure onhit\n[\nsay hit-1\nsay hit-2\nsay hit-3\n]\nprocedure ondone\n[\nsay done\n]\n");
  Passes(5);
  TestObject* b = TestObjectNamed("b");
  ASSERT_NE(b, nullptr);
  b->FireScriptEvent("hit");
  EXPECT_EQ(said, Lines{"hit-1"}) << "only the first statement runs at once";
  Passes(1);
  EXPECT_EQ(said, (Lines{"hit-1", "hit-2"}));
  // The second event arrives with one handler line left. That line is dropped, not put off, so
  // "hit-3" does not appear even after five more passes.
  b->FireScriptEvent("done");
  Passes(5);
  EXPECT_EQ(said, (Lines{"hit-1", "hit-2", "done"}));
  EXPECT_TRUE(interpreter_->IsWaiting());
}

TEST_F(InterpreterTest, EventsAreDroppedWhileEndingSuspendedOrPlayWaiting) {
  Start("b=TestObject\nset b hit onhit\nplay b ping }\nsuspend\nwait\nprocedure onhit\n[\nsay hit\n]\n");
  // After the passes the script stands in the play, ahead of the suspend, so the two refusals are
  // tested one after the other in the same run.
  Passes(4);
  TestObject* b = TestObjectNamed("b");
  ASSERT_TRUE(interpreter_->IsPlayWaiting());
  b->FireScriptEvent("hit");
  EXPECT_TRUE(said.empty()) << "dropped while waiting on play";
  b->RunCompletion();
  Passes(3);
  EXPECT_FALSE(interpreter_->AcceptsEvents());
  const int32_t status = interpreter_->Status();
  b->FireScriptEvent("hit");
  EXPECT_TRUE(said.empty()) << "refused after suspend";
  EXPECT_EQ(interpreter_->Status(), status) << "the status is given back in sync mode";
}

TEST_F(InterpreterTest, EventsAreDroppedWhileAScriptEnds) {
  folder_.WriteScript("next.mps", "wait\n");
  Start(
      "b=TestObject\nset b hit onhit\nset b done ondone\nwait\n"
      "procedure onhit\n[\nrelay next.mps\n]\nprocedure ondone\n[\nsay done\n]\n");
  Passes(5);
  TestObject* b = TestObjectNamed("b");
  ASSERT_NE(b, nullptr);
  // In this mode the relay has run when the call returns, but the next script is loaded in a later
  // pass. The second event falls into that gap.
  b->FireScriptEvent("hit");  // the handler ends the script
  b->FireScriptEvent("done");
  EXPECT_TRUE(said.empty()) << "dropped while the script ends";
  Passes(2);
  EXPECT_EQ(interpreter_->ScriptName(), "next.mps");
}

TEST_F(InterpreterTest, CallPassesObjectsAsTheirText) {
  Start("o=TestObject\nprocedure take p\n[\nget p value v\nsay ~p v\np=\n]\ncall take o\nwait");
  Passes(8);
  // The length of p is 1, the single byte that stands for an object in texts. As p holds no
  // object, the get stores nothing and v says its own name; emptying p does not touch the object
  // either.
  EXPECT_EQ(said, (Lines{"1 v"})) << "the parameter holds the text \\xA5, not the object";
  EXPECT_EQ(TestObject::destroyed, 0);
  EXPECT_EQ(Table().At(Table().Find("p"))->ValueState(), ZQScriptVariable::kUnset);
}

// Whether a value holds an object is decided by its state: a text that
// starts with the byte 0xA5 is a text.
TEST_F(InterpreterTest, TextThatLooksLikeAnObjectIsOnlyText) {
  ZQFunctionBinder fake([](ZQValue) { SetResultText(std::string(1, kObjectText) + "x"); }, 0);
  RegisterScriptCommand("Fake", &fake);
  // The set and the play find no object in the copy and do nothing, and no wait begins even so.
  // The length of 2 shows that the text is still the byte and the x.
  EXPECT_EQ(Said("Fake\ncopy=RESULT\nset copy value x\nplay copy\nsay ~copy"), Lines{"2"});
  ReleaseScriptCommands();
}

TEST_F(InterpreterTest, DropForms) {
  struct Case {
    const char* script;
    Lines said;
    int destroyed;
  };
  // Dropping a borrowing name destroys the object for its owner too. "drop var which" drops the
  // name that which holds. "drop [ l" removes the names one step below l, so l.1.deep stays.
  // Dropping trinkets destroys the two objects once each, although three names refer to them.
  // After "drop stack" the procedure has no caller to go back to.
  const Case cases[] = {
      {"x=5\ndrop x\nsay x", {"x"}, 0},
      {"o=TestObject\nb=&o\nb=o\ndrop b\nsay o b", {"o b"}, 1},
      {"o=TestObject\nwhich=\"o\"\ndrop var which\nsay o", {"o"}, 1},
      {"l=[ a b c\nl.x=gone\nl.1.deep=keep\nl.2=TestObject\ndrop [ l\nsay l.1 l.2 l.3 l.x l.1.deep",
       {"l.1 l.2 l.3 l.x keep"},
       1},
      {"a=TestObject\nb=TestObject\nc=&a\ndrop trinkets\nsay a b c", {"a b c"}, 2},
      {"procedure p\n[\ndrop stack\nsay in\n]\ncall p\nsay never", {"in"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The counters are static, so without this a case would also count the objects of the cases
    // before it.
    TestObject::ResetCounters();
    EXPECT_EQ(Said(c.script), c.said);
    EXPECT_EQ(TestObject::destroyed, c.destroyed);
  }
}

TEST_F(InterpreterTest, DropObjectDeletesItsBindingsAndUnsetsEveryHolder) {
  Start("o=TestObject\nb=&o\nset o hit h\nRECEIVER=o\ndrop o\nsay o b RECEIVER\nwait\nprocedure h\n[\nsay hit\n]\n");
  // Three passes run the creation, the borrowing and the set, so one binding exists before the
  // drop.
  Passes(3);
  EXPECT_EQ(CountScriptEventBindings(), 1);
  Passes(5);
  EXPECT_EQ(said, Lines{"o b RECEIVER"});
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_EQ(CountScriptEventBindings(), 0);
}

TEST_F(InterpreterTest, DropScriptStackAndWait) {
  // With the list of callers dropped, the exit finds no script to go back to and unloads, where it
  // would otherwise load main.mps again.
  folder_.WriteScript("callee.mps", "drop script stack\nexit\n");
  Start("say start\ncall callee.mps\n");
  Passes(6);
  EXPECT_EQ(said, Lines{"start"});
  EXPECT_FALSE(interpreter_->IsLoaded()) << "the caller was forgotten";

  said.clear();
  Start("b=TestObject\nset b hit go\npause 100\nsay main\nwait\nprocedure go\n[\ndrop wait\n]\n");
  Passes(5);
  // The main line is inside a pause of 100 seconds here, while the fake clock has moved by 50 ms.
  // Only the handler's "drop wait" can bring on "main" within the next two passes.
  TestObjectNamed("b")->FireScriptEvent("hit");
  Passes(2);
  EXPECT_EQ(said, Lines{"main"}) << "drop wait clears the main line's pause";
}

// The pause belongs to the frame that paused: a handler or timer procedure
// that runs meanwhile neither consumes nor loses it, nor does its own pause
// replace it.
TEST_F(InterpreterTest, PauseBelongsToTheFrameThatPaused) {
  Start("procedure beat\n[\nsay tick\npause 0.1\n]\nidle 0.5 beat\npause 2\nsay resumed\nwait");
  Passes(3, 10);  // definition, idle, pause at t+20
  // The pause ran in the third pass, and the clock has moved 10 ms since then.
  const uint32_t paused_at = host::NowMilliseconds() - 10;
  // The 5000 ms keep a pause that does not end from hanging the test.
  while (std::find(said.begin(), said.end(), "resumed") == said.end() && host::NowMilliseconds() < paused_at + 5000) {
    Passes(1, 10);
  }
  ASSERT_NE(std::find(said.begin(), said.end(), "resumed"), said.end());
  const uint32_t resumed_after = host::NowMilliseconds() - paused_at;
  // A pause ends about 100 ms before its nominal time, so two seconds are some 1900 ms at most and
  // 1800 at the least allowed here. The upper bound is tight enough that the handler's own pause
  // of 0.1, started several times meanwhile, could not have been added or begun the wait anew.
  EXPECT_GE(resumed_after, 1800u);
  EXPECT_LE(resumed_after, 1830u);
  EXPECT_GE(std::count(said.begin(), said.end(), "tick"), 2);
}

TEST_F(InterpreterTest, HandlerMayDeleteTheObjectThatFiredIt) {
  Start("b=TestObject\nc=&b\nset b hit gone\nwait\nprocedure gone\n[\nRECEIVER=\nb=5\nsay c RECEIVER\n]\n");
  Passes(4);
  TestObject* b = TestObjectNamed("b");
  ASSERT_NE(b, nullptr);
  ZQWeak<TestObject> native(b);
  {
    // Deletion is put off until the outermost dispatch ends. The weak pointer is cleared at once,
    // which is how native code learns that the object is gone, while its own members can still be
    // touched.
    ZQDispatchScope message_dispatch;  // the native code that fires holds one
    EXPECT_EQ(b->FireScriptEvent("hit"), 1);
    EXPECT_EQ(native.Get(), nullptr) << "seen gone at once";
    EXPECT_EQ(TestObject::destroyed, 0) << "deleted at the end of the dispatch";
    b->value = "the object is still there for its own code";
  }
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_EQ(said, Lines{"c RECEIVER"});

  // Without a scope of its own, the firing call keeps the object alive to its end.
  said.clear();
  Start("d=TestObject\nset d hit gone\nwait\nprocedure gone\n[\ndrop d\n]\n");
  Passes(4);
  TestObjectNamed("d")->FireScriptEvent("hit");
  EXPECT_EQ(TestObject::Alive(), 0);
}

TEST_F(InterpreterTest, BindingsWhoseObjectLivesOnOrIsGoneNeverRun) {
  folder_.WriteScript("next.mps", "wait\n");
  Start("o=TestObject\nset o hit h\nrelay next.mps\nprocedure h\n[\nsay hit\n]\n");
  Passes(2);
  // The object is taken over before the relay runs, so it outlives the script that set the
  // handler. The relay still removes the bindings of the old script.
  ZQOwned<ZQScriptObject> kept(Table().FindObject("o", true));  // the host takes the object
  ASSERT_NE(kept, nullptr);
  Passes(3);
  EXPECT_EQ(interpreter_->ScriptName(), "next.mps");
  EXPECT_EQ(CountScriptEventBindings(), 0);
  EXPECT_EQ(kept->FireScriptEvent("hit"), 1) << "the handler is still installed";
  EXPECT_TRUE(said.empty()) << "but its binding is gone";

  // A copy of a copy runs the binding made for the first copy, whose object is then gone.
  said.clear();
  Start("o=TestObject\nset o hit h\nc1=o\nwait\nprocedure h\n[\nsay hit\n]\n");
  Passes(5);
  ZQScriptObject* first_copy = ObjectNamed("c1");
  ASSERT_NE(first_copy, nullptr);
  // This copy is made in native code and held by no variable. It carries the handler of c1 along,
  // and the event therefore depends on c1 still being there.
  ZQOwned<ZQScriptObject> second_copy(first_copy->Clone());
  EXPECT_EQ(second_copy->FireScriptEvent("hit"), 1);
  EXPECT_EQ(said, Lines{"hit"});
  Table().FindObject("c1", false);
  // Unsetting c1 destroys the object it owns. The call below still returns 1, since that counts
  // the installed handler and not a procedure that ran.
  Table().At(Table().Find("c1"))->Unset();
  EXPECT_EQ(second_copy->FireScriptEvent("hit"), 1);
  EXPECT_EQ(said, Lines{"hit"}) << "the first copy is gone";
}

TEST_F(InterpreterTest, CopiesBindTheSameProcedureWithTheirOwnName) {
  Start("o=TestObject\nset o hit h\nc=o\nwait\nprocedure h\n[\nget RECEIVER name n\nsay n\n]\n");
  Passes(5);
  // Both events run the same procedure, and RECEIVER is the object that fired. Its name therefore
  // differs although the script set the handler on o alone.
  ObjectNamed("o")->FireScriptEvent("hit");
  ObjectNamed("c")->FireScriptEvent("hit");
  EXPECT_EQ(said, (Lines{"o", "c"})) << "a copy's binding has no name: the owner's is used";
  EXPECT_EQ(CountScriptEventBindings(), 2);

  said.clear();
  Start("o=TestObject\nset o hit h\nset o hit\nwait\nprocedure h\n[\nsay hit\n]\n");
  Passes(5);
  EXPECT_EQ(ObjectNamed("o")->FireScriptEvent("hit"), 0) << "set without a value clears the handler";
  EXPECT_EQ(CountScriptEventBindings(), 0);
}

TEST_F(InterpreterTest, ClassInitHandlersRunForCopies) {
  Start(
      "set TestObject born init\no=TestObject\nset o value original\nc=o\nsay done\nwait\n"
      "procedure init\n[\nget RECEIVER value v\nsay copied v\n]\n");
  Passes(8);
  EXPECT_EQ(said, (Lines{"copied original", "done"})) << "creation does not run it; the copy does";
  // The handler was set on the class and not on an object of this script, so the test takes it off
  // itself.
  SetClassInitHandler(TestObject::kClassName, nullptr);
}

TEST_F(InterpreterTest, CallNameChainsAndStacksAreBounded) {
  // Following the names from a to b and back does not end, so the call gives up on a procedure and
  // looks for a script. There is none, which is fatal.
  Start("a=b\nb=a\ncall a\nsay after");
  Passes(4);  // a name chain that loops: taken as a script name
  EXPECT_FALSE(interpreter_->IsLoaded());
  EXPECT_EQ(quits, std::vector<int>{1});

  // A call beyond the call stack is a fatal error.
  quits.clear();
  Start("procedure deep\n[\ncall deep\n]\ncall deep\nsay after\n");
  SetScriptStepLimit(100000);
  // The procedure calls itself once a level, so these passes are enough to get beyond 2048 levels.
  Passes(5000);
  EXPECT_EQ(alerts_.Texts().back(), "main.mps: calls nested more than 2048 deep");
  EXPECT_EQ(quits, std::vector<int>{1});
  EXPECT_TRUE(said.empty()) << "the script does not go on after the outer call";

  said.clear();
  // The inner call comes before the loop can finish its first round, so loops pile up along with
  // the calls. The script must still be loaded after that.
  Start("procedure nest\n[\nfor i 1 2\n[\ncall nest\n]\n]\ncall nest\nsay after\nwait");
  Passes(20000);
  EXPECT_TRUE(interpreter_->IsLoaded());
}

TEST_F(InterpreterTest, BreakOutsideALoopDoesNothing) {
  EXPECT_EQ(Said("say a\nbreak\ncontinue\nsay b"), (Lines{"a", "b"}));
}

TEST_F(InterpreterTest, DropScheduleStopsThePendingTimer) {
  Start("schedule 1 later\ndrop schedule\nwait\nprocedure later\n[\nsay fired\n]\n");
  // The timer would be due after about ten ticks; 40 passes leave ample room for a wrong "fired".
  Passes(40, 101);
  EXPECT_TRUE(said.empty());
}

TEST_F(InterpreterTest, TheTickSaysWhenItNextHasWork) {
  // After five passes of 10 ms, a statement each.
  struct Case {
    const char* script;
    // Five passes end with the clock 50 ms past the first one. A pause of 1 ends once more than
    // 900 ms have gone by, so 901 - 50 gives 851; a scheduler tick needs more than 100, so 101 -
    // 50 gives 51.
    uint32_t due;
  };
  const Case cases[] = {
      {"say a\nwait", kIdleNotDue},
      {"say a", kIdleNotDue},                                     // the script has run out
      {"pause 1\nsay b", 851},                                    // 900 ms from the first pass
      {"idle 1 beat\nwait\nprocedure beat\n[\nsay tick\n]", 51},  // the next scheduler tick
      {"schedule 1 beat\npause 5\nprocedure beat\n[\nsay tick\n]", 51},
      {"for i 1 100\n[\nx=i\n]", kIdleDueNextFrame},  // statements left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ResetScriptScheduler();
    EXPECT_EQ(MillisecondsUntilScriptTick(host::NowMilliseconds()), kIdleNotDue) << "no interpreter";
    Start(c.script);
    EXPECT_EQ(MillisecondsUntilScriptTick(host::NowMilliseconds()), kIdleDueNextFrame) << "not yet ticked";
    Passes(5);
    EXPECT_EQ(MillisecondsUntilScriptTick(host::NowMilliseconds()), c.due);
    // The next case begins by asking for the answer with no interpreter, so this one must be gone
    // by then.
    interpreter_.reset();
  }
}

namespace {

// The interpreters' tick runs as an idle task of the application, and `quit`
// ends the application's loop.
class InterpreterInApplicationTest : public HeadlessTest {
 protected:
  // Neither a fake clock nor a quit hook is set here, so that quit reaches the application itself.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetScriptState();
    SetScriptSayHook(RecordSay);
    said.clear();
  }
  // The script side is taken down before the base fixture, the reverse of SetUp.
  void TearDown() override {
    SetScriptSayHook(nullptr);
    ResetScriptScheduler();
    HeadlessTest::TearDown();
  }
  ScriptFolderScope folder_;
};

}  // namespace

TEST_F(InterpreterInApplicationTest, TheScriptTickIsAnIdleTaskAndQuitEndsTheLoop) {
  ZQApplication app(2, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  struct Guard {  // ends a loop that the script fails to end
    ZQApplication* app;
    int passes = 0;
    void Count() {
      // Passes are counted up to 1001 before the loop is ended, a number the last part of the test
      // checks for.
      if (++passes > 1000) app->Quit();
    }
  } guard{&app};
  ZQMemberBinder<Guard> count(&guard, &Guard::Count);
  const ZQOwned<ZQIdleTask> guard_task = MakeOwned<ZQIdleTask>(&count, 10);
  app.AddIdleTask(guard_task.get());
  folder_.WriteScript("main.mps", "say one\nsay two\nquit\nsay never\n");
  {
    // The block destroys the interpreter before the application runs a second time.
    const ZQOwned<ZQScriptInterpreter> interpreter = MakeOwned<ZQScriptInterpreter>("main.mps");
    interpreter->Start();
    app.Run();
    // Three statements need few passes, so a count below 10 shows that the script ended the loop
    // and not the guard.
    EXPECT_LT(guard.passes, 10);
    EXPECT_EQ(said, (Lines{"one", "two"}));
  }
  guard.passes = 0;
  app.Run();  // the interpreter's task left with the last interpreter
  // Exactly 1001 means that the guard alone ended this run.
  EXPECT_EQ(guard.passes, 1001);
  EXPECT_EQ(said.size(), 2u);
}
