// The action framework and the composites, driven natively and through
// their script members on the fake clock, with probe actions that log what
// is done to them: membership, the "add" rules, the order of ends, queues'
// passes and skips, the random pick, and actions destroyed by their own ends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/timer.h"
#include "host/random.h"
#include "tests/objects/actions_fixture.h"
#include "tests/support/call_function.h"
#include "tests/support/wave_files.h"

namespace {

using Events = std::vector<std::string>;

class ActionFrameworkTest : public ActionsTest {};

TEST_F(ActionFrameworkTest, AddTakesAVariablesActionFirstThenATypeByItsExactName) {
  auto* outer = Make<RQueue>("pai", "RQueue");
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*outer, {"q"});
  Make<RTimer>("relogio", "RTimer", {"100"});
  Make<RCompositeAction>("DelayAction", "RCompositeAction");
  HeldProbe("p");
  struct Case {
    std::vector<std::string> texts;
    const char* shape;
  };
  const Case cases[] = {
      {{"p"}, "RQueue[Probe p]"},
      // A variable wins over the type of the same name.
      {{"DelayAction", "500"}, "RQueue[RCompositeAction[]]"},
      {{"RandomDelayAction", "100", "200"}, "RQueue[RandomDelayAction 100..200 i1]"},
      // Types are looked up by their exact name; an unknown name adds nothing.
      {{"randomdelayaction", "100", "200"}, "RQueue[]"},
      {{"Nothing", "1"}, "RQueue[]"},
      {{""}, "RQueue[]"},
      // A variable holding anything but an action adds nothing.
      {{"relogio"}, "RQueue[]"},
      // The queue itself, and a queue that holds it, would run themselves.
      {{"q"}, "RQueue[]"},
      {{"pai"}, "RQueue[]"},
  };
  for (const Case& c : cases) {
    Add(*queue, c.texts);
    EXPECT_EQ(queue->Describe(), c.shape) << c.texts[0];
    EXPECT_EQ(outer->Describe(), "RQueue[" + queue->Describe() + "]");
    queue->DetachAll();
  }
  ASSERT_NE(Probe("p"), nullptr) << "a borrowed action outlives the list that let it go";
}

TEST_F(ActionFrameworkTest, AChildBelongsToTheLastListThatTookIt) {
  auto* first = Make<RQueue>("q1", "RQueue");
  auto* second = Make<RQueue>("q2", "RQueue");
  ProbeAction* probe = HeldProbe("p");
  Add(*first, {"p"});
  Add(*second, {"Probe", "a"});
  Add(*second, {"p"});
  EXPECT_EQ(first->Describe(), "RQueue[]");
  EXPECT_EQ(second->Describe(), "RQueue[Probe a, Probe p]");
  EXPECT_EQ(probe->Parent(), second);
  // Added again, it moves to the end.
  Add(*second, {"p"});
  Add(*second, {"Probe", "b"});
  Add(*second, {"p"});
  EXPECT_EQ(second->Describe(), "RQueue[Probe a, Probe b, Probe p]");
  // Its end reaches only the list that holds it.
  first->Start();
  second->Start();
  End("a");
  End("b");
  End("p");
  EXPECT_EQ(TakeEvents(), (Events{"q1 finished", "a start", "b start", "p start", "q2 finished", "p finished"}));
  // Dropping the old list leaves it alone; dropping the child takes it out of the new one.
  Drop("q1");
  EXPECT_EQ(probe->Parent(), second);
  Drop("p");
  EXPECT_STREQ(second->GetScriptProperty("actionCount"), "2");
  EXPECT_EQ(second->Describe(), "RQueue[Probe a, Probe b]");
}

TEST_F(ActionFrameworkTest, AnEndThatDestroysTheListTakesTheChildsFinishedWithIt) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  const ZQWeak<ProbeAction> child(Probe("a"));
  LogChild(child.Get(), "a");
  after_event_ = [](const std::string& entry) {
    if (entry == "q finished") Drop("q");
  };
  queue->Start();
  End("a");
  EXPECT_EQ(TakeEvents(), (Events{"a start", "q finished"}));
  EXPECT_FALSE(child) << "the owned child went with its list";
}

TEST_F(ActionFrameworkTest, NestedEndsReachTheOutermostListFirst) {
  auto* outer = Make<RQueue>("pai", "RQueue");
  auto* inner = Make<RQueue>("q", "RQueue");
  Add(*inner, {"Probe", "a"});
  Add(*outer, {"q"});
  LogChild(Probe("a"), "a");
  outer->Start();
  End("a");
  EXPECT_EQ(TakeEvents(), (Events{"a start", "pai finished", "q finished", "a finished"}));
}

