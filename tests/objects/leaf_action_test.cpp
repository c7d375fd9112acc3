// The leaf action types in queues on the headless stage and the fake clock:
// every factory form and refusal, delays with their own pause (also under a
// dialog), moves stepped by a clock's frames, animations, characters,
// sounds and movies that end or cannot start, the changes that halting
// leaves in their end state, and the objects an action names destroyed
// before it uses them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/sound.h"
#include "engine/script/command.h"
#include "engine/script/dialog.h"
#include "engine/script/members.h"
#include "engine/script/movie.h"
#include "engine/script/variable.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"
#include "game/objects/timer.h"
#include "host/clock.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/random.h"
#include "tests/movie/movie_fixtures.h"
#include "tests/objects/actions_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wave_files.h"
#include "tools/rsc/ne_writer.h"

namespace {

using Events = std::vector<std::string>;

constexpr int16_t kClipId = 1200;  // an animation of three frames, then a hold
constexpr int16_t kBodyId = 12;    // a character's body
constexpr int16_t kSpeechId = 40;  // a recording
constexpr int16_t kRemarkId = 41;  // a short recording
constexpr int16_t kSoundId = 300;  // a sound effect
constexpr uint32_t kRate = 22050;

// Frames shown once after another, then a hold, at 10 a second.
ZQAseq OnceAseq(int32_t frames, int32_t sequences = 1) {
  ZQAseq::Sequence sequence;
  for (int16_t i = 0; i < frames; ++i) sequence.push_back(Show(i));
  sequence.push_back(kHold);
  sequence.push_back(kLoop);
  sequence.push_back(kEnd);
  return TestAseq(std::vector<ZQAseq::Sequence>(static_cast<size_t>(sequences), sequence), 10, {}, frames);
}

// Twelve frames and a loop: a clock whose every tick is one frame entry.
ZQAseq ClockAseq() {
  ZQAseq::Sequence sequence;
  for (int16_t i = 0; i < 12; ++i) sequence.push_back(Show(static_cast<int16_t>(i % 3)));
  sequence.push_back(kLoop);
  sequence.push_back(kEnd);
  return TestAseq({sequence});
}

// A script object whose property "pair" reads two values, and whose method
// "note" records what it is given.
struct PairArgs {
  std::string first = "-";
  std::string second = "-";
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("first", first);
    visit("second", second);
  }
};

struct NoteArgs {
  ScriptArgsRest words;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("words", words);
  }
};

class Recorder : public ZQScriptObject {
 public:
  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override {
    ZQScriptMembers<Recorder> members(*this);
    members
        .WriteOnlyProperty("pair",
                           [](Recorder& r, const PairArgs& args) { r.log.push_back(args.first + "," + args.second); })
        .Method("note", [](Recorder& r, const NoteArgs& args) {
          std::string text = "note";
          for (const std::string& word : args.words.texts) text += " " + word;
          r.log.push_back(text);
        });
  }
  std::vector<std::string> log;
};

class LeafActionTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    AddResource(kClipId, OnceAseq(3));
    AddResource(kBodyId, OnceAseq(2));
    AddWave(kSoundId, RiffWave(std::vector<uint8_t>(3000, 150), kRate));
  }

  // The queue "q", its "finished" logged.
  RQueue* Queue(std::initializer_list<const char*> args = {}) { return Make<RQueue>("q", "RQueue", args); }
  // A sprite held by a variable.
  RAnimation* Sprite(const std::string& name, const ZQAseq& aseq, int32_t x = 0, int32_t y = 0) {
    RAnimation* sprite = MakeSprite(aseq, x, y);
    Hold(name, sprite);
    return sprite;
  }
  Recorder* HeldRecorder(const std::string& name) {
    auto* recorder = new Recorder;
    recorder->RegisterMembers();
    Hold(name, recorder);
    return recorder;
  }
  // Ticks of `milliseconds` until `done` or `most` ticks, noting after each
  // the trinket's position ("x" or "x,y") when it changed.
  std::string Positions(const ZQTrinket& trinket, bool both, int most = 20) {
    std::string seen;
    std::string last;
    for (int i = 0; i < most; ++i) {
      const std::string here =
          both ? std::to_string(trinket.X()) + "," + std::to_string(trinket.Y()) : std::to_string(trinket.X());
      if (here != last) seen += (seen.empty() ? "" : " ") + here;
      last = here;
      if (!events_.empty()) break;
      Tick(100);
    }
    return seen;
  }
};

