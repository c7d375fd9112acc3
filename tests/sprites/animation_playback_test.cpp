// Playback on the fake clock: loops and loop counts, holds, late ticks,
// pauses that hold an animation, per-entry delays, the position rule, copies, and animations that their
// own handlers destroy.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/script/dialog.h"
#include "host/clock.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/sprites/sprite_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(AnimationTest, LoopsHoldsAndLoopCounts) {
  struct Case {
    const char* name;
    ZQAseq::Sequence entries;
    int32_t loop_count;
    const char* shown;  // after each of eight ticks
    int paused;         // "paused" events
    int32_t state;
  };
  const Case cases[] = {
      {"loops for ever", {Show(0), Show(1), kLoop, kEnd}, 0, "0 1 0 1 0 1 0 1", 0, kAnimationRunning},
      {"three passes pause on the last frame",
       {Show(0), Show(1), kLoop, kEnd},
       3,
       "0 1 0 1 0 1 1 1",
       1,
       kAnimationPaused},
      {"the end hides", {Show(0), kEnd}, 0, "0 - - - - - - -", 0, kAnimationStopped},
      {"the end repeats while passes are left", {Show(0), kEnd}, 2, "0 0 0 0 0 0 0 0", 1, kAnimationPaused},
      {"a hold pauses on the frame after it",
       {Show(0), kHold, Show(1), kLoop, kEnd},
       0,
       "0 1 1 1 1 1 1 1",
       1,
       kAnimationPaused},
      {"for ever steps over holds",
       {Show(0), kHold, Show(1), kLoop, kEnd},
       -1,
       "0 1 0 1 0 1 0 1",
       0,
       kAnimationRunning},
      {"passes step over holds", {Show(0), kHold, Show(1), kLoop, kEnd}, 2, "0 1 0 1 1 1 1 1", 1, kAnimationPaused},
      // Laps without a frame rest instead of walking round for ever.
      {"only control entries", {ZQAseqEntry{0, 0, -7, 0}, kLoop, kEnd}, 0, ". . . . . . . .", 0, kAnimationPaused},
      {"a cue without sound and a loop", {Cue(7), kLoop, kEnd}, 0, ". . . . . . . .", 0, kAnimationPaused},
      {"a hold before a loop", {kHold, kLoop, kEnd}, 0, ". . . . . . . .", 1, kAnimationPaused},
      {"an end that repeats", {ZQAseqEntry{0, 0, -7, 0}, kEnd}, -1, ". . . . . . . .", 0, kAnimationPaused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ZQAnimation* animation = Make(TestAseq({c.entries}));
    animation->SetLoopCount(c.loop_count);
    animation->Resume();  // a first hold leaves it paused
    EXPECT_EQ(ShownFrames(animation, 8), c.shown);
    EXPECT_EQ(static_cast<int>(std::count(events_.begin(), events_.end(), "a paused")), c.paused);
    EXPECT_EQ(animation->State(), c.state);
    DestroyObject(animation);
  }
}

TEST_F(AnimationTest, LateTicksShowOneFrameEachUntilOnTimeAgain) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), Show(2), Show(0), Show(1), kLoop, kEnd}}));
  EXPECT_EQ(ShownFrames(animation, 1), "0");
  // 350 ms late at 10 frames per second: due times 100, 200, 300 and 400 ms
  // after the first frame have passed, so the next four ticks show a frame each.
  EXPECT_EQ(ShownFrames(animation, 1, 450), "1");
  EXPECT_EQ(ShownFrames(animation, 4, 10), "2 0 1 1") << "no frame is skipped; at 490 ms the next is due at 500";
  EXPECT_EQ(ShownFrames(animation, 1, 10), "0");
}