// The queue's halt skips from its current child on: a ended already.
TEST_F(ActionFrameworkTest, StartingARunningActionHaltsItFirstWithoutFinished) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"Probe", "b"});
  queue->Start();
  End("a");
  queue->CallScriptMethod("start", {});
  EXPECT_EQ(TakeEvents(), (Events{"a start", "b start", "b halt", "a start"}));
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "1");
}

TEST_F(ActionFrameworkTest, IsActiveIsTheCompositesRunAndIsInterruptibleComesFromItsChildren) {
  auto* queue = Make<RQueue>("q", "RQueue");
  EXPECT_STREQ(queue->GetScriptProperty("isInterruptible"), "1") << "no children";
  Add(*queue, {"Probe", "a", "0"});
  Add(*queue, {"Probe", "b"});
  EXPECT_STREQ(queue->GetScriptProperty("isInterruptible"), "0");
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "0");
  queue->Start();
  queue->Halt();
  // Halted, but its child that cannot be interrupted runs on, and the queue with it.
  EXPECT_FALSE(queue->IsRunning());
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "1");
  End("a");
  End("b");
  EXPECT_EQ(TakeEvents(), (Events{"a start", "b start", "q finished"}));
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "0");
}

// ---- Composites ----

class CompositeTest : public ActionsTest {};

TEST_F(CompositeTest, AQueueRunsItsChildrenForItsPasses) {
  struct Case {
    const char* repeat_count;
    const char* runs;
  };
  const Case cases[] = {
      {"1", "a b q finished"},
      {"2", "a b a b q finished"},
      {"3", "a b a b a b q finished"},
      // 0 counts as 1, and so does any other count below 1 but -1.
      {"0", "a b q finished"},
      {"-5", "a b q finished"},
      {"", "a b q finished"},
  };
  for (const Case& c : cases) {
    auto* queue = Make<RQueue>("q", "RQueue", {c.repeat_count});
    Add(*queue, {"Probe", "a"});
    Add(*queue, {"Probe", "b"});
    queue->Start();
    for (int i = 0; i < 8 && queue->IsActive(); ++i) End(i % 2 ? "b" : "a");
    EXPECT_EQ(Compact(TakeEvents()), c.runs) << c.repeat_count;
    Drop("q");
  }
}

TEST_F(CompositeTest, AForeverQueueOfImmediateChildrenRunsAPassPerLoopPass) {
  auto* queue = Make<RQueue>("q", "RQueue", {"-1"});
  Add(*queue, {"Probe", "a", "1", "now"});
  Add(*queue, {"Probe", "b", "1", "now"});
  queue->Start();
  EXPECT_EQ(Compact(TakeEvents()), "a b");
  for (int pass = 0; pass < 3; ++pass) {
    Passes(1);
    EXPECT_EQ(Compact(TakeEvents()), "a b") << "pass " << pass;
  }
  // One child that waits lets the queue go round at once when it ends.
  Add(*queue, {"Probe", "c"});
  Passes(1);
  EXPECT_EQ(Compact(TakeEvents()), "a b c");
  End("c");
  EXPECT_EQ(Compact(TakeEvents()), "a b c");
  queue->Halt();
  EXPECT_EQ(Compact(TakeEvents()), "c halt");
  Passes(2);
  EXPECT_EQ(TakeEvents(), Events{}) << "halted";
}

TEST_F(CompositeTest, ImmediateChildrenRunInALoopAndEachFurtherPassAtTheNextLoopPass) {
  // Children that end inside their Start follow each other in a loop, not by recursion.
  auto* queue = Make<RQueue>("q", "RQueue", {"3"});
  constexpr size_t kChildren = 10000;
  for (size_t i = 0; i < kChildren; ++i) Add(*queue, {"Probe", "a", "1", "now"});
  queue->Start();
  EXPECT_EQ(TakeEvents().size(), kChildren);
  Passes(1);
  EXPECT_EQ(TakeEvents().size(), kChildren);
  Passes(1);
  const Events last = TakeEvents();
  ASSERT_EQ(last.size(), kChildren + 1);
  EXPECT_EQ(last.back(), "q finished");
}