TEST_F(LeafActionTest, EveryFactoryFormAndRefusal) {
  Sprite("anim", OnceAseq(2, 3));
  ZQAnimation* box = AnimationTest::Make(OnceAseq(1));
  Hold("caixa", box);
  auto* guide = new RCharacter(0, 0, 10);
  BindScriptClass(guide, RCharacter::kClassName);
  Hold("guia", guide);
  Make<RTimer>("relogio", "RTimer", {"100"});
  Make<RQueue>("q2", "RQueue");
  const std::string long_name = "a_movie_with_a_name_longer_than_twenty.smk";
  struct Case {
    std::vector<std::string> texts;
    std::string shape;  // empty: no action
  };
  const Case cases[] = {
      {{"AnimAction", "1200", "5", "1"}, "AnimAction id=1200 x=11111 y=11111 z=5 loops=1 i1"},
      {{"AnimAction", "1200", "100", "50", "5", "1"}, "AnimAction id=1200 x=100 y=50 z=5 loops=1 i1"},
      {{"AnimAction", "1200", "5", "1", "0"}, "AnimAction id=1200 x=11111 y=11111 z=5 loops=1 i0"},
      {{"AnimAction", "1200", "100", "50", "5", "1", "0"}, "AnimAction id=1200 x=100 y=50 z=5 loops=1 i0"},
      {{"AnimAction", "1200", "", "2"}, "AnimAction id=1200 x=11111 y=11111 z=0 loops=2 i1"},
      {{"AnimAction", "1200", "5"}, ""},
      {{"PlayAnimAction", "anim"}, "PlayAnimAction anim sequence=0 i1"},
      {{"PlayAnimAction", "anim", "0", "2"}, "PlayAnimAction anim sequence=1 i0"},
      {{"PlayAnimAction", "anim", "1", "9"}, "PlayAnimAction anim sequence=0 i1"},
      {{"PlayAnimAction", "anim", "1", "-4"}, "PlayAnimAction anim sequence=0 i1"},
      {{"PlayAnimAction", "caixa"}, ""},
      {{"PlayAnimAction", "nada"}, ""},
      {{"CharacterAnimAction", "guia", "30"}, "CharacterAnimAction guia id=30 count=1 hide=1 cue=0@2 i1"},
      {{"CharacterAnimAction", "guia", "30", "2", "0", "0", "77", "5"},
       "CharacterAnimAction guia id=30 count=2 hide=0 cue=77@5 i0"},
      {{"CharacterAnimAction", "guia", "30", "0", "1", "1"},
       "CharacterAnimAction guia id=30 count=1 hide=1 cue=0@2 i1"},
      {{"CharacterAnimAction", "guia", "30", "3", "2", "x"},
       "CharacterAnimAction guia id=30 count=3 hide=0 cue=0@2 i0"},
      {{"CharacterAnimAction", "guia"}, ""},
      {{"CharacterAnimAction", "anim", "30"}, ""},
      {{"CharacterSpeechAction", "guia", "2000"}, "CharacterSpeechAction guia id=2000 stream=0 i1"},
      {{"CharacterSpeechAction", "guia", "2000", "1", "1"}, "CharacterSpeechAction guia id=2000 stream=1 i0"},
      {{"CharacterSpeechAction", "guia", "2000", "0", "0"}, "CharacterSpeechAction guia id=2000 stream=0 i0"},
      {{"CharacterSpeechAction", "guia"}, ""},
      {{"CharacterSpeechAction", "caixa", "2000"}, ""},
      {{"CharacterSayNumberAction", "guia", "2 + 3"}, "CharacterSayNumberAction guia \"2 + 3\" stream=0 i1"},
      {{"CharacterSayNumberAction", "guia", "7", "0", "x"}, "CharacterSayNumberAction guia \"7\" stream=0 i0"},
      {{"CharacterSayNumberAction", "guia"}, ""},
      {{"DelayAction", "500"}, "DelayAction 500 i1"},
      {{"DelayAction", "500", "0"}, "DelayAction 500 i0"},
      {{"DelayAction", "3000000000"}, "DelayAction 2147483647 i1"},
      {{"DelayAction"}, ""},
      {{"DelayAction", "", "0"}, ""},
      {{"RandomDelayAction", "100", "400"}, "RandomDelayAction 100..400 i1"},
      {{"RandomDelayAction", "", "400", "0"}, "RandomDelayAction 0..400 i0"},
      {{"RandomDelayAction", "100"}, ""},
      {{"MoveXAction", "anim", "caixa", "0", "30", "0", "100"}, "MoveXAction anim caixa 0+30+0>100 i1"},
      {{"MoveYAction", "anim", "caixa", "10", "-5", "1", "0", "0"}, "MoveYAction anim caixa 10+-5+1>0 i0"},
      {{"MoveXAction", "anim", "caixa", "0", "30", "0"}, ""},
      {{"MoveXAction", "relogio", "caixa", "0", "30", "0", "100"}, ""},
      {{"MoveXAction", "anim", "relogio", "0", "30", "0", "100"}, ""},
      {{"MoveXAction", "anim", "nada", "0", "30", "0", "100"}, ""},
      {{"MoveXYAction", "anim", "caixa", "0", "10", "0", "100", "5", "5", "0", "50"},
       "MoveXYAction anim caixa 0+10+0>100 5+5+0>50 i1"},
      {{"MoveXYAction", "anim", "caixa", "0", "10", "0", "100", "5", "5", "0"}, ""},
      {{"MovieAction", "sol.smk"}, "MovieAction sol.smk extra=-1 palette=1 open=0 i1"},
      {{"MovieAction", "sol.smk", "3"}, "MovieAction sol.smk extra=3 palette=1 open=0 i1"},
      {{"MovieAction", "sol.smk", "", "0"}, "MovieAction sol.smk extra=0 palette=0 open=0 i1"},
      {{"MovieAction", "sol.smk", "-1", "1", "1", "0"}, "MovieAction sol.smk extra=-1 palette=1 open=1 i0"},
      // The name is kept whole, however long.
      {{"MovieAction", long_name}, "MovieAction " + long_name + " extra=-1 palette=1 open=0 i1"},
      {{"MovieAction"}, ""},
      {{"SoundAction", "300"}, "SoundAction id=300 chunked=0 i1"},
      {{"SoundAction", "-1", "1", "0"}, "SoundAction id=-1 chunked=1 i0"},
      {{"SoundAction"}, ""},
      {{"VerbAction", "anim", "0", "play"}, "VerbAction anim play i0"},
      {{"VerbAction", "anim", "1", "cursor", "1005", "1006"}, "VerbAction anim cursor 1005 1006 i1"},
      {{"VerbAction", "anim", "1", "note", "1", "", "3"}, "VerbAction anim note 1 i1"},
      {{"VerbAction", "anim", "x", "play"}, "VerbAction anim play i0"},
      {{"VerbAction", "nada", "1", "play"}, ""},
      {{"VerbAction", "anim", "1"}, ""},
      {{"PropertyAction", "anim", "x", "40"}, "PropertyAction anim x=40 i1"},
      {{"PropertyAction", "anim", "x", "", "0"}, "PropertyAction anim x= i0"},
      {{"PropertyAction", "anim", "x"}, ""},
      {{"PropertyAction", "nada", "x", "1"}, ""},
      {{"HideCharacterAction", "guia"}, "HideCharacterAction guia i1"},
      {{"ShowCharacterAction", "guia", "0"}, "ShowCharacterAction guia i0"},
      {{"HideCharacterAction", "anim"}, ""},
      {{"ShowCharacterAction"}, ""},
      {{"PauseQueueAction", "q2"}, "PauseQueueAction q2 i1"},
      {{"ResumeQueueAction", "q2", "0"}, "ResumeQueueAction q2 i0"},
      {{"PauseQueueAction", "anim"}, ""},
      {{"ResumeQueueAction", ""}, ""},
  };
  RQueue* queue = Queue();
  for (const Case& c : cases) {
    Add(*queue, c.texts);
    EXPECT_EQ(queue->Describe(), c.shape.empty() ? "RQueue[]" : "RQueue[" + c.shape + "]") << c.texts[0];
    queue->DetachAll();
  }
  // The default is the composite's own setting; every leaf has an action's members.
  RQueue* strict = Make<RQueue>("q3", "RQueue", {"1", "0"});
  Add(*strict, {"DelayAction", "500"});
  ASSERT_EQ(strict->ChildCount(), 1u);
  EXPECT_EQ(strict->Describe(), "RQueue[DelayAction 500 i0]");
  EXPECT_STREQ(strict->Children()[0]->GetScriptProperty("isInterruptible"), "0");
  EXPECT_NE(strict->Children()[0]->FindMember("halt", ZQScriptMember::kMethod), nullptr);
}