// What a pause held goes on from where it stood: the frame it showed, with
// the time that frame had left, neither catching up on the pause nor waiting
// for it afterwards.
TEST_F(AnimationTest, APauseNeitherRacesNorStallsAnAnimation) {
  const ZQAseq aseq = TestAseq({{Show(0), Show(1), Show(2), kLoop, kEnd}});
  struct Row {
    const char* what;
    std::function<void()> hold;
    std::function<void()> release;
  };
  ZQTrinketDialog* dialog = nullptr;
  const Row rows[] = {
      {"its ticks held 3 s, as the scripts' pause holds them", [&] { Stage().SetFlags(kTrinketStandStill); },
       [&] { Stage().ClearFlags(kTrinketStandStill); }},
      {"a dialog up for 10 s",
       [&] {
         dialog = ZQTrinketDialog::FromRect(ZQRect(100, 100, 300, 200), &Stage());
         dialog->Show();
       },
       [&] { DestroyObject(dialog); }},
  };
  for (const Row& row : rows) {
    ZQAnimation* bird = Make(aseq);
    EXPECT_EQ(ShownFrames(bird, 1), "0") << row.what;
    Tick(50);
    row.hold();
    for (int i = 0; i < 100; ++i) Tick(100);
    EXPECT_EQ(bird->ShownFrame(), 0) << row.what;
    row.release();
    EXPECT_EQ(ShownFrames(bird, 5, 10), "0 0 0 0 1") << row.what << ": the 50 ms the frame had left, then on";
    EXPECT_EQ(ShownFrames(bird, 2, 100), "2 0") << row.what;
    // Made just after the pause, an animation plays at its pace from its first frame.
    ZQAnimation* late = Make(aseq);
    EXPECT_EQ(ShownFrames(late, 3), "0 1 2") << row.what << ": an animation made after it";
    DestroyObject(bird);
    DestroyObject(late);
  }
}

TEST_F(AnimationTest, TheFrameDelayIsFixedAtTheFirstStep) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), Show(2), kLoop, kEnd}}));
  EXPECT_EQ(ShownFrames(animation, 1), "0");
  // A rate written while it runs leaves the pace of 100 ms per frame alone.
  animation->SetFramesPerSecond(50);
  EXPECT_EQ(ShownFrames(animation, 4, 50), "0 1 1 2");
  // So does a rate written before its first step.
  ZQAnimation* fresh = Make(TestAseq({{Show(0), Show(1), Show(2), kLoop, kEnd}}));
  fresh->SetFramesPerSecond(50);
  EXPECT_EQ(ShownFrames(fresh, 4, 20), "0 1 2 0");
  fresh->SetFramesPerSecond(10);
  EXPECT_EQ(ShownFrames(fresh, 2, 20), "1 2");
}

TEST_F(AnimationTest, ANewSequenceKeepsTheOldPictureOneStepLonger) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), kLoop, kEnd}, {Show(1), Show(2), kLoop, kEnd}}));
  EXPECT_EQ(ShownFrames(animation, 1), "0");
  animation->SelectSequence(1, false);
  // The first entry of the new sequence counts as shown: frame 1 is passed over on this pass.
  EXPECT_EQ(ShownFrames(animation, 4), "0 2 1 2");
  // A sequence of one frame shows it at the step after, not never.
  animation->SelectSequence(0, false);
  EXPECT_EQ(ShownFrames(animation, 3), "2 0 0");
}

TEST_F(AnimationTest, WithoutARateEachFrameEntryGivesItsDelay) {
  ZQAnimation* animation = Make(TestAseq({{Show(0, 0, 0, 0), Show(1, 0, 0, 50), Show(2, 0, 0, 200), kLoop, kEnd}}, 0));
  std::string changes;
  int32_t shown = -1;
  for (int32_t t = 10; t <= 300; t += 10) {
    Tick(10);
    if (animation->ShownFrame() == shown && t > 10) continue;
    shown = animation->ShownFrame();
    changes += std::to_string(shown) + "@" + std::to_string(t) + " ";
  }
  // A delay of 0 shows the next frame at the next tick.
  EXPECT_EQ(changes, "0@10 1@20 2@60 0@260 1@270 ") << "each delay counts from the previous due time";
}

TEST_F(AnimationTest, AFirstHoldStandsOnTheFirstFrameAndFrameGoesToAFrameStopped) {
  ZQAnimation* animation = Make(TestAseq({{kHold, Show(0), Show(1), Show(2), kLoop, kEnd}}));
  EXPECT_EQ(animation->State(), kAnimationPaused);
  EXPECT_EQ(ShownFrames(animation, 3), "0 0 0");

  animation->GoToFrame(3, false);
  EXPECT_EQ(animation->ShownFrame(), 2);
  EXPECT_EQ(animation->FrameNumber(), 3);
  EXPECT_EQ(animation->State(), kAnimationPaused);
  EXPECT_TRUE(events_.empty()) << "going to a frame fires no \"paused\"";

  animation->Resume();
  EXPECT_EQ(ShownFrames(animation, 4), "2 0 0 0") << "round to the hold, which pauses on the frame after it";
  EXPECT_EQ(events_, Lines{"a paused"});
}