TEST_F(CompositeTest, FactoriesAndSettings) {
  struct Case {
    const char* class_name;
    std::vector<const char*> args;
    const char* shape;  // setting (repeat count or use-all flag), then the interruptible setting
  };
  const Case cases[] = {
      {"RQueue", {}, "1 i1"},           {"RQueue", {"3"}, "3 i1"},           {"RQueue", {"3", "0"}, "3 i0"},
      {"RQueue", {"0"}, "1 i1"},        {"RQueue", {"", "0"}, "1 i0"},       {"RQueue", {"-1", "1"}, "-1 i1"},
      {"RRandomAction", {}, "0 i1"},    {"RRandomAction", {"1"}, "1 i1"},    {"RRandomAction", {"1", "0"}, "1 i0"},
      {"RCompositeAction", {}, "- i1"}, {"RCompositeAction", {"0"}, "- i0"}, {"RCompositeAction", {""}, "- i1"},
  };
  for (const Case& c : cases) {
    ClearScriptArgs();
    for (const char* arg : c.args) PushScriptArg(arg);
    ZQScriptObject* made = CreateScriptObject(c.class_name);
    BindScriptClass(made, c.class_name);
    auto* list = dynamic_cast<ActionList*>(made);
    ASSERT_NE(list, nullptr);
    std::string setting = "-";
    if (auto* queue = dynamic_cast<RQueue*>(list)) setting = Get(*queue, "repeatCount");
    if (auto* random = dynamic_cast<RRandomAction*>(list)) setting = Get(*random, "useAllBeforeRepeat");
    EXPECT_EQ(setting + " i" + std::to_string(list->InterruptibleSetting()), c.shape) << c.class_name;
    DestroyObject(made);
  }
  auto* queue = Make<RQueue>("q", "RQueue");
  Set(*queue, "repeatCount", {"0"});
  EXPECT_EQ(Get(*queue, "repeatCount"), "1");
  Set(*queue, "repeatCount", {"3000000000"});
  EXPECT_EQ(Get(*queue, "repeatCount"), "2147483647");
}

TEST_F(CompositeTest, HaltingAQueueSkipsToItsFirstChildThatCannotBeInterrupted) {
  // [move, property, a sound that cannot be interrupted, delay], as the game stages a moment.
  const ZQAseq clock_data = TestAseq({{Show(0), Show(1), Show(2), kLoop, kEnd}});
  RAnimation* clock = MakeSprite(clock_data);
  Hold("relogio", clock);
  RAnimation* ball = MakeSprite(clock_data, 5, 5);
  Hold("bola", ball);
  AddWave(300, RiffWave(std::vector<uint8_t>(4096, 140), 22050));
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"MoveXAction", "relogio", "bola", "0", "10", "0", "300"});
  Add(*queue, {"PropertyAction", "bola", "y", "77"});
  Add(*queue, {"SoundAction", "300", "0", "0"});
  Add(*queue, {"DelayAction", "500"});
  queue->Start();
  Tick(100);
  EXPECT_EQ(ball->X(), 10);
  queue->Halt();
  EXPECT_EQ(ball->X(), 300) << "the move's end";
  EXPECT_EQ(ball->Y(), 77) << "the property set";
  EXPECT_GT(device_.Queued(), 0) << "the sound plays";
  EXPECT_EQ(TakeEvents(), Events{});
  // Halting again while the sound plays changes nothing.
  queue->Halt();
  EXPECT_GT(device_.Queued(), 0);
  // The delay follows the sound, then the queue finishes.
  device_.PlayAll();
  Passes(1);
  EXPECT_EQ(TakeEvents(), Events{});
  Passes(60);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
}

TEST_F(CompositeTest, OnlyTheChildTheRunWaitsForMovesItOn) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"Probe", "n", "0"});
  Add(*queue, {"Probe", "b"});
  // A child started on its own does not start the idle queue.
  Probe("a")->Start();
  End("a");
  EXPECT_EQ(Compact(TakeEvents()), "a");
  // A child left running by a halted run does not move the new run on.
  queue->Start();
  End("a");
  queue->Halt();
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "1") << "it goes on with n";
  queue->Start();
  End("n");
  EXPECT_EQ(Compact(TakeEvents()), "a n a");
  EXPECT_EQ(queue->Current(), Probe("a"));

  // The same for a random action: a child started on its own does not finish it.
  auto* random = Make<RRandomAction>("r", "RRandomAction");
  Add(*random, {"Probe", "x"});
  Probe("x")->Start();
  End("x");
  EXPECT_EQ(Compact(TakeEvents()), "x");
  random->Start();
  End("x");
  EXPECT_EQ(Compact(TakeEvents()), "x r finished");
}