// ---- Delays ----

TEST_F(LeafActionTest, ADelayCountsOnlyTheTimeItIsNotPaused) {
  RQueue* queue = Queue();
  Add(*queue, {"DelayAction", "1000"});
  queue->Start();
  Passes(40);
  queue->Pause();
  Passes(500);
  queue->Resume();
  Passes(60);
  EXPECT_EQ(TakeEvents(), Events{});
  Passes(1);
  EXPECT_EQ(TakeEvents(), Events{"q finished"}) << "600 ms after the resume";
}

TEST_F(LeafActionTest, ADelaysPauseHoldsAcrossADialog) {
  ZQTrinketDialog::Register();
  // The dialog holds every idle task (the test's own too), so its time passes on the clock alone.
  const auto dialog_for = [this](uint32_t milliseconds, std::function<void()> meanwhile) {
    ZQTrinketDialog* dialog = ZQTrinketDialog::FromRect(ZQRect(100, 100, 300, 200), &Stage());
    ASSERT_NE(dialog, nullptr);
    dialog->Show();
    if (meanwhile) meanwhile();
    host::AdvanceFakeClock(milliseconds);
    DestroyObject(dialog);
  };
  // Paused before the dialog, and paused while it is up: either way the delay waits for its resume.
  for (const bool pause_under_dialog : {false, true}) {
    RQueue* queue = Queue();
    Add(*queue, {"DelayAction", "1000"});
    queue->Start();
    if (pause_under_dialog) {
      Passes(30);
      dialog_for(600, [&] {
        host::AdvanceFakeClock(100);
        queue->Pause();
      });
    } else {
      Passes(40);
      queue->Pause();
      dialog_for(2000, nullptr);
    }
    Passes(300);
    EXPECT_EQ(TakeEvents(), Events{}) << "paused";
    queue->Resume();
    Passes(60);
    EXPECT_EQ(TakeEvents(), Events{});
    Passes(1);
    EXPECT_EQ(TakeEvents(), Events{"q finished"}) << pause_under_dialog;
    Drop("q");
  }
  ZQTrinketDialog::Unregister();
}

TEST_F(LeafActionTest, ARandomDelayLastsFromTheSmallerBound) {
  struct Case {
    const char* minimum;
    const char* maximum;
    int lowest;
    int highest;
  };
  // Equal bounds make a fixed delay; bounds the wrong way round still hold.
  const Case cases[] = {{"200", "200", 200, 200}, {"300", "100", 100, 299}, {"100", "300", 100, 299}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      host::SeedRandom(seed);
      RQueue* queue = Queue();
      Add(*queue, {"RandomDelayAction", c.minimum, c.maximum});
      queue->Start();
      int waited = 0;
      while (events_.empty() && waited < 1000) {
        Passes(1);
        waited += 10;
      }
      EXPECT_GE(waited, c.lowest) << c.minimum << " " << c.maximum;
      EXPECT_LE(waited, c.highest + 10) << c.minimum << " " << c.maximum;
      TakeEvents();
      Drop("q");
    }
  }
}

// ---- Moves ----