TEST_F(AnimationTest, TheEndWithoutPassesEndsAWaitWithoutPausing) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), kEnd}}));
  int completions = 0;
  const CallFunction completion([&completions] { ++completions; });
  animation->SetCompletion(&completion);
  EXPECT_EQ(ShownFrames(animation, 3), "0 - -");
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(events_.empty());
}

TEST_F(AnimationTest, AStopEntryStopsWhereTheStepLeavesIt) {
  ZQAnimation* animation = Make(TestAseq({{Show(0), Show(1), Show(2), kLoop, kEnd}}));
  animation->SetStopEntry(2);
  EXPECT_EQ(ShownFrames(animation, 4), "0 1 1 1");
  EXPECT_EQ(animation->State(), kAnimationPaused);
  animation->Resume();
  EXPECT_EQ(ShownFrames(animation, 3), "2 0 1") << "the stop entry is used once";
}

TEST_F(AnimationTest, TheEmbeddedPositionStandsFor11111WhileTheSwitchIsOn) {
  struct Case {
    bool switch_on;
    int32_t x, y;
    ZQRect bounds;
    int32_t z;
  };
  // Stored position (30, -20, z 5); the first frame entry lies at offset (4, 6).
  const Case cases[] = {
      {true, kEmbeddedPosition, kEmbeddedPosition, ZQRect(34, -14, 38, -11), 5},
      {true, 100, 200, ZQRect(104, 206, 108, 209), 5},
      {false, kEmbeddedPosition, kEmbeddedPosition, ZQRect(4, 6, 8, 9), 0},
      {false, 100, kEmbeddedPosition, ZQRect(104, 6, 108, 9), 0},
  };
  for (const Case& c : cases) {
    ZQAnimation::SetUseEmbeddedPosition(c.switch_on);
    ZQAnimation* animation = Make(TestAseq({{kHold, Show(1, 4, 6), kLoop, kEnd}}, 10, {30, -20, 5}), c.x, c.y);
    EXPECT_EQ(animation->Bounds(), c.bounds) << c.switch_on << " " << c.x << " " << c.y;
    EXPECT_EQ(animation->Z(), c.z);
    EXPECT_EQ(animation->ShownFrame(), 1);
    DestroyObject(animation);
  }
}

TEST_F(AnimationTest, AnEntryNamingNoFrameShowsNothing) {
  ZQAnimation* animation = Make(TestAseq({{Show(7), Show(1), kLoop, kEnd}}), 10, 20);
  EXPECT_EQ(animation->CurrentFrame(), nullptr);
  EXPECT_EQ(animation->Bounds(), ZQRect(10, 20, 10, 20));
  EXPECT_FALSE(animation->HitTest({10, 20}));
  EXPECT_EQ(ShownFrames(animation, 3), ". 1 1");
}

TEST_F(AnimationTest, FramesMoveByTheDifferenceOfTheirOffsets) {
  ZQAnimation* animation = Make(TestAseq({{Show(0, 0, 0), Show(1, 10, 5), Show(2, 10, -5), kLoop, kEnd}}), 50, 50);
  std::string lefts;
  for (int i = 0; i < 4; ++i) {
    Tick();
    lefts += std::to_string(animation->X()) + "," + std::to_string(animation->Y()) + " ";
  }
  EXPECT_EQ(lefts, "50,50 60,55 60,45 50,50 ");
  // Mirrored in x the offsets count from the right edge.
  animation->SetDrawDirection(1);
  EXPECT_EQ(ShownFrames(animation, 1), "1");
  EXPECT_EQ(animation->X(), 40);
}