TEST_F(CompositeTest, ACompositeCountsEachChildOncePerRun) {
  auto* all = Make<RCompositeAction>("c", "RCompositeAction");
  EXPECT_STREQ(all->GetScriptProperty("isActive"), "0") << "before its first start";
  Add(*all, {"Probe", "a"});
  Add(*all, {"Probe", "b"});
  Add(*all, {"Probe", "n", "0"});
  all->Start();
  End("a");
  End("b");
  // A halt after two of three ended halts nothing that ended and leaves the third running.
  all->Halt();
  EXPECT_STREQ(all->GetScriptProperty("isActive"), "1");
  EXPECT_EQ(Compact(TakeEvents()), "a b n");
  End("n");
  EXPECT_EQ(TakeEvents(), Events{"c finished"});

  // With an interruptible third, the halt ends the run.
  auto* other = Make<RCompositeAction>("c2", "RCompositeAction");
  for (const char* name : {"d", "e", "f"}) Add(*other, {"Probe", name});
  other->Start();
  End("d");
  End("e");
  other->Halt();
  EXPECT_STREQ(other->GetScriptProperty("isActive"), "0");
  EXPECT_EQ(Compact(TakeEvents()), "d e f f halt");
  // An end of a child that ended already counts no more.
  Probe("d")->Start();
  End("d");
  EXPECT_EQ(Compact(TakeEvents()), "d");
}

TEST_F(CompositeTest, ACompositeOfImmediateChildrenFinishesAfterTheLastStarts) {
  auto* all = Make<RCompositeAction>("c", "RCompositeAction");
  Add(*all, {"Probe", "a", "1", "now"});
  Add(*all, {"Probe", "b", "1", "now"});
  all->Start();
  EXPECT_EQ(Compact(TakeEvents()), "a b c finished");
}

TEST_F(CompositeTest, EmptyCompositesFinishAtOnce) {
  for (const char* class_name : {"RCompositeAction", "RQueue", "RRandomAction"}) {
    auto* list = Make<ActionList>("vazio", class_name);
    list->Start();
    EXPECT_EQ(TakeEvents(), Events{"vazio finished"}) << class_name;
    EXPECT_STREQ(list->GetScriptProperty("isActive"), "0");
    Drop("vazio");
  }
}

TEST_F(CompositeTest, UsingAllBeforeRepeatStartsEachChildOnceInThreeStarts) {
  for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
    host::SeedRandom(seed);
    auto* random = Make<RRandomAction>("r", "RRandomAction", {"1"});
    for (const char* name : {"a", "b", "c"}) Add(*random, {"Probe", name});
    for (int round = 0; round < 2; ++round) {
      std::set<std::string> started;
      for (int i = 0; i < 3; ++i) {
        random->Start();
        ProbeAction* current = dynamic_cast<ProbeAction*>(random->Current());
        ASSERT_NE(current, nullptr);
        started.insert(current->Name());
        End(current->Name());
      }
      EXPECT_EQ(started, (std::set<std::string>{"a", "b", "c"})) << "seed " << seed;
    }
    TakeEvents();
    Drop("r");
  }
}

TEST_F(CompositeTest, ARemovedChildIsNeverDrawn) {
  host::SeedRandom(3);
  auto* random = Make<RRandomAction>("r", "RRandomAction", {"1"});
  HeldProbe("p");
  HeldProbe("x");
  Add(*random, {"p"});
  Add(*random, {"x"});
  // The first draw uses one of the two; the other goes, and the pool, empty, fills again.
  random->Start();
  const std::string first = dynamic_cast<ProbeAction*>(random->Current())->Name();
  End(first);
  Drop(first == "p" ? "x" : "p");
  for (int i = 0; i < 4; ++i) {
    random->Start();
    ASSERT_NE(random->Current(), nullptr);
    EXPECT_EQ(dynamic_cast<ProbeAction*>(random->Current())->Name(), first);
    End(first);
  }
  // Without its last child it has nothing to draw and finishes at once.
  Drop(first);
  TakeEvents();
  random->Start();
  EXPECT_EQ(TakeEvents(), Events{"r finished"});
}