TEST_F(LeafActionTest, AMoveStepsWithItsClockAndEndsExactlyAtItsEnd) {
  Sprite("relogio", ClockAseq());
  RAnimation* ball = Sprite("bola", OnceAseq(1), 5, 5);
  RQueue* queue = Queue();
  Add(*queue, {"MoveXAction", "relogio", "bola", "0", "30", "0", "100"});
  queue->Start();
  EXPECT_EQ(Positions(*ball, false), "0 30 60 90 100");
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  // Halted after one step, it leaves the ball at the end too, without "finished".
  queue->Start();
  Tick(100);
  EXPECT_EQ(ball->X(), 30);
  queue->Halt();
  EXPECT_EQ(ball->X(), 100);
  Tick(100);
  EXPECT_EQ(ball->X(), 100);
  EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(LeafActionTest, AnAxisGoneByKeepsMovingUntilTheOtherIsAndAStillAxisCountsAsGone) {
  RAnimation* ball = Sprite("bola", OnceAseq(1));
  struct Case {
    std::vector<std::string> axes;
    const char* positions;
  };
  const Case cases[] = {
      {{"0", "10", "0", "20", "0", "10", "0", "50"}, "0,0 10,10 20,20 30,30 40,40 50,50 20,50"},
      // A move along one line only: the other axis stands at its end from the start.
      {{"0", "25", "0", "50", "7", "0", "0", "7"}, "0,7 25,7 50,7"},
      {{"0", "25", "0", "50", "7", "3", "0", "7"}, "0,7 25,10 50,13 50,7"},
      {{"40", "-20", "0", "0", "0", "0", "0", "0"}, "40,0 20,0 0,0"},
      {{"0", "0", "0", "0", "0", "0", "0", "0"}, "0,0"},
      // The step grows by the acceleration.
      {{"0", "10", "10", "100", "0", "0", "0", "0"}, "0,0 10,0 30,0 60,0 100,0"},
      // An end at the edge of the coordinates is gone past too; the ball stops
      // where its right edge is still a coordinate.
      {{"2147483600", "30", "0", "2147483647", "0", "0", "0", "0"}, "2147483600,0 2147483630,0 2147483643,0"},
  };
  for (const Case& c : cases) {
    // A new clock each time, on its first frame.
    Sprite("relogio", ClockAseq());
    RQueue* queue = Queue();
    std::vector<std::string> texts{"MoveXYAction", "relogio", "bola"};
    texts.insert(texts.end(), c.axes.begin(), c.axes.end());
    Add(*queue, texts);
    queue->Start();
    EXPECT_EQ(Positions(*ball, true), c.positions);
    EXPECT_EQ(TakeEvents(), Events{"q finished"});
    Drop("q");
  }
}

TEST_F(LeafActionTest, AMoveGivesTheClockItsFrameNotificationBack) {
  RAnimation* clock = Sprite("relogio", ClockAseq());
  Sprite("bola", OnceAseq(1));
  clock->SetFrameNotification(2);
  RQueue* queue = Queue();
  Add(*queue, {"MoveXAction", "relogio", "bola", "0", "10", "0", "15"});
  queue->Start();
  EXPECT_EQ(clock->FrameNotificationValue(), 1);
  Tick(100);
  Tick(100);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  EXPECT_EQ(clock->FrameNotificationValue(), 2);
  EXPECT_EQ(clock->State(), kAnimationPaused) << "the clock stopped";
}

TEST_F(LeafActionTest, AMoveHeldByAPauseGoesOnFromWhereItStood) {
  Sprite("relogio", ClockAseq());
  RAnimation* ball = Sprite("bola", OnceAseq(1), 5, 5);
  RQueue* queue = Queue();
  Add(*queue, {"MoveYAction", "relogio", "bola", "0", "30", "0", "100"});
  queue->Start();
  Tick(100);
  EXPECT_EQ(ball->Y(), 30);
  queue->Pause();
  Tick(100);
  Tick(100);
  EXPECT_EQ(ball->Y(), 30) << "paused";
  EXPECT_EQ(ball->X(), 5) << "only y moves";
  queue->Resume();
  EXPECT_EQ(Positions(*ball, false), "5") << "x stays";
  EXPECT_EQ(ball->Y(), 100);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
}

// ---- Changes ----

TEST_F(LeafActionTest, ChangesHappenAtTheStartAndAgainWhenHalted) {
  Recorder* recorder = HeldRecorder("alvo");
  RAnimation* sprite = Sprite("anim", OnceAseq(1));
  RQueue* queue = Queue();
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"PropertyAction", "alvo", "pair", "7"});
  Add(*queue, {"VerbAction", "alvo", "1", "note", "x", "y"});
  Add(*queue, {"PropertyAction", "anim", "visible", "0"});
  // Words a statement left in the argument list reach no setter.
  ClearScriptArgs();
  PushScriptArg("left");
  PushScriptArg("over");
  queue->Start();
  End("a");
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"7,-", "note x y"}));
  EXPECT_FALSE(sprite->IsVisible());
  EXPECT_EQ(Compact(TakeEvents()), "a q finished");
  // Halted before they run, they leave their changes made, without "finished".
  recorder->log.clear();
  sprite->Show();
  queue->Start();
  queue->Halt();
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"7,-", "note x y"}));
  EXPECT_FALSE(sprite->IsVisible());
  EXPECT_EQ(Compact(TakeEvents()), "a a halt");
}

TEST_F(LeafActionTest, HideAndShowActionsAndTheirEndState) {
  auto* guide = new RCharacter(0, 0, 10);
  BindScriptClass(guide, RCharacter::kClassName);
  Hold("guia", guide);
  RQueue* queue = Queue();
  Add(*queue, {"ShowCharacterAction", "guia"});
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"HideCharacterAction", "guia"});
  queue->Start();
  EXPECT_TRUE(guide->IsVisible());
  End("a");
  EXPECT_FALSE(guide->IsVisible());
  queue->Start();
  EXPECT_TRUE(guide->IsVisible());
  queue->Halt();
  EXPECT_FALSE(guide->IsVisible()) << "the hide's end state";
  EXPECT_EQ(Compact(TakeEvents()), "a q finished a a halt");
}

