// Motion paths on the fake clock, stepped by the application's loop: lines
// and their timing, bounces and their floor rule, hops along a curve, simple
// lines, the class-wide pauses and every pause of the game, divisors of 0,
// and paths dropped while the shared step walks them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/objects/game_animation.h"
#include "game/objects/motion_paths.h"
#include "host/clock.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/lend_service.h"

namespace {

using Lines = std::vector<std::string>;

// RecordHit is a free function and cannot reach the fixture, so the sound ids go to this shared
// list, which SetUp empties for each test.
std::vector<int16_t> hits;
void RecordHit(int16_t id) { hits.push_back(id); }

std::string Place(const ZQTrinket* trinket) {
  return std::to_string(trinket->Bounds().Left()) + "," + std::to_string(trinket->Bounds().Top());
}

class MotionPathTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    hits.clear();
    LendService(&ZQServices::play_sound_effect, RecordHit);
  }
  // A path bound to its script class, held by a variable, its "finished" logged.
  template <class Path>
  Path* Keep(const std::string& name, Path* path) {
    // The tests call methods and set properties by their script names, which come with the class
    // bound here.
    BindScriptClass(path, Path::kClassName);
    Hold(name, path);
    Log(path, name, {"finished"});
    return path;
  }
  // Passes until the first logged event, at most `limit`; how many ran.
  int PassesUntilEvent(int limit) {
    // Expects events_ to be empty on entry, since an old event would end the count after one pass.
    // When nothing is logged the result is limit + 1, so a check for less than the limit fails.
    for (int passes = 1; passes <= limit; ++passes) {
      Passes(1);
      if (!events_.empty()) return passes;
    }
    return limit + 1;
  }
};

// The third constructor value sets the duration at 6 ms a unit: 100 gives 600 ms, or sixty passes
// of 10 ms.
TEST_F(MotionPathTest, ALineOf100TakesSixHundredMillisecondsAndFinishesOnceOnTheStepAfter) {
  auto* line = Keep("line", new RLine(0, 0, 100));
  line->SetTarget(100, 50);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  line->AddMember(box, false, false, false);
  Passes(30);
  EXPECT_EQ(Place(box), "0,0") << "made stopped";
  line->CallScriptMethod("resume");
  Passes(30);
  // Half of the 600 ms would be 50,25 exactly; the truncated speed falls just short of it. The end
  // is not reached by adding up such steps, or it would miss 100,50 as well.
  EXPECT_EQ(Place(box), "49,24") << "the speed is truncated";
  Passes(30);
  EXPECT_EQ(Place(box), "100,50") << "exactly at the target after 600 ms";
  EXPECT_EQ(Get(*line, "x"), "100");
  EXPECT_TRUE(events_.empty());
  // Arrival and the finish are separate steps: the pass that reaches the target logs nothing, and
  // the next one does.
  Passes(1);
  EXPECT_EQ(TakeEvents(), Lines{"line finished"});
  Passes(10);
  EXPECT_TRUE(events_.empty()) << "once";

  // A line of no duration arrives and finishes at its first step.
  auto* instant = Keep("instant", new RLine(0, 0, 0));
  instant->SetTarget(-7, 3);
  BoxTrinket* other = Box("B", ZQRect(20, 20, 30, 30));
  instant->AddMember(other, false, false, false);
  instant->SetRunning(true);
  Passes(1);
  // A member is moved by the path's travel, not put at its position: 20,20 moved by -7,3 is 13,23.
  EXPECT_EQ(Place(other), "13,23");
  EXPECT_EQ(TakeEvents(), Lines{"instant finished"});
}