// A copy shares the data until one of them edits it, and steps with its
// source even when they stand on entries that moved it.
TEST_F(AnimationTest, ACopyStepsWithItsSourceAndEditsOnlyItsOwnEntries) {
  ZQAnimation* source = Make(TestAseq({{Show(0, 0, 0), Show(1, 10, 0), kLoop, kEnd}}), 50, 50);
  EXPECT_EQ(ShownFrames(source, 2), "0 1");
  auto* copy = static_cast<ZQAnimation*>(source->Clone());
  EXPECT_EQ(copy->Bounds(), source->Bounds());
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_EQ(copy->ShownFrame(), source->ShownFrame());
    EXPECT_EQ(copy->Bounds(), source->Bounds()) << "tick " << i;
  }

  copy->SetEntry(2, 0, 0, 0, 0);
  copy->InsertEntry(0, 0, 0, 0, 2);
  EXPECT_EQ(EntriesText(*copy), "2 1 0 loop end");
  EXPECT_EQ(EntriesText(*source), "0 1 loop end") << "the source's data stay as they were";
  EXPECT_TRUE(copy->IsModified());
  EXPECT_FALSE(source->IsModified());
  EXPECT_EQ(ShownFrames(copy, 3), "1 0 2") << "the copy plays its grown sequence";
}

TEST_F(AnimationTest, AnAnimationItsOwnHandlersDestroyIsLeftAtOnce) {
  struct Case {
    const char* name;
    ZQAseq::Sequence entries;
    int32_t loop_count;
    const char* event;
    const char* shown;
  };
  const Case cases[] = {
      {"paused at a hold", {Show(0), kHold, Show(1), kLoop, kEnd}, 0, "paused", "0 x x x"},
      {"paused after the last pass", {Show(0), kLoop, kEnd}, 1, "paused", "0 x x x"},
      {"special", {Show(0), kSpecial, Show(1), kLoop, kEnd}, 0, "special", "0 x x x"},
      {"frameNotify after the first frame", {Show(0), Show(1), kLoop, kEnd}, 0, "frameNotify", "x x x x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    ZQAnimation* animation = Make(TestAseq({c.entries}));
    animation->SetLoopCount(c.loop_count);
    animation->SetFrameNotification(1);
    int calls = 0;
    on_event_ = [&](const std::string& event, ZQAnimation& fired) {
      if (event == c.event && calls++ == 0) DestroyObject(&fired);
    };
    EXPECT_EQ(ShownFrames(animation, 4), c.shown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Stage().Trinkets().Count(), 0);
  }
}

// Random animations (entries naming frames the data lack, loops without
// frames, specials) played, edited and copied at random: every step ends,
// and the playing entry stays inside its sequence.
TEST_F(AnimationTest, RandomAnimationsPlayAndEditSafely) {
  std::mt19937 random(15);
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  on_event_ = [&](const std::string&, ZQAnimation& fired) {
    if (pick(0, 5) == 0) fired.SelectSequence(pick(-1, 3), pick(0, 1));
  };
  for (int round = 0; round < 200; ++round) {
    ZQAnimation* animation = Make(RandomAseq(random), pick(-20, 100), pick(-20, 100));
    animation->SetLoopCount(pick(-1, 3));
    for (int step = 0; step < 40; ++step) {
      switch (pick(0, 11)) {
        case 0: animation->InsertEntry(pick(-8, 5), pick(-9, 9), pick(-9, 9), pick(0, 50), pick(-1, 8)); break;
        case 1: animation->DeleteEntry(pick(-1, 8)); break;
        case 2: animation->SetEntry(pick(-8, 5), 0, 0, pick(0, 50), pick(-1, 8)); break;
        case 3: animation->AddSequence(std::vector{Show(static_cast<int16_t>(pick(0, 5))), kLoop}); break;
        case 4: animation->DeleteSequence(pick(-1, 3)); break;
        case 5: animation->GoToFrame(pick(-1, 6), pick(0, 1)); break;
        case 6: animation->SetDrawDirection(pick(0, 9)); break;
        case 7: animation->Resume(); break;
        case 8: animation->AddSoundCue(pick(1, 9), pick(-1, 4)); break;
        case 9: {
          auto* copy = static_cast<ZQAnimation*>(animation->Clone());
          DestroyObject(animation);
          animation = copy;
          LogEvents(animation, "a");
          break;
        }
        default: Tick(static_cast<uint32_t>(pick(0, 250))); break;
      }
      ASSERT_LE(animation->EntryIndex(), animation->EntryCount());
      ASSERT_EQ(animation->EntryCount(), animation->Data().PlayLength(animation->SequenceIndex()));
    }
    DestroyObject(animation);
  }
}

}  // namespace