TEST_F(LeafActionTest, PauseAndResumeActionsRunAgainAfterAHalt) {
  RQueue* other = Make<RQueue>("q2", "RQueue");
  Add(*other, {"Probe", "b"});
  other->Start();
  RQueue* queue = Queue();
  Add(*queue, {"PauseQueueAction", "q2"});
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"ResumeQueueAction", "q2"});
  queue->Start();
  End("a");
  EXPECT_EQ(Compact(TakeEvents()), "b b pause a b resume q finished");
  // The halt skips the resume action without resuming; the next run resumes again.
  queue->Start();
  queue->Halt();
  queue->Start();
  End("a");
  EXPECT_EQ(Compact(TakeEvents()), "b pause a a halt b pause a b resume q finished");
  EXPECT_STREQ(queue->GetScriptProperty("isActive"), "0");
}

// ---- Media ----

TEST_F(LeafActionTest, AnAnimationActionPlaysItsResourceAndDestroysItAtTheEnd) {
  RQueue* queue = Queue();
  Add(*queue, {"AnimAction", "1200", "100", "50", "5", "1"});
  auto* action = dynamic_cast<AnimAction*>(queue->Children()[0]);
  ASSERT_NE(action, nullptr);
  queue->Start();
  const ZQWeak<RAnimation> clip(action->Animation());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->X(), 100);
  EXPECT_EQ(clip->Y(), 50);
  EXPECT_EQ(clip->Z(), 5);
  EXPECT_EQ(ShownFrames(clip.Get(), 3), "0 1 2");
  Tick(100);
  EXPECT_FALSE(clip) << "destroyed at its end";
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  // Halted, it destroys the animation without "finished".
  queue->Start();
  const ZQWeak<RAnimation> again(action->Animation());
  queue->Halt();
  EXPECT_FALSE(again);
  EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(LeafActionTest, WhatCannotPlayEndsAtOnce) {
  RQueue* queue = Queue();
  Add(*queue, {"SoundAction", "-1"});
  Add(*queue, {"SoundAction", "999"});
  Add(*queue, {"AnimAction", "999", "5", "1"});
  Add(*queue, {"AnimAction", "-1", "5", "1"});
  // The animation the play action names is gone before the queue starts.
  Sprite("fugiu", OnceAseq(1));
  Add(*queue, {"PlayAnimAction", "fugiu"});
  Add(*queue, {"Probe", "a"});
  Add(*queue, {"SoundAction", "300"});
  Add(*queue, {"Probe", "b"});
  Drop("fugiu");
  device_.FailOpens(true);
  queue->Start();
  EXPECT_EQ(Compact(TakeEvents()), "a");
  End("a");
  // A sound the device cannot play ends at once too.
  EXPECT_EQ(Compact(TakeEvents()), "b");
}

TEST_F(LeafActionTest, ASoundActionEndsWithItsSound) {
  RQueue* queue = Queue();
  Add(*queue, {"SoundAction", "300"});
  Add(*queue, {"Probe", "a"});
  queue->Start();
  EXPECT_GT(device_.Queued(), 0);
  queue->Pause();
  EXPECT_EQ(device_.Queued(), 0) << "taken out of the mix";
  queue->Resume();
  for (int i = 0; i < 10 && events_.empty(); ++i) {
    device_.PlayAll();
    PumpSound();
  }
  EXPECT_EQ(Compact(TakeEvents()), "a");
}

TEST_F(LeafActionTest, PlayingAnAnimationBorrowsItsEndAndGivesItBack) {
  RAnimation* sprite = Sprite("anim", OnceAseq(2, 3), 30, 40);
  Log(sprite, "anim", {"finished"});
  sprite->MoveTo(70, 80);
  RQueue* queue = Queue();
  Add(*queue, {"PlayAnimAction", "anim", "1", "2"});
  queue->Start();
  EXPECT_EQ(sprite->SequenceIndex(), 1);
  EXPECT_EQ(sprite->X(), 30) << "from its origin";
  EXPECT_EQ(ShownFrames(sprite, 2), "0 1");
  EXPECT_EQ(TakeEvents(), Events{});
  Tick(100);
  EXPECT_EQ(TakeEvents(), Events{"q finished"}) << "the action's end, not the animation's";
  // The animation fires its own "finished" again afterwards.
  sprite->Play();
  ShownFrames(sprite, 3);
  EXPECT_EQ(TakeEvents(), Events{"anim finished"});
  // Destroying the action puts the animation back on its first sequence.
  Drop("q");
  EXPECT_EQ(sprite->SequenceIndex(), 0);
  sprite->Play();
  ShownFrames(sprite, 3);
  EXPECT_EQ(TakeEvents(), Events{"anim finished"});
}

// ---- Characters ----

// Recordings 40 and 41 in a resource file.
class SpeechTest : public LeafActionTest {
 protected:
  void SetUp() override {
    LeafActionTest::SetUp();
    std::vector<uint8_t> speech(kRate / 2, 128);
    for (size_t i = 0; i < speech.size(); ++i) speech[i] = static_cast<uint8_t>(i % 2 ? 180 : 76);
    std::string error;
    const auto file = rsc::WriteNEResourceFile(
        {{rsc::NEName::Type("WAVE"), rsc::NEName::Number(kSpeechId), RiffWave(speech, kRate)},
         {rsc::NEName::Type("WAVE"), rsc::NEName::Number(kRemarkId), RiffWave(std::vector<uint8_t>(2000, 170), kRate)}},
        {}, error);
    ASSERT_TRUE(file) << error;
    files_.Write("speech.rsc", std::string(file->begin(), file->end()));
    OpenResourceFile(files_.File("speech.rsc"), true);
  }
  void TearDown() override {
    LeafActionTest::TearDown();
    CloseResourceFile(files_.File("speech.rsc"), true);
    FreeNETableCache();
  }

  TempFolder files_;
};