TEST_F(MotionPathTest, PausingAllPathsHoldsThemWhereTheyAreWithoutAJumpAfterwards) {
  auto* line = Keep("line", new RLine(0, 0, 200));
  line->SetTarget(120, 0);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  line->AddMember(box, false, false, false);
  // Lets one pass go by before the start, so that the fifty passes after it are 500 ms of motion.
  // At 120 pixels in 1200 ms that is 50 pixels, shown as 49 after truncation.
  Passes(1);
  line->SetRunning(true);
  Passes(50);
  EXPECT_EQ(Place(box), "49,0");
  PauseAllPaths();
  Passes(500);
  EXPECT_EQ(Place(box), "49,0");
  ResumeAllPaths();
  // Resuming twice must equal resuming once. If the time paused were taken off again, the box
  // would not stand at 59, ten pixels on for the 100 ms that follow.
  ResumeAllPaths();
  Passes(10);
  EXPECT_EQ(Place(box), "59,0") << "it goes on from where it stood, at its speed";
  EXPECT_FALSE(ArePathsPaused());
}

TEST_F(MotionPathTest, PathsLetTheLoopSleepWhileTheyStandAndGoOnWithoutAJump) {
  auto* line = Keep("line", new RLine(0, 0, 200));
  line->SetTarget(120, 0);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  line->AddMember(box, false, false, false);
  // Asks when the shared step next has work, which is what lets the loop sleep. The answer covers
  // all the paths together, so one moving line hides a later step of a curve.
  auto due = [] { return MillisecondsUntilPathStep(host::NowMilliseconds()); };
  Passes(1);
  EXPECT_EQ(due(), kIdleNotDue) << "made stopped";
  line->SetRunning(true);
  EXPECT_EQ(due(), kIdleDueNextFrame) << "moving";
  Passes(50);
  EXPECT_EQ(Place(box), "49,0");
  PauseAllPaths();
  Passes(1);
  EXPECT_EQ(due(), kIdleNotDue) << "paused";
  // The loop sleeps: no pass for five seconds.
  host::AdvanceFakeClock(5000);
  ResumeAllPaths();
  Passes(10);
  // 100 ms of motion, as with the pause held through passes: not the five seconds.
  EXPECT_EQ(Place(box), "59,0") << "it goes on from where it stood, at its speed";

  auto* curve = Keep("curve", new RCurve(0, 100, 20, 4));
  // The first step is due 100 ms after the start. Two passes use up 20 ms, which leaves the 80
  // expected below once the line no longer asks for every frame.
  curve->SetStepInterval(100);
  curve->SetEndStep(6);
  curve->AimAt(40, 100);
  curve->Start();
  Passes(2);
  EXPECT_EQ(due(), kIdleDueNextFrame) << "the line still moves";
  line->SetRunning(false);
  EXPECT_EQ(due(), 80u) << "the curve's next step";
}