TEST_F(CompositeTest, PauseAndResumeReachTheChildrenTheRunWaitsFor) {
  auto* all = Make<RCompositeAction>("c", "RCompositeAction");
  Add(*all, {"Probe", "a"});
  Add(*all, {"Probe", "b"});
  all->Start();
  End("a");
  all->Pause();
  all->Resume();
  End("b");
  all->Pause();
  EXPECT_EQ(Compact(TakeEvents()), "a b b pause b resume c finished") << "a had ended; the run is over at the end";

  auto* random = Make<RRandomAction>("r", "RRandomAction");
  Add(*random, {"Probe", "x"});
  random->Start();
  random->Pause();
  random->Resume();
  End("x");
  random->Resume();
  EXPECT_EQ(Compact(TakeEvents()), "x x pause x resume r finished");
}

TEST_F(CompositeTest, AHaltedRandomActionRunsOnWithAChildThatCannotBeInterrupted) {
  auto* random = Make<RRandomAction>("r", "RRandomAction");
  Add(*random, {"Probe", "n", "0"});
  random->Start();
  random->Halt();
  EXPECT_FALSE(random->IsRunning());
  EXPECT_STREQ(random->GetScriptProperty("isActive"), "1");
  End("n");
  EXPECT_EQ(Compact(TakeEvents()), "n r finished");
  // One that may be interrupted is halted, and the run is over.
  random->DetachAll();
  Add(*random, {"Probe", "x"});
  random->Start();
  random->Halt();
  EXPECT_STREQ(random->GetScriptProperty("isActive"), "0");
  EXPECT_EQ(Compact(TakeEvents()), "x x halt");
}

// Children let go all at once are never drawn again, whatever the draw.
TEST_F(CompositeTest, ARandomActionDrawsOnlyTheChildrenItHolds) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    auto* random = Make<RRandomAction>("r", "RRandomAction");
    Add(*random, {"Probe", "a"});
    Add(*random, {"Probe", "b"});
    Add(*random, {"Probe", "c"});
    random->DetachAll();
    Add(*random, {"Probe", "x"});
    host::SeedRandom(seed);
    random->Start();
    EXPECT_EQ(Compact(TakeEvents()), "x") << "seed " << seed;
    Drop("r");
    TakeEvents();
  }
}

TEST_F(CompositeTest, DestroyingARunningCompositeOrRandomActionHaltsWhatMayBeInterrupted) {
  for (const char* class_name : {"RCompositeAction", "RRandomAction"}) {
    for (const char* interruptible : {"1", "0"}) {
      auto* list = Make<ActionList>("l", class_name);
      Add(*list, {"Probe", "a", interruptible});
      list->Start();
      Drop("l");
      EXPECT_EQ(Compact(TakeEvents()), std::string(interruptible) == "1" ? "a a halt" : "a")
          << class_name << " " << interruptible;
      EXPECT_EQ(Probe("a"), nullptr) << "the owned child went with its list";
    }
  }
}

// ---- Actions destroyed and cleared by their own ends ----

TEST_F(CompositeTest, AVerbActionThatClearsItsOwnQueue) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"VerbAction", "q", "1", "clear"});
  Add(*queue, {"Probe", "b"});
  queue->Start();
  End("a");
  // The call halts the queue (not making itself again) and clears it.
  EXPECT_EQ(Compact(TakeEvents()), "a b halt");
  EXPECT_STREQ(queue->GetScriptProperty("actionCount"), "0");
  EXPECT_EQ(Probe("b"), nullptr);
}

TEST_F(CompositeTest, ClearFromTheQueuesOwnFinished) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  const CallFunction clear([queue] { queue->CallScriptMethod("clear", {}); });
  queue->SetScriptEventHandler("finished", &clear, nullptr);
  queue->Start();
  End("a");
  EXPECT_STREQ(queue->GetScriptProperty("actionCount"), "0");
  EXPECT_EQ(Probe("a"), nullptr);
  // A queue that goes on with a child that cannot be interrupted does not clear.
  Add(*queue, {"Probe", "n", "0"});
  queue->Start();
  queue->CallScriptMethod("clear", {});
  EXPECT_STREQ(queue->GetScriptProperty("actionCount"), "1");
}

TEST_F(CompositeTest, DestroyingARunningQueueHaltsItsChildrenFromTheCurrentOne) {
  auto* queue = Make<RQueue>("q", "RQueue");
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"Probe", "n", "0"});
  Add(*queue, {"Probe", "b"});
  queue->Start();
  End("a");
  Drop("q");
  EXPECT_EQ(Compact(TakeEvents()), "a n n halt b halt");
  EXPECT_EQ(Probe("n"), nullptr);
}

}  // namespace