// The guide "guia", shown, its body of resource 12.
class CharacterActionTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    guide_ = new RCharacter(0, 0, 10);
    BindScriptClass(guide_, RCharacter::kClassName);
    Hold("guia", guide_);
    guide_->SetHeadBodyArm(RCharacter::kBody, kBodyId);
    guide_->Show();
  }
  // Lets the device play and the stage run, `count` times.
  void Hear(int count) {
    for (int i = 0; i < count; ++i) {
      device_.Play(1);
      PumpSound();
      Tick(46);
    }
  }

  RCharacter* guide_ = nullptr;
};

TEST_F(CharacterActionTest, ASpeechEndsTheActionAndAHaltStopsIt) {
  RQueue* queue = Queue();
  Add(*queue, {"CharacterSpeechAction", "guia", "40"});
  queue->Start();
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kSpeaking);
  Hear(40);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kIdle);
  queue->Start();
  Hear(2);
  queue->Halt();
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kIdle);
  Hear(40);
  EXPECT_EQ(TakeEvents(), Events{});
  // A hidden character ends its actions at once.
  guide_->Hide();
  queue->Start();
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
}

TEST_F(CharacterActionTest, ADoneHandlerLeftFromAnEarlierRunEndsNothing) {
  RQueue* queue = Queue();
  Add(*queue, {"CharacterSpeechAction", "guia", "40"});
  queue->Start();
  Hear(40);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  // The character keeps the action's done handler; a fidget speech ends with it.
  guide_->AddFidgetGroup(1, 1, 1, false);
  guide_->AddFidgetSpeech(1, kRemarkId);
  for (int i = 0; i < 30 && guide_->CurrentState() != RCharacter::kFidgeting; ++i) Passes(10);
  ASSERT_EQ(guide_->CurrentState(), RCharacter::kFidgeting);
  EXPECT_EQ(TakeEvents(), Events{});
  // The new run stops the fidget, which runs the old handler: that must not end the new run.
  queue->Start();
  EXPECT_EQ(TakeEvents(), Events{});
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kSpeaking);
  guide_->RemoveFidgetGroup(1);
  Hear(40);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
}

// ---- Runs that always end ----

constexpr int16_t kClockId = 1300;  // twelve frames and a loop

// A script makes the guide "guia" (its body of resource 12), then sets
// actions up on it (recordings 40 and 41) and on animations of resources
// 1200 (three frames, then a hold) and 1300 (a looping clock), and says what
// it sees; its procedures "fimX" say "X finished". The loop runs with the
// device playing.
struct EndCase {
  const char* name;
  const char* script;
  uint32_t run_for;
  const char* said;
};

class ActionEndTest : public SpeechTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    AddResource(kClockId, ClockAseq());
  }
  // The loop's passes, each with a buffer of sound played and a frame of the stage.
  void Live(uint32_t milliseconds) {
    constexpr uint32_t kStep = 46;
    for (uint32_t at = 0; at < milliseconds; at += kStep) {
      device_.Play(1);
      PumpSound();
      Passes(1, 0);
      Tick(kStep);
    }
  }
};

TEST_P(ActionEndTest, EveryRunEnds) {
  std::string script = std::string(GetParam().script) + "wait\n";
  for (const char* name : {"a", "b", "c", "p", "q", "r"}) {
    script += std::string("procedure fim") + name + "\n[\nsay \"" + name + " finished\"\n]\n";
  }
  Start("guia=RCharacter 3\nset guia setBody 12\nplay guia show\n" + script);
  Live(GetParam().run_for);
  std::string said;
  for (const std::string& line : said_) said += line + "\n";
  EXPECT_EQ(said, GetParam().said);
}