// Every path stands still through every pause it is under and goes on from
// where it stood: a run paused for 3 s in the middle ends where a run without
// the pause ends 3 s earlier. A row per path and pause.
TEST_F(MotionPathTest, EveryPathGoesOnAfterEveryPauseFromWhereItStood) {
  // Holds what one run made. The function in where reads objects from the list, so it may be
  // called only until they are destroyed.
  struct Made {
    std::vector<ZQScriptObject*> objects;
    std::function<std::string()> where;
  };
  const ZQAseq sprite = TestAseq({{Show(0), Show(1), kLoop, kEnd}});
  const std::pair<const char*, std::function<Made()>> paths[] = {
      {"a line",
       [&] {
         // At 200 units the line lasts 1200 ms, longer than the 820 ms a run plays, so it is still
         // under way when the places are compared.
         auto* line = new RLine(0, 0, 200);
         line->SetTarget(120, 60);
         BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
         line->AddMember(box, false, false, false);
         line->SetRunning(true);
         return Made{{line, box}, [box] { return Place(box); }};
       }},
      {"a bounce, which stays in its box",
       [&] {
         auto* bounce = new RBounce(50, 50, 2);
         BoxTrinket* ball = Box("A", ZQRect(50, 50, 60, 60));
         bounce->AddMember(ball, false, false, false);
         bounce->SetDirection(3, 2);
         bounce->SetBox(0, 0, 100, 100);
         bounce->Start();
         return Made{{bounce, ball}, [ball] { return Place(ball); }};
       }},
      {"a curve",
       [&] {
         auto* curve = new RCurve(0, 100, 20, 8);
         curve->SetStepInterval(70);
         // Thirty steps of 70 ms make 2100 ms, so the curve does not finish within the 820 ms
         // played.
         curve->SetEndStep(30);
         curve->AimAt(80, 100);
         BoxTrinket* box = Box("A", ZQRect(0, 100, 10, 110));
         curve->AddMember(box, false, false, false);
         curve->Start();
         return Made{{curve, box}, [box] { return Place(box); }};
       }},
      {"a simple line",
       [&] {
         auto* line = new RSimpleLine(0, 0, 200, &Stage());
         line->SetTarget(120, 60);
         line->SetAnimation(MakeSprite(sprite));
         line->SetRunning(true);
         // The place is read from the line's own copy of the animation, and the line alone is
         // listed because that copy is destroyed with it.
         return Made{{line}, [line] { return Place(line->Animation()); }};
       }},
  };
  for (const auto& path_row : paths) {
    for (const GamePause& pause : GamePauses()) {
      const char* path = path_row.first;
      std::string start;
      // Builds its objects afresh, so the two runs start alike. Both play 37 + 45 passes; the
      // paused one has 300 more in between, the 3 s that must leave no trace in the final place.
      const auto run = [&](bool paused) {
        const Made made = path_row.second();
        start = made.where();
        Passes(37);
        if (paused) {
          pause.hold();
          Passes(300);
          pause.release();
        }
        Passes(45);
        const std::string at = made.where();
        for (ZQScriptObject* object : made.objects) DestroyObject(object);
        return at;
      };
      const std::string unpaused = run(false);
      // Guards the comparison below: a path that never moved would end at the same place with or
      // without a pause.
      EXPECT_NE(unpaused, start) << path << " moves";
      EXPECT_EQ(run(true), unpaused) << path << " under " << pause.name;
    }
  }
}

TEST_F(MotionPathTest, ASimpleLineHasWorkOnlyWhileItRuns) {
  auto* line = new RSimpleLine(0, 0, 200, &Stage());
  line->SetTarget(120, 60);
  line->SetAnimation(MakeSprite(TestAseq({{Show(0), kEnd}})));
  // A simple line is asked on its own, with the stage's clock, since it moves on the stage's tick
  // and not in the step the other paths share.
  const auto due = [&] { return line->MillisecondsUntilTick(Stage().Clock()); };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"never started", [] {}},
      {"paused by its script",
       [&] {
         line->SetRunning(true);
         line->SetRunning(false);
       }},
      {"running, but the simple lines paused",
       [&] {
         line->SetRunning(true);
         PauseSimpleLines();
       }},
  };
  // The steps build on each other. The last leaves the line itself running under the class-wide
  // pause, so lifting that pause alone is enough to make it due.
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_EQ(due(), kIdleNotDue) << what;
  }
  ResumeSimpleLines();
  EXPECT_EQ(due(), kIdleDueNextFrame) << "running";
  DestroyObject(line);
}

// The ball falls first, so the contacts run floor, ceiling, floor, ceiling, floor. The fifth is
// the third on the floor: it ends the bounce in silence, which leaves four sounds for a count of
// 3.
TEST_F(MotionPathTest, ABounceFinishesAtItsThirdFloorContactSoundingEveryHitButTheLast) {
  auto* bounce = Keep("bounce", new RBounce(50, 50, 1));
  BoxTrinket* ball = Box("A", ZQRect(50, 50, 60, 60));
  bounce->AddMember(ball, false, false, false);
  bounce->SetDirection(0, 1);
  Set(*bounce, "boundingBox", {"0", "0", "100", "100"});
  Set(*bounce, "SFX", {"21"});
  Passes(5);
  EXPECT_EQ(Place(ball), "50,50") << "made stopped";
  bounce->CallScriptMethod("start");
  EXPECT_LT(PassesUntilEvent(200), 200);
  EXPECT_EQ(TakeEvents(), Lines{"bounce finished"});
  EXPECT_EQ(bounce->BounceCount(), 3);
  EXPECT_EQ(hits, (std::vector<int16_t>{21, 21, 21, 21})) << "floor, ceiling, floor, ceiling";
  EXPECT_TRUE(bounce->IsStopped());
  const std::string stopped_at = Place(ball);
  Passes(10);
  EXPECT_EQ(Place(ball), stopped_at);

  // Made again from the start; its members stay where they are.
  Set(*bounce, "resetAll", {"50", "50", "1", "0", "2"});
  // The path's own position goes back to 50 while the ball stays where it stopped; a reset carries
  // no member along.
  EXPECT_EQ(bounce->PixelX(), 50);
  EXPECT_EQ(Place(ball), stopped_at);
  EXPECT_EQ(bounce->BounceCount(), 0);
  EXPECT_TRUE(bounce->IsStopped());
}

