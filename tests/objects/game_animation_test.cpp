// RAnimation: its factory, the end frame and frame notification sharing one
// frame callback, colour replacement, added sound cues, reversed sequences,
// destroy watchers, tracking, cursors and painting into the background, and
// scripts that drop it from its own handlers.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/lend_service.h"

namespace {

using Lines = std::vector<std::string>;

// Plays pictures 0, 1 and 2, then goes round again, so five shown frames read "0 1 2 0 1". A run
// that reads "0 1 2 2 2" has been stopped on picture 2.
const ZQAseq::Sequence kThreeFrames{Show(0), Show(1), Show(2), kLoop, kEnd};

class GameAnimationTest : public ObjectsTest {};

TEST_F(GameAnimationTest, TheFactoryTakesTheIdAloneOrAfterAPosition) {
  AddResource(20, TestAseq({kThreeFrames}, 10, {30, 40, 2}));
  // One argument is the resource id, and three are x, y and then the id. Nothing is stored under
  // 99, so c stays empty and "say c" gives 0.
  Start("a=RAnimation 20\nb=RAnimation 100 50 20\nc=RAnimation 99\nsay c\nwait");
  Passes(5);
  auto* a = Named<RAnimation>("a");
  auto* b = Named<RAnimation>("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Bounds().Left(), 30) << "the position stored in the resource";
  EXPECT_EQ(a->Bounds().Top(), 40);
  EXPECT_EQ(b->Bounds().Left(), 100);
  EXPECT_EQ(b->Bounds().Top(), 50);
  int32_t x = 0, y = 0;
  b->GetOrigin(x, y);
  EXPECT_EQ(x, 100) << "the origin is where it was made";
  EXPECT_EQ(y, 50);
  EXPECT_STREQ(a->ClassName(), "RAnimation");
  EXPECT_EQ(said_, Lines{"0"}) << "no resource: no object";
}

// The slot holds one callback, so the later write decides what runs. That is why the writes are an
// ordered list of pairs and each case starts with a new sprite.
TEST_F(GameAnimationTest, EndFrameAndFrameNotificationShareOneFrameCallback) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> writes;
    const char* frames;
    Lines events;
  };
  // One notification for each of the five frames shown. The loop entry passed on the way adds
  // none.
  const Lines notified(5, "a frameNotify");
  // Setting frameNotification after endFrame pushes the end check out even when the value turns
  // notification off. With "2" the animation runs past picture 2 and wraps to 0, and no event is
  // logged.
  const Case cases[] = {
      {"end frame", {{"endFrame", "2"}}, "0 1 2 2 2", {"a finished"}},
      {"notification after the end frame", {{"endFrame", "2"}, {"frameNotification", "1"}}, "0 1 2 0 1", notified},
      {"2 is off, like 0", {{"endFrame", "2"}, {"frameNotification", "2"}}, "0 1 2 0 1", {}},
      {"end frame after notification", {{"frameNotification", "1"}, {"endFrame", "2"}}, "0 1 2 2 2", {"a finished"}},
      {"end frame 0 ends the check", {{"endFrame", "2"}, {"endFrame", "0"}}, "0 1 2 0 1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RAnimation* a = MakeSprite(TestAseq({kThreeFrames}));
    Log(a, "a", {"finished", "frameNotify"});
    for (const auto& [property, value] : c.writes) Set(*a, property, {value});
    EXPECT_EQ(ShownFrames(a, 5), c.frames);
    EXPECT_EQ(TakeEvents(), c.events);
    DestroyObject(a);
  }
}

TEST_F(GameAnimationTest, TheFrameHandlerFollowsFrameNotifyAtEveryEntryItAdvancesFrom) {
  RAnimation* a = MakeSprite(TestAseq({{Show(0), kSpecial, Show(1), kLoop, kEnd}}));
  Log(a, "a", {"frameNotify", "special"});
  const CallFunction handler([this] { events_.push_back("handler"); });
  a->SetFrameNotification(1, &handler);
  EXPECT_EQ(a->FrameNotificationValue(), 1);
  ShownFrames(a, 3);
  // Three shown frames advance from five entries: Show(0), the special, Show(1), the loop and
  // Show(0) again. The handler runs for all five, the script's frameNotify for the three Show
  // entries, and the loop entry logs "handler" alone.
  EXPECT_EQ(TakeEvents(), (Lines{"a frameNotify", "handler", "a special", "handler", "a frameNotify", "handler",
                                 "handler", "a frameNotify", "handler"}))
      << "frameNotify on frame entries only, the handler on every entry";
  // With 0 the handler stays silent although it is passed in again. The special event still comes
  // because it belongs to the sequence, not to the notification.
  a->SetFrameNotification(0, &handler);
  ShownFrames(a, 2);
  EXPECT_EQ(TakeEvents(), Lines{"a special"});
}

TEST_F(GameAnimationTest, HandlersMayDropTheAnimationThatFiredThem) {
  AddResource(9, TestAseq({{Show(0), kHold, Show(1), kLoop, kEnd}}));
  AddResource(5, TestAseq({{Show(0), Show(1), kLoop, kEnd}}));
  Start(
      "a=RAnimation 9\nset a finished onfinished\nb=RAnimation 5\nset b frameNotify onnotify\nwait\n"
      "procedure onfinished\n[\nsay finished\ndrop a\n]\nprocedure onnotify\n[\nsay notify\ndrop b\n]\n");
  // Long enough for the script to make both objects and reach its wait. b has a frameNotify
  // handler by now, but notification is still off, so b must be alive here.
  Passes(4);
  auto* b = Named<RAnimation>("b");
  ASSERT_NE(b, nullptr);
  bool handler_ran = false;
  const CallFunction handler([&handler_ran] { handler_ran = true; });
  // Turns notification on for b. Its next frame runs the script's onnotify first, which drops b
  // while the native handler is still due.
  b->SetFrameNotification(1, &handler);
  Passes(40);
  EXPECT_EQ(said_, (Lines{"finished", "notify"}));
  EXPECT_FALSE(handler_ran) << "frameNotify dropped the animation before its native handler's turn";
  EXPECT_EQ(Named("a"), nullptr);
  EXPECT_EQ(Named("b"), nullptr);
  // The names are gone, and the stage's own list must be empty as well, so neither drop leaves a
  // trinket behind.
  EXPECT_EQ(Stage().Trinkets().Count(), 0);
}

TEST_F(GameAnimationTest, ReplaceColorTakesAPairOrACountedList) {
  // Test picture n has the pixel kFrameIndex + n at row 1, column 0, which lets one pixel show
  // whether a replacement reached that picture.
  const uint8_t f0 = kFrameIndex, f1 = kFrameIndex + 1;
  struct Case {
    const char* name;
    std::vector<std::string> values;
    uint8_t frame0, frame1;
  };
  std::vector<std::string> too_many{"1", "101", "106"};
  too_many.resize(300, "7");
  // A counted list is the count, then the old colours, then the new ones: "2 101 102 106 107"
  // turns 101 into 106 and 102 into 107. Script values are one above the pixel index, so 106
  // leaves pixel 105. A list longer than a pair needs exactly 2 * count + 1 values, otherwise
  // nothing changes: a count of 3 would need seven, not five.
  const Case cases[] = {
      {"a pair", {"101", "106"}, 105, f1},
      {"one counted pair", {"1", "101", "106"}, 105, f1},
      {"two counted pairs", {"2", "101", "102", "106", "107"}, 105, 106},
      {"a count that does not match", {"3", "101", "102", "106", "107"}, f0, f1},
      {"an even list", {"101", "102", "106", "107"}, f0, f1},
      {"one value", {"101"}, f0, f1},
      {"more than 256 values: the rest are dropped", too_many, f0, f1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RAnimation* a = MakeSprite(TestAseq({kThreeFrames}));
    std::vector<int32_t> values;
    for (const std::string& value : c.values) values.push_back(std::stoi(value));
    a->ReplaceColorValues(values);
    EXPECT_EQ(a->Data().Frame(0)->DecodeRow(1)[0], c.frame0);
    EXPECT_EQ(a->Data().Frame(1)->DecodeRow(1)[0], c.frame1);
    DestroyObject(a);
  }
  // Through the script member: the values before the last come from the argument list.
  RAnimation* a = MakeSprite(TestAseq({kThreeFrames}));
  Set(*a, "replaceColor", {"2", "101", "102", "106", "107"});
  EXPECT_EQ(a->Data().Frame(1)->DecodeRow(1)[0], 106);
}

// The values are a frame counted from 1, the sound and an optional sequence, also counted from 1.
// The cue goes in just before that frame, so "3 77" puts cue77 ahead of picture 2. A frame without
// a sound adds nothing.
TEST_F(GameAnimationTest, AttachSoundCuesInTheChosenSequenceAndKeepsTheCurrentOne) {
  RAnimation* a = MakeSprite(TestAseq({kThreeFrames, {Show(2), Show(1), Show(0), kLoop, kEnd}, {Show(1), kEnd}}));
  Set(*a, "attachSound", {"3", "77"});
  Set(*a, "attachSound", {"3", "78", "2"});
  Set(*a, "attachSound", {"1", "79", "0"});
  Set(*a, "attachSound", {"1"});
  EXPECT_EQ(a->SequenceIndex(), 0);
  EXPECT_EQ(EntriesText(*a), "cue79 0 1 cue77 2 loop end") << "a third value below 1 is the first sequence";
  a->SelectSequence(1, true);
  EXPECT_EQ(EntriesText(*a), "2 1 cue78 0 loop end");
}

TEST_F(GameAnimationTest, ReverseSequenceAppendsTheFramesBackwardsBetweenAHoldAndALoop) {
  // The second and third sequences hold entries that reversing must leave out. From the second,
  // the pictures 2, 0, 1 become 1, 0, 2; from the third, the hold in front is not copied, and the
  // new one comes from the reversal itself.
  const ZQAseq data = TestAseq({kThreeFrames,
                                {Show(2, 4, 5, 200), Cue(7), Show(0), kSpecial, Show(1), kLoop, kEnd},
                                {kHold, Show(1), Show(0), kEnd}});
  struct Case {
    int32_t n;
    const char* appended;
  };
  const Case cases[] = {
      {1, "hold 2 1 0 loop end"},
      {2, "hold 1 0 2 loop end"},  // no leading hold; a cue and a special entry are left out
      {9, "hold 0 1 loop end"},    // past the count: the last sequence
      {0, "hold 2 1 0 loop end"},  // below 1: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    RAnimation* a = MakeSprite(data);
    // SelectSequence counts from 0 while ReverseSequence counts from 1, so this picks the second
    // sequence. Starting away from the first sequence and its first frame makes an unwanted reset
    // show up in the checks below.
    a->SelectSequence(1, true);
    a->GoToFrame(2, false);
    a->ReverseSequence(c.n);
    EXPECT_EQ(a->SequenceIndex(), 1) << "the current sequence stays";
    EXPECT_EQ(a->FrameNumber(), 2) << "and so does its frame";
    // Three sequences from the data plus the reversed one, which is appended last and so has index
    // 3.
    ASSERT_EQ(a->SequenceCount(), 4);
    a->SelectSequence(3, true);
    EXPECT_EQ(EntriesText(*a), c.appended);
    DestroyObject(a);
  }

  // The reversed sequence holds once, then plays round and round.
  RAnimation* a = MakeSprite(data);
  Log(a, "a", {"finished"});
  a->ReverseSequence(2);
  a->SelectSequence(3, true);
  a->Play();
  ShownFrames(a, 2);
  EXPECT_EQ(TakeEvents(), Lines{"a finished"}) << "at the hold";
  a->Resume();
  // The fourth picture is 1 again, which shows that the loop has gone round after 1, 0, 2.
  EXPECT_EQ(ShownFrames(a, 4), "1 0 2 1");

  // A sequence without frames gives nothing to reverse.
  RAnimation* empty = MakeSprite(TestAseq({{Cue(7), kLoop, kEnd}}));
  // The count stays at 1: no sequence made of just a hold and a loop is appended.
  empty->ReverseSequence(1);
  EXPECT_EQ(empty->SequenceCount(), 1);
}

TEST_F(GameAnimationTest, DestroyingRunsEachWatcherOnceLeavesItsGroupAndFiresNoFinished) {
  RAnimation* a = MakeSprite(TestAseq({{Show(0), kHold, Show(1), kLoop, kEnd}}), 10, 10);
  RAnimation* b = MakeSprite(TestAseq({kThreeFrames}), 30, 10);
  auto* group = new RMultiTrinket;
  Hold("group", group);
  group->AddMember(a, false, false, true);
  group->AddMember(b, false, false, true);
  Log(a, "a", {"finished"});

  Lines ran;
  // These serve as keys by their addresses. Their values are all 0 and play no part.
  const int first = 0, second = 0, third = 0, removed = 0;
  const CallFunction run_first([&] {
    // Runs while "second" and "removed" are still waiting. The watcher added here gets its turn
    // after them, when this handler has already returned and its local run_third is gone; the one
    // taken off must not run at all.
    ran.push_back("first");
    // Watchers may change the list while it runs: one more joins, one leaves.
    const CallFunction run_third([&ran] { ran.push_back("third"); });
    a->AddDestroyWatcher(&third, &run_third);
    a->RemoveDestroyWatcher(&removed);
  });
  const CallFunction run_second([&ran] { ran.push_back("second"); });
  const CallFunction run_removed([&ran] { ran.push_back("removed"); });
  a->AddDestroyWatcher(&first, &run_first);
  // The first handler for a key stays: had this one replaced it, "second" would be logged twice
  // and "first" not at all.
  a->AddDestroyWatcher(&first, &run_second);  // one handler per key
  a->AddDestroyWatcher(&second, &run_second);
  a->AddDestroyWatcher(&removed, &run_removed);
  a->AddDestroyWatcher(&removed, &run_removed);

  auto* copy = static_cast<RAnimation*>(a->Clone());
  EXPECT_FALSE(group->Contains(copy)) << "a copy belongs to no group";
  DestroyObject(copy);
  EXPECT_TRUE(ran.empty()) << "nor does it take the watchers";

  {
    // Inside the scope the object's memory outlives DestroyObject, so the checks separate what
    // happens at the call from what happens at the release. The count after the scope shows that
    // the release does not run the watchers again.
    ZQDispatchScope dispatch;
    DestroyObject(a);
    EXPECT_EQ(ran, (Lines{"first", "second", "third"})) << "at once, before the memory goes";
    EXPECT_EQ(group->Members(), std::vector<ZQScriptObject*>{b});
  }
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_TRUE(TakeEvents().empty());
  // The drag limits of the one left are fitted to it alone.
  EXPECT_EQ(*b->MoveLimits(), ZQRect(0, 0, 640, 480));
}

TEST_F(GameAnimationTest, TrackingTakesTheMouseAtOneClickAndGivesItBackAtTheNextOrOutsideTheLimits) {
  RAnimation* a = MakeSprite(TestAseq({kThreeFrames}), 100, 100);
  a->SetMovable(0);
  // The limits run from 50 to 200 both ways and include their edges: (200, 50) keeps the capture,
  // and (201, 50), one pixel further, ends it.
  a->SetMoveLimits(ZQRect(50, 50, 200, 200));
  Log(a, "a", {"startTracking", "endTracking"});
  Set(*a, "tracking", {"0"});
  EXPECT_TRUE(a->IsTracking()) << "any text but the empty one";

  Down(101, 101);
  Up(101, 101);
  EXPECT_TRUE(a->IsCaptured());
  // This point is outside both the sprite and its limits. The click ends the tracking, and the Up
  // after it must not log a second endTracking.
  Down(300, 300);  // the capture brings every click to it
  EXPECT_FALSE(a->IsCaptured());
  Up(300, 300);
  EXPECT_EQ(TakeEvents(), (Lines{"a startTracking", "a endTracking"}));

  Down(101, 101);
  Up(200, 50);  // on the edge
  EXPECT_TRUE(a->IsCaptured());
  Up(201, 50);
  EXPECT_FALSE(a->IsCaptured());
  EXPECT_EQ(TakeEvents(), (Lines{"a startTracking", "a endTracking"}));

  Set(*a, "tracking", {""});
  Down(101, 101);
  Up(101, 101);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_FALSE(a->IsCaptured());
}

std::map<int16_t, std::unique_ptr<ZQCursor>>& TestCursors() {
  static std::map<int16_t, std::unique_ptr<ZQCursor>> cursors;
  return cursors;
}

// Makes the cursor at the first request and hands back the same pointer for that id afterwards, so
// the checks can compare cursors by address. The map keeps ownership.
ZQCursor* TestCursor(int16_t id) {
  std::unique_ptr<ZQCursor>& cursor = TestCursors()[id];
  if (!cursor) cursor = std::make_unique<ZQCursor>();
  return cursor.get();
}

TEST_F(GameAnimationTest, CursorIdsComeThroughTheHookHoverFirst) {
  ZQCursor* engine_grab = TestCursor(1);
  ZQTrinket::SetDefaultGrabCursor(engine_grab);
  RAnimation::SetDefaultHoverCursor(TestCursor(1000));
  RAnimation* a = MakeSprite(TestAseq({kThreeFrames}));
  EXPECT_EQ(a->GrabCursor(), engine_grab) << "the engine default until the game sets the class's";
  EXPECT_EQ(a->HoverCursor(), TestCursor(1000));

  Set(*a, "cursor", {"1005"});
  EXPECT_EQ(a->HoverCursor(), TestCursor(1000)) << "no cursor service: nothing changes";
  LendService(&ZQServices::cursor_by_id, TestCursor);
  Set(*a, "cursor", {"1005"});
  EXPECT_EQ(a->HoverCursor(), TestCursor(1005));
  EXPECT_EQ(a->GrabCursor(), engine_grab);
  // With two values the first is the hover cursor and the second the grab cursor. A single value,
  // as above, leaves the grab cursor alone.
  Set(*a, "cursor", {"1007", "1006"});
  EXPECT_EQ(a->HoverCursor(), TestCursor(1007));
  EXPECT_EQ(a->GrabCursor(), TestCursor(1006));
  Set(*a, "cursor", {"0", "1008"});
  EXPECT_EQ(a->HoverCursor(), TestCursor(1007)) << "0 leaves that cursor";
  EXPECT_EQ(a->GrabCursor(), TestCursor(1008));
  EXPECT_EQ(a->ChosenGrabCursor(), TestCursor(1008));

  // The defaults outlive this test and point into the map. The animation and both defaults must
  // let go of the cursors before the map is cleared, or later tests would meet dangling pointers.
  DestroyObject(a);
  RAnimation::SetDefaultHoverCursor(nullptr);
  ZQTrinket::SetDefaultGrabCursor(nullptr);
  TestCursors().clear();
}

TEST_F(GameAnimationTest, PaintLeavesTheFrameInTheBackgroundWhereverItIsDrawn) {
  RAnimation* a = MakeSprite(TestAseq({kThreeFrames}), 10, 10);
  // Hidden and ticked first, so the sprite's own drawing cannot be mistaken for the painted
  // picture. Painting makes it visible again.
  a->SetVisible(0);
  Tick();
  const host::Bitmap& background = static_cast<ZQMemCanvas*>(Stage().Backdrop()->Canvas())->Pixels();
  const host::Bitmap& shown = Stage().OffscreenCanvas()->Pixels();
  a->CallScriptMethod("paint", {"300", "200"});
  EXPECT_TRUE(a->IsVisible());
  EXPECT_EQ(background.PixelAt(301, 201), kFrameIndex);
  EXPECT_EQ(background.PixelAt(300, 200), PatternBackdrop::PixelAt(300, 200)) << "transparent stays";
  EXPECT_EQ(shown.PixelAt(301, 201), PatternBackdrop::PixelAt(301, 201)) << "the stage shows it at the next frame";
  Tick();
  EXPECT_EQ(shown.PixelAt(301, 201), kFrameIndex);

  // Removes the 300 and 200 of the earlier call, so this paint has no position to take and uses
  // the sprite's own, 10, 10.
  ClearScriptArgs();
  a->CallScriptMethod("paint");
  // The sprite has been visible for a tick, so its picture need not be 0 any more. No tick comes
  // between the paint and this read, so both see the same frame.
  const uint32_t painted = kFrameIndex + a->ShownFrame();
  EXPECT_EQ(background.PixelAt(11, 11), painted) << "where it stands, its frame of the moment";
  DestroyObject(a);
  Tick();
  EXPECT_EQ(shown.PixelAt(11, 11), painted) << "the picture stays when the animation goes";
}

}  // namespace