const EndCase kEndCases[] = {
    // A halt reaches only its own run: b's character action never ran, and a's speech goes on.
    {"HaltOfACharacterActionThatNeverRan",
     "a=RQueue\nplay a add ShowCharacterAction \"guia\"\nplay a add CharacterSpeechAction \"guia\" 40 1\n"
     "set a finished fima\nb=RQueue\nplay b add DelayAction 3000\nplay b add CharacterAnimAction \"guia\" 1200 1 1\n"
     "set b finished fimb\nplay a start\nplay b start\npause 0.3\nplay b halt\npause 3\n"
     "get a isActive x\nsay active x\n",
     4000, "a finished\nactive 0\n"},
    {"HaltOfAPlayAnimActionThatNeverRan",
     "anim=RAnimation 1200\na=RQueue\nplay a add PlayAnimAction \"anim\"\nset a finished fima\n"
     "b=RQueue\nplay b add DelayAction 3000\nplay b add PlayAnimAction \"anim\"\n"
     "play a start\nplay b start\nplay b halt\n",
     1500, "a finished\n"},
    {"DestroyingAPlayAnimActionThatNeverRan",
     "anim=RAnimation 1200\na=RQueue\nplay a add PlayAnimAction \"anim\"\nset a finished fima\n"
     "b=RQueue\nplay b add PlayAnimAction \"anim\"\nplay a start\ndrop b\n",
     1500, "a finished\n"},
    // Pausing a composite whose run is over reaches none of its children.
    {"PauseOfACompositeWhoseRunIsOver",
     "c=RCompositeAction\nplay c add ShowCharacterAction \"guia\"\nplay c add CharacterSpeechAction \"guia\" 41\n"
     "set c finished fimc\nplay c start\npause 1\na=RQueue\nplay a add CharacterSpeechAction \"guia\" 40\n"
     "set a finished fima\nplay a start\npause 0.1\nplay c pause\n",
     3000, "c finished\na finished\n"},
    // A character paused by an action's run is let go when the run ends.
    {"HaltOfAPausedSpeech",
     "a=RQueue\nplay a add CharacterSpeechAction \"guia\" 40\nplay a start\npause 0.1\nplay a pause\nplay a halt\n"
     "b=RQueue\nplay b add CharacterSpeechAction \"guia\" 41\nset b finished fimb\nplay b start\n",
     1500, "b finished\n"},
    // A play action that takes the animation from another ends the other's run.
    {"APlayAnimActionTakingTheAnimation",
     "anim=RAnimation 1200\na=RQueue\nplay a add PlayAnimAction \"anim\"\nset a finished fima\n"
     "b=RQueue\nplay b add PlayAnimAction \"anim\"\nset b finished fimb\nplay a start\nplay b start\n",
     1500, "a finished\nb finished\n"},
    // The child a composite waits for leaves it: the composite goes on as if it had ended.
    {"DroppingTheRunningChildOfAQueue",
     "p=RQueue\nplay p add DelayAction 5000\nq=RQueue\nplay q add \"p\"\nplay q add DelayAction 100\n"
     "set q finished fimq\nplay q start\npause 0.2\ndrop p\n",
     1000, "q finished\n"},
    {"DroppingTheDrawnChildOfARandomAction",
     "p=RQueue\nplay p add DelayAction 5000\nr=RRandomAction\nplay r add \"p\"\nset r finished fimr\n"
     "play r start\npause 0.2\ndrop p\n",
     1000, "r finished\n"},
    {"DroppingTheLastChildACompositeInAQueueWaitsFor",
     "p=RQueue\nplay p add DelayAction 5000\nc=RCompositeAction\nplay c add \"p\"\nplay c add DelayAction 100\n"
     "set c finished fimc\nq=RQueue\nplay q add \"c\"\nset q finished fimq\nplay q start\npause 0.5\ndrop p\n",
     1000, "q finished\nc finished\n"},
    {"TheRunningChildOfAQueueTakenByAnotherList",
     "p=RQueue\nplay p add DelayAction 5000\nq=RQueue\nplay q add \"p\"\nplay q add DelayAction 100\n"
     "set q finished fimq\nplay q start\npause 0.2\nb=RQueue\nplay b add \"p\"\n",
     1000, "q finished\n"},
    // The object an action waits on is destroyed during its run.
    {"DroppingTheSpeakingCharacter",
     "q=RQueue\nplay q add CharacterSpeechAction \"guia\" 40\nset q finished fimq\nplay q start\npause 0.1\n"
     "drop guia\n",
     1000, "q finished\n"},
    {"DroppingThePlayedAnimation",
     "anim=RAnimation 1200\nq=RQueue\nplay q add PlayAnimAction \"anim\"\nset q finished fimq\nplay q start\n"
     "drop anim\n",
     1000, "q finished\n"},
    {"DroppingTheClockOfAMove",
     "relogio=RAnimation 1300\nbola=RAnimation 1200\nq=RQueue\n"
     "play q add MoveXAction \"relogio\" \"bola\" 0 10 0 1000\nset q finished fimq\nplay q start\npause 0.3\n"
     "drop relogio\npause 0.3\nget bola x bx\nsay \"at\" bx\n",
     1500, "q finished\nat 1000\n"},
    // A pass in which no child waited comes at the next loop pass, whatever the count.
    {"AFiniteQueueOfImmediatePasses",
     "bola=RAnimation 1200\nq=RQueue 5\nplay q add PropertyAction \"bola\" x 5\nset q finished fimq\nplay q start\n"
     "get q isActive x\nsay active x\n",
     1000, "active 1\nq finished\n"},
    // A composite's run ends when it finishes: a child added afterwards is not waited for.
    {"AChildAddedAfterACompositeFinished",
     "c=RCompositeAction\nplay c add DelayAction 100\nset c finished fimc\nplay c start\npause 0.3\n"
     "b=RQueue\nplay b add DelayAction 100\nplay c add \"b\"\nget c isActive x\nsay active x\nplay b start\n",
     1000, "c finished\nactive 0\n"},
    // Halted pause and resume actions run again at their next start.
    {"AHaltedPauseActionRunsAgain",
     "b=RQueue\nplay b add DelayAction 10000\nplay b start\nq=RQueue\nplay q add PauseQueueAction \"b\"\n"
     "play q add DelayAction 100\nplay q add ResumeQueueAction \"b\"\nset q finished fimq\n"
     "play q start\nplay q halt\nplay q start\n",
     1000, "q finished\n"},
};

void PrintTo(const EndCase& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P(Rows, ActionEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST_F(CharacterActionTest, AWholeBodyAnimationAndANumberRunToTheirEnds) {
  // The number words start at 33: "7" is recording 40.
  guide_->SetNumberBase(33);
  RQueue* queue = Queue();
  Add(*queue, {"CharacterAnimAction", "guia", "1200", "1", "1"});
  Add(*queue, {"CharacterSayNumberAction", "guia", "7"});
  queue->Start();
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kAnimating);
  ASSERT_NE(guide_->SpecialAnimation(), nullptr);
  EXPECT_FALSE(guide_->PartAt(RCharacter::kBody)->IsVisible()) << "the parts hide under the animation";
  Hear(10);
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kSpeaking) << "the animation ended and the number is said";
  EXPECT_TRUE(guide_->PartAt(RCharacter::kBody)->IsVisible());
  EXPECT_EQ(TakeEvents(), Events{});
  Hear(40);
  EXPECT_EQ(TakeEvents(), Events{"q finished"});
  EXPECT_EQ(guide_->CurrentState(), RCharacter::kIdle);
}

// ---- Movies ----

constexpr char kMovieName[] = "a_sunrise_over_the_garden.smk";