TEST_F(MotionPathTest, ABounceTimeLimitCountsPlayingTimeOnly) {
  auto* bounce = Keep("bounce", new RBounce(50, 50, 1));
  BoxTrinket* ball = Box("A", ZQRect(50, 50, 60, 60));
  bounce->AddMember(ball, false, false, false);
  bounce->SetDirection(0, 1);
  bounce->SetBox(0, 0, 100, 100);
  // The limit counts in tenths of a second: 20 is the 2000 ms checked below.
  Set(*bounce, "timeLimit", {"20"});
  bounce->Start();
  Passes(50);
  // A second pause keeps the first one's moment; a second resume does nothing.
  PauseAllPaths();
  const std::string paused_at = Place(ball);
  Passes(250);
  PauseAllPaths();
  Passes(250);
  EXPECT_EQ(Place(ball), paused_at);
  ResumeAllPaths();
  ResumeAllPaths();
  // Adds only passes in which the bounce could move: the fifty before the pause and those after
  // the resume. The 5 s between them must not use up the limit.
  const int played = 50 + PassesUntilEvent(400);
  EXPECT_EQ(TakeEvents(), Lines{"bounce finished"});
  // The floor was hit many times in two seconds, yet the count is 1: with a time limit, contacts
  // count only once the limit has passed, and the first of them finishes the bounce.
  EXPECT_EQ(bounce->BounceCount(), 1);
  EXPECT_GE(played * 10, 2000) << "at least two seconds of play";
  // At a pixel a millisecond, the way up and down a box 100 pixels high takes about 200 ms. The
  // next floor contact is therefore no further off than that, with a few passes of 10 ms to spare.
  EXPECT_LE(played * 10, 2000 + 230) << "and the first floor contact after them";
}

TEST_F(MotionPathTest, ACurveHopsAlongAHalfSineWaveStepsFramesAndFinishesPastItsEnd) {
  auto* curve = Keep("curve", new RCurve(0, 100, 20, 4));
  curve->SetStepInterval(100);
  curve->SetEndStep(6);
  RAnimation* sprite =
      MakeSprite(TestAseq({{Show(0), Show(1), Show(2), Show(3), Show(4), Show(5), Show(6), kEnd}}, 10, {}, 7), 0, 100);
  // With its own playing stopped, the sprite changes frames only when the curve steps it, so the
  // frame shown counts the steps.
  sprite->Stop();
  curve->AddMember(sprite, false, false, false);
  Passes(20);
  EXPECT_EQ(Place(sprite), "0,100") << "made idle";
  Set(*curve, "moveTo", {"40", "100"});
  curve->CallScriptMethod("start");
  // Reads the place and frame after every ten passes, which is one step interval of 100 ms.
  auto steps = [&](int count) {
    std::string shown;
    for (int i = 0; i < count; ++i) {
      Passes(10);
      shown += (shown.empty() ? "" : " ") + Place(sprite) + ":" + std::to_string(sprite->ShownFrame());
    }
    return shown;
  };
  Passes(1);
  // Four steps cover 40 pixels, ten each, and the height is 20 times the sine of i * 180 / 4
  // degrees. Step 1 rises 14.14, and 100 - 14.14 = 85.86 shows as 85; step 2 rises the full 20.
  // Steps 5 and 6, up to the end step, stand at the target while the frames go on, and the seventh
  // finishes.
  EXPECT_EQ(steps(7), "10,85:1 20,80:2 30,85:3 40,100:4 40,100:5 40,100:6 40,100:0")
      << "up and down again over n steps, frames on every step, rewound at the end";
  EXPECT_EQ(TakeEvents(), Lines{"curve finished"});
  EXPECT_FALSE(curve->IsRunning());

  // Started again without a new target: the hop moves one step later.
  curve->Start();
  Passes(1);
  // The first step changes only the frame. The second goes ten pixels on from 40 and rises by the
  // arc's difference between steps 1 and 2: 20 - 14.14 = 5.86, so 94.14 shows as 94.
  EXPECT_EQ(steps(2), "40,100:1 50,94:2");
}

TEST_F(MotionPathTest, AFlippedCurveMirrorsItsAnimationsWhileMovingLeft) {
  auto* curve = Keep("curve", new RCurve(100, 100, 10, 4));
  curve->SetEndStep(4);
  curve->SetStepInterval(50);
  RAnimation* sprite = MakeSprite(TestAseq({{Show(0), Show(1), kEnd}}), 100, 100);
  curve->AddMember(sprite, false, false, false);
  // The target 60 lies left of the start at 100, which is what makes the flip flag take effect.
  curve->AimAt(60, 100);
  Set(*curve, "flipDirection", {"1"});
  curve->Start();
  Passes(1);
  EXPECT_EQ(sprite->DrawDirection(), 1);
  curve->SetFlipFlags(0);
  curve->Start();
  Passes(1);
  EXPECT_EQ(sprite->DrawDirection(), 0) << "the next start clears the mirroring first";
}

TEST_F(MotionPathTest, DivisorsOfZeroGiveNoMotionOrNoObject) {
  // A speed of 0 counts as 1: a pixel a millisecond.
  auto* fast = Keep("fast", new RBounce(0, 0, 0));
  BoxTrinket* a = Box("A", ZQRect(0, 0, 10, 10));
  fast->AddMember(a, false, false, false);
  // The box is far wider than the 100 pixels travelled, so no wall turns the ball back.
  fast->SetBox(-1000, -1000, 1000, 1000);
  fast->SetDirection(0, 1);
  fast->Start();
  // No direction: no velocity.
  auto* still = Keep("still", new RBounce(0, 0, 3));
  BoxTrinket* b = Box("B", ZQRect(0, 0, 10, 10));
  still->AddMember(b, false, false, false);
  still->SetBox(-1000, -1000, 1000, 1000);
  still->SetDirection(0, 0);
  still->Start();
  // A target over no steps left: in place.
  auto* hop = Keep("hop", new RCurve(0, 0, 0, 4));
  BoxTrinket* c = Box("C", ZQRect(0, 0, 10, 10));
  hop->AddMember(c, false, false, false);
  hop->SetEndStep(4);
  // Skipping 4 of 4 steps leaves none to spread the 100 pixels over. It is set before AimAt so
  // that the aim is taken in that state.
  hop->SetSkip(4);
  hop->AimAt(100, 100);
  hop->Start();
  // Eleven passes move the first ball 100 pixels, ten steps of 10 ms: the first pass after the
  // start moves nothing.
  Passes(11);
  EXPECT_EQ(Place(a), "0,100");
  EXPECT_EQ(Place(b), "0,0");
  EXPECT_EQ(Place(c), "0,0");

  EXPECT_EQ(CreateScriptObject("RCurve", {"0", "0", "10", "0", "5", "10"}), nullptr) << "no steps: no hop";
  EXPECT_EQ(CreateScriptObject("RCurve", {"0", "0", "10", "-3", "5", "10"}), nullptr);
  // The fourth argument is the number of steps. A count below 1 gives no object, while a huge one
  // is cut to kMostSteps, which bounds the size of the arc table.
  auto* long_hop = static_cast<RCurve*>(CreateScriptObject("RCurve", {"0", "0", "10", "2000000000", "5", "10"}));
  ASSERT_NE(long_hop, nullptr);
  EXPECT_EQ(long_hop->ArcTable().size(), static_cast<size_t>(RCurve::kMostSteps));
  DestroyObject(long_hop);
  EXPECT_EQ(CreateScriptObject("RAOPath"), nullptr) << "the abstract base makes nothing";
}