class MovieActionTest : public LeafActionTest {
 protected:
  void SetUp() override {
    LeafActionTest::SetUp();
    host::UseFfmpegMovies();
    host::SetMovieSoundFactory(host::OpenNullMovieSound);
    const std::vector<uint8_t> bytes = MovieBytes(MovieRecipe{.frames = 30});
    // A name longer than the twenty characters the movie's name once had room for.
    folder_.Write(kMovieName, std::string(bytes.begin(), bytes.end()));
  }
  void TearDown() override {
    LeafActionTest::TearDown();
    EXPECT_EQ(RSmackerMovie::SoundHolders(), 0);
    host::SetMovieSoundFactory(nullptr);
  }
  TempFolder folder_;
};

TEST_F(MovieActionTest, AMovieThatCannotOpenEndsOnItsNextTick) {
  RQueue* queue = Queue();
  Add(*queue, {"MovieAction", folder_.File("nada.smk")});
  Add(*queue, {"Probe", "a"});
  queue->Start();
  EXPECT_EQ(TakeEvents(), Events{});
  Passes(1);
  EXPECT_EQ(Compact(TakeEvents()), "a");
  EXPECT_EQ(GetCurrentMovie(), nullptr);
}

TEST_F(MovieActionTest, AMoviePlayedToItsEndEndsTheAction) {
  RQueue* queue = Queue();
  Add(*queue, {"MovieAction", folder_.File(kMovieName)});
  Add(*queue, {"Probe", "a"});
  queue->Start();
  ASSERT_NE(GetCurrentMovie(), nullptr);
  // Thirty frames at ten a second.
  Passes(250);
  EXPECT_EQ(TakeEvents(), Events{});
  Passes(100);
  EXPECT_EQ(Compact(TakeEvents()), "a");
  EXPECT_EQ(GetCurrentMovie(), nullptr);
}

TEST_F(MovieActionTest, APausedMovieEndsAndItsQueueGoesOn) {
  AddWave(kSoundId, RiffWave(std::vector<uint8_t>(200000, 150), kRate));
  RQueue* music = Make<RQueue>("musica", "RQueue");
  Add(*music, {"SoundAction", "300"});
  music->Start();
  RQueue* queue = Queue();
  Add(*queue, {"MovieAction", folder_.File(kMovieName)});
  Add(*queue, {"Probe", "a"});
  queue->Start();
  ASSERT_NE(GetCurrentMovie(), nullptr);
  EXPECT_EQ(RSmackerMovie::SoundHolders(), 1) << "the other sounds wait";
  Passes(3);
  queue->Pause();
  EXPECT_EQ(Compact(TakeEvents()), "a");
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  EXPECT_EQ(RSmackerMovie::SoundHolders(), 0) << "the movie is gone and the sounds play again";
  // Halting a movie action destroys its movie without "finished".
  End("a");
  TakeEvents();
  queue->Start();
  ASSERT_NE(GetCurrentMovie(), nullptr);
  queue->Halt();
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  EXPECT_EQ(RSmackerMovie::SoundHolders(), 0);
  EXPECT_EQ(TakeEvents(), Events{"a halt"});
}

// ---- What an action names, destroyed before it is used ----

TEST_F(LeafActionTest, ObjectsDestroyedBeforeAStep) {
  Sprite("relogio", ClockAseq());
  Sprite("bola", OnceAseq(1));
  HeldRecorder("alvo");
  Make<RQueue>("q2", "RQueue");
  RQueue* queue = Queue();
  Add(*queue, {"MoveXAction", "relogio", "bola", "0", "10", "0", "1000"});
  Add(*queue, {"VerbAction", "alvo", "1", "note"});
  Add(*queue, {"PauseQueueAction", "q2"});
  Add(*queue, {"Probe", "a"});
  queue->Start();
  Tick(100);
  // No moved object: the next step ends the move.
  Drop("bola");
  Drop("alvo");
  Drop("q2");
  Tick(100);
  EXPECT_EQ(Compact(TakeEvents()), "a");
  // No clock: the move never steps again, and halting it leaves the clock alone.
  RAnimation* ball = Sprite("bola", OnceAseq(1));
  queue->DetachAll();
  Add(*queue, {"MoveXAction", "relogio", "bola", "0", "10", "0", "1000"});
  queue->Start();
  Drop("relogio");
  Tick(100);
  queue->Halt();
  EXPECT_EQ(ball->X(), 1000);
  EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(LeafActionTest, ObjectsDestroyedBeforeAChangeOfScript) {
  // A change of script lets every variable go in the order they were made:
  // the objects the queue names before it, or after it.
  for (const bool queue_first : {false, true}) {
    RQueue* queue = queue_first ? Queue() : nullptr;
    Sprite("relogio", ClockAseq());
    Sprite("bola", OnceAseq(1));
    Recorder* recorder = HeldRecorder("alvo");
    RQueue* other = Make<RQueue>("q2", "RQueue");
    Add(*other, {"Probe", "b"});
    other->Start();
    if (!queue) queue = Queue();
    Add(*queue, {"MoveXAction", "relogio", "bola", "0", "10", "0", "1000"});
    Add(*queue, {"VerbAction", "alvo", "1", "note"});
    Add(*queue, {"PauseQueueAction", "q2"});
    queue->Start();
    Tick(100);
    const std::vector<std::string> notes = queue_first ? std::vector<std::string>{"note"} : std::vector<std::string>{};
    if (queue_first) {
      // The queue goes first and halts what it holds, while the objects are still there.
      const ZQWeak<Recorder> held(recorder);
      ZQScriptVariableTable::Get().Release();
      EXPECT_FALSE(held);
    } else {
      ZQScriptVariableTable::Get().Release();
    }
    ZQScriptVariableTable::Get().Initialize();
    TakeEvents();
  }
}

}  // namespace