TEST_F(MotionPathTest, ASimpleLineMovesItsOwnCopyOnTheStageTickAndPausesApart) {
  AddResource(5, TestAseq({{Show(0), Show(1), kLoop, kEnd}}, 10, {30, 40, 2}));
  Start(
      "a=RAnimation 5\ns=RSimpleLine 0 0 60 30 10 \"a\"\nb=RSimpleLine 0 0 1 1 10 \"nothing\"\nsay b\n"
      "set s finished onfinished\nwait\nprocedure onfinished\n[\nsay finished\n]\n");
  Passes(8);
  EXPECT_EQ(said_, Lines{"0"}) << "no animation, no line";
  auto* line = Named<RSimpleLine>("s");
  ASSERT_NE(line, nullptr);
  RAnimation* copy = line->Animation();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, Named<RAnimation>("a"));
  EXPECT_EQ(Place(copy), "0,0");
  EXPECT_FALSE(copy->IsVisible());
  EXPECT_EQ(copy->ClassName(), nullptr) << "a copy without script members";

  line->CallScriptMethod("resume");
  EXPECT_TRUE(copy->IsVisible());
  PauseAllPaths();
  Passes(3);
  // The line goes 60 pixels in 60 ms, a pixel a millisecond, so 20,10 stands for 20 ms of motion.
  // The four passes after the pause supply the 40 ms still to go.
  EXPECT_EQ(Place(copy), "20,10") << "paths pausing does not hold simple lines; its time runs from the resume";
  PauseSimpleLines();
  Passes(20);
  EXPECT_EQ(Place(copy), "20,10");
  ResumeSimpleLines();
  Passes(4);
  EXPECT_EQ(Place(copy), "60,30") << "on from where it stood, with the time it had not yet moved";
  EXPECT_EQ(Get(*line, "x"), "60");
  Passes(5);
  EXPECT_EQ(said_, (Lines{"0", "finished"}));

  // The weak reference is taken while the copy lives, so its end can be seen without touching the
  // destroyed object.
  const ZQWeak<RAnimation> held(copy);
  DestroyObject(line);
  EXPECT_FALSE(held) << "the copy goes with its line";
}

// The first line's handler drops both lines while the step is still going through the paths, so
// the walk must bear losing the path it is on and another one too. The handler is set on the first
// line alone, hence a single "dropped".
TEST_F(MotionPathTest, PathsDroppedInAFinishedHandlerDuringTheSharedStep) {
  Start(
      "first=RLine 0 0 10 0 1\nsecond=RLine 0 0 10 0 1\nset first finished ondone\nplay first resume\n"
      "play second resume\nwait\nprocedure ondone\n[\ndrop first\ndrop second\nsay dropped\n]\n");
  Passes(30);
  EXPECT_EQ(said_, Lines{"dropped"});
  EXPECT_EQ(Named("first"), nullptr);
  EXPECT_EQ(Named("second"), nullptr);

  // The shared step comes back with the next path.
  auto* line = Keep("line", new RLine(0, 0, 10));
  line->SetTarget(60, 0);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  line->AddMember(box, false, false, false);
  line->SetRunning(true);
  // A line of 10 units lasts 60 ms, which seven passes of 10 ms cover. Reaching the target shows
  // that the step runs again after the last path had gone.
  Passes(7);
  EXPECT_EQ(Place(box), "60,0");
}

}  // namespace
