/*
 * Runs a stage frame by frame and checks what each frame redraws, which trinkets tick, how the
 * stage clock runs and how a stage is torn down. A typical test changes some boxes, calls Update,
 * directly or through Frame, and compares the canvas with a picture composed independently from
 * the trinket list, then the window with the canvas. Draw counts and the screen's changed area
 * show that no more was repainted than needed. The clock tests use a fake host clock that the test
 * itself advances, so their times are exact.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/pause.h"
#include "engine/platform/sound.h"
#include "host/clock.h"
#include "host/screen.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/picture.h"

namespace {

class StageFrameTest : public StageTest {
 protected:
  // A frame; returns the part of the screen it changed.
  host::IntRect Frame() {
    // Changes left over from setup or an earlier step are thrown away first, so the area returned
    // belongs to this update alone.
    host::TheScreen().TakeChanges();
    Stage().Update();
    return host::TheScreen().TakeChanges().area;
  }
};

TEST_F(StageFrameTest, AFrameRepaintsOnlyWhatChanged) {
  BoxTrinket* a = Box("A", ZQRect(10, 10, 50, 50), 40);
  BoxTrinket* b = Box("B", ZQRect(40, 40, 80, 80), 41);
  BoxTrinket* c = Box("C", ZQRect(200, 200, 240, 240), 42);
  Frame();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));

  // Nothing invalidated: nothing drawn, nothing copied.
  a->draws = b->draws = c->draws = 0;
  EXPECT_FALSE(Frame().HasArea());
  EXPECT_EQ(a->draws + b->draws + c->draws, 0);

  // A moves: the backdrop under its old bounds, A whole, the part of B over
  // the repainted area, and only that frame region reaches the window.
  a->SetX(15);
  const host::IntRect changed = Frame();
  // A covered 10 to 50 across and now covers 15 to 55, so the union is 10 to 55, with the rows
  // unchanged. B starts at 40,40 and overlaps that area, so it draws once; C is far away and does
  // not.
  EXPECT_EQ(changed, (host::IntRect{10, 10, 55, 50}));
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
  EXPECT_EQ(c->draws, 0);
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));
  EXPECT_FALSE(Stage().IsDirty()) << "the redraw step's own marks ask for no further frame";
}

TEST_F(StageFrameTest, AWholeRedrawIsNotNarrowedByALaterPartOfIt) {
  BoxTrinket* box = Box("A", ZQRect(10, 10, 50, 50), 40);
  Frame();
  box->color = 41;
  box->MarkForRedraw();
  // If this smaller request replaced the whole redraw, only the 10 by 10 corner would turn to
  // colour 41 and the rest of the box would stay 40.
  box->InvalidateRegion(RegionOfRect(ZQRect(10, 10, 20, 20)));
  EXPECT_EQ(box->UpdateState(0), kUpdateWhole);
  Frame();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
}

TEST_F(StageFrameTest, TrinketsBelowTheLowestDrawnZAreNeitherDrawnNorInvalidated) {
  BoxTrinket* low = Box("low", ZQRect(10, 10, 50, 50), 40, -32768);
  Frame();
  EXPECT_EQ(low->draws, 0);
  low->SetX(30);
  // A trinket that is not drawn has no picture to remove or add, so moving it must not cost a
  // repaint.
  EXPECT_TRUE(IsEmptyRegion(Stage().PendingRegion(0)));
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  // Sent down there from a drawn depth, a trinket leaves no picture behind.
  BoxTrinket* sinking = Box("sinking", ZQRect(100, 100, 150, 150), 41, 3);
  Frame();
  // The old bounds must be invalidated because of the depth the trinket leaves. Judged by its new
  // depth alone, nothing would be repainted and its picture would stay on the canvas.
  sinking->SetZ(-32768);
  Frame();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
}

TEST_F(StageFrameTest, ClippingToTheMoveLimits) {
  BoxTrinket* box = Box("A", ZQRect(10, 10, 60, 60), 40);
  // Of the box at 10 to 60 only 10 to 40 shows in either direction.
  box->SetMoveLimits(ZQRect(0, 0, 40, 40));
  box->SetClipFlag(1);
  BoxTrinket* over = Box("B", ZQRect(30, 0, 100, 20), 41);
  Frame();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  // B leaves: A is redrawn in part, still within its limits.
  over->SetY(100);
  Frame();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  // Limits without area clip everything away, they never mean "no clip".
  box->SetMoveLimits(ZQRect(0, 0, 0, 0));
  // The box asks to be drawn again, yet nothing of it is left inside the limits. Draw is not
  // called, and the backdrop takes the place of the old picture.
  box->Invalidate();
  box->draws = 0;
  Frame();
  EXPECT_EQ(box->draws, 0);
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
}

TEST_F(StageFrameTest, FramesReachTheWindowWhileTheGameOrADialogLetsThem) {
  Frame();
  BoxTrinket* box = Box("A", ZQRect(10, 10, 50, 50), 40);
  // Either of the two switches is enough to let frames through. With both off, the frame is still
  // composed on the canvas but does not reach the window.
  Stage().SetBlitEnabled(false);
  EXPECT_FALSE(Frame().HasArea());
  // The box goes from 10 to 20, so this frame repaints 10 to 60 across. That covers what the
  // withheld frame drew, and the window catches up completely.
  box->SetX(20);
  Stage().SetDialogBlit(true);
  EXPECT_TRUE(Frame().HasArea());
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));
  // BlitAll copies the whole view, and nothing while both switches are off.
  Stage().SetDialogBlit(false);
  Stage().BlitAll();
  EXPECT_FALSE(host::TheScreen().TakeChanges().area.HasArea());
  Stage().SetBlitEnabled(true);
  // Colour 3 occurs neither in the backdrop, which uses 20 to 23, nor in the box, so a full copy
  // changes each pixel and the changed area must be the whole screen. Taking the changes
  // afterwards removes the fill itself from the count.
  host::TheScreen().Fill(host::Region::FromRect(host::Screen::Bounds()), 3);
  host::TheScreen().TakeChanges();
  Stage().BlitAll();
  EXPECT_EQ(host::TheScreen().TakeChanges().area, (host::IntRect{0, 0, 640, 480}));
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));
  // Copied again over itself, the view changes no pixel the presenter must look at.
  Stage().BlitAll();
  EXPECT_FALSE(host::TheScreen().HasChanges());
}

TEST_F(StageFrameTest, AScrolledStageShowsItsCanvasFromTheScrollOffset) {
  MakeStage(ZQRect(0, 0, 320, 240), 640, 480);
  BoxTrinket* box = Box("A", ZQRect(100, 100, 200, 200), 40);
  // The view now shows the canvas from 60,80 to 380,320, so the box at 100,100 appears at 40,20 in
  // the window.
  Stage().SetScroll(60, 80);
  Stage().Update();
  Stage().BlitAll();
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));
  // The box now reaches past the edge of the view: only 350 to 380 across and 260 to 320 down
  // show, at 290,180 in the window.
  box->MoveTo(350, 260);
  Stage().Update();
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
  EXPECT_TRUE(WindowMatchesCanvas(Stage()));
}

TEST_F(StageFrameTest, SetFlagsByClassName) {
  BoxTrinket* button = Box("button", ZQRect(0, 0, 5, 5));
  button->SetClassName("RPButton");
  BoxTrinket* box = Box("box", ZQRect(0, 0, 5, 5));
  BoxTrinket* unnamed = Box("unnamed", ZQRect(0, 0, 5, 5));
  // A trinket without a class name must be passed over by a search for a name, not matched.
  unnamed->SetClassName(nullptr);
  Stage().SetFlags(kTrinketStandStill, "RPButton");
  EXPECT_EQ(button->Flags(), kTrinketStandStill);
  EXPECT_EQ(box->Flags(), 0);
  EXPECT_EQ(unnamed->Flags(), 0);
  EXPECT_EQ(Stage().NewTrinketFlags(), kTrinketStandStill) << "the new-trinket flags change whatever the class";
  Stage().ClearFlags(kTrinketNoTick);
  // ClearFlags takes off just the bits it is given and leaves the others, both on trinkets and in
  // the flags for new ones.
  EXPECT_EQ(button->Flags(), kTrinketStandStill & ~kTrinketNoTick);
  EXPECT_EQ(Box("new", ZQRect(0, 0, 5, 5))->Flags(), kTrinketStandStill & ~kTrinketNoTick);
  Stage().SetFlags(0);
  EXPECT_EQ(box->Flags(), 0);
}

TEST_F(StageFrameTest, TicksRunBottomToTopAndSkipTrinketsThatAskNotTo) {
  std::vector<std::string> ticks;
  auto record = [&](BoxTrinket& self) { ticks.push_back(self.name); };
  BoxTrinket* top = Box("top", ZQRect(0, 0, 5, 5), 40, 2);
  BoxTrinket* bottom = Box("bottom", ZQRect(0, 0, 5, 5), 40, 1);
  BoxTrinket* still = Box("still", ZQRect(0, 0, 5, 5), 40, 3);
  for (BoxTrinket* box : {top, bottom, still}) box->on_tick = record;
  still->SetFlags(kTrinketNoTick);
  // A trinket that destroys itself and another while ticking.
  bottom->on_tick = [&](BoxTrinket& self) {
    record(self);
    DestroyObject(top);
    DestroyObject(&self);
  };
  Stage().Update();
  Stage().Update();
  // One entry for two frames: bottom and top are gone after the first, and the remaining box does
  // not tick.
  EXPECT_EQ(ticks, (std::vector<std::string>{"bottom"}));
  EXPECT_EQ(Stage().Trinkets().Count(), 1);
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
}

TEST_F(StageFrameTest, TheFrameTaskSaysWhenTheStageNextHasWork) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 5, 5), 40);
  auto due = [this] { return Stage().MillisecondsUntilUpdate(host::NowMilliseconds()); };
  EXPECT_EQ(due(), kIdleDueNextFrame) << "a new stage is to be drawn";
  Frame();
  EXPECT_EQ(due(), kIdleNotDue) << "drawn, and nothing ticks";
  box->MoveTo(10, 10);
  EXPECT_EQ(due(), kIdleDueNextFrame) << "a change is to be drawn";
  Frame();
  box->on_tick = [](BoxTrinket&) {};
  EXPECT_EQ(due(), kIdleDueNextFrame) << "a trinket ticks every frame";
  // The box now names a time, so the wait is no longer one frame but the distance to that time on
  // the stage clock.
  box->tick_at = Stage().Clock() + 250;
  EXPECT_EQ(due(), 250u) << "a trinket has work later";
  // The host clock gains 300 while the audio is paused and the stage clock gains nothing. Measured
  // on the host clock, the tick would be 50 overdue.
  PauseAudio();
  host::AdvanceFakeClock(300);
  ResumeAudio();
  EXPECT_EQ(due(), 250u) << "on the stage clock, which a paused device held back";
  box->SetFlags(kTrinketNoTick);
  EXPECT_EQ(due(), kIdleNotDue) << "a trinket that does not tick";
  ZQFunctionBinder hook([](ZQValue) {}, 0);
  Stage().SetAfterTickHook(&hook);
  EXPECT_EQ(due(), kIdleDueNextFrame) << "the after-tick hook runs every frame";
  // The stage keeps a pointer to the hook, and the hook is a local that ends before the fixture
  // tears the stage down, so it has to be taken off here.
  Stage().SetAfterTickHook(nullptr);
}

// One step of a single running story: each step starts from the clock the step before it left, so
// expected is a running total.
struct ClockStep {
  const char* what;
  std::function<void(ZQTrinketStage&)> step;
  uint32_t expected;  // the stage clock after a tick, less the clock's start
};

TEST_F(StageFrameTest, TheStageClock) {
  // The stage needs a trinket, because an empty one ignores audio time and the lateness step would
  // have no effect.
  Box("A", ZQRect(0, 0, 5, 5));
  const uint32_t start = host::NowMilliseconds();
  const ClockStep steps[] = {
      {"runs with the host clock", [](ZQTrinketStage&) { host::AdvanceFakeClock(100); }, 100},
      {"stands still while suspended",
       [](ZQTrinketStage& stage) {
         stage.Suspend();
         host::AdvanceFakeClock(5000);
         stage.Resume();
       },
       100},
      {"runs on after the suspension", [](ZQTrinketStage&) { host::AdvanceFakeClock(50); }, 150},
      {"a paused audio device holds it back",
       [](ZQTrinketStage&) {
         PauseAudio();
         host::AdvanceFakeClock(300);
         ResumeAudio();
       },
       150},
      {"under a dialog it runs on for the dialog's own trinkets",
       [](ZQTrinketStage&) {
         // The pause is still held when this step ends, so the tick sees 150 + 300 = 450. The next
         // step releases it and the clock goes back to 150; the two belong together in this order.
         HoldPause(kPauseForDialog);
         host::AdvanceFakeClock(300);
       },
       450},
      {"the dialog's end takes its time back, as if none had passed",
       [](ZQTrinketStage&) { ReleasePause(kPauseForDialog); }, 150},
      {"mixer lateness holds it back",
       [](ZQTrinketStage& stage) {
         // The clock gains 10 and gives up 40: 150 + 10 - 40 = 120.
         stage.OnAudioTimeShift(40);
         host::AdvanceFakeClock(10);
       },
       120},
      {"and runs on from there", [](ZQTrinketStage&) { host::AdvanceFakeClock(100); }, 220},
      {"half way round the host clock", [](ZQTrinketStage&) { host::AdvanceFakeClock(0x7FFFFFF0u); },
       220u + 0x7FFFFFF0u},
      {"past the wrap of the host clock", [](ZQTrinketStage&) { host::AdvanceFakeClock(0x7FFFFFF0u); },
       static_cast<uint32_t>(220u + 2u * 0x7FFFFFF0u)},
  };
  for (const ClockStep& s : steps) {
    s.step(Stage());
    Stage().Update();
    // The difference is unsigned, so it stays right across the wrap. In the last step, 220 plus
    // twice 0x7FFFFFF0 is 32 short of a full round, which leaves 188.
    EXPECT_EQ(Stage().Clock() - start, s.expected) << s.what;
  }
}

TEST_F(StageFrameTest, AudioTimeIsIgnoredWhileTheStageIsEmptyAndResumingRepaintsAll) {
  EXPECT_EQ(Stage().OnAudioTimeShift(500), 0);
  EXPECT_EQ(Stage().PausedTotal(), 0u);
  // A new stage is waiting to be drawn whole. Updating first clears that, so the full region found
  // at the end can only come from Resume.
  Stage().Update();
  Stage().Suspend();
  EXPECT_TRUE(Stage().IsSuspended());
  Stage().Resume();
  EXPECT_EQ(Stage().PendingRegion(0).Bounds(), ZQRect(0, 0, 640, 480));
}

TEST_F(StageFrameTest, APaletteChangeBlacksOutTheWindowOnce) {
  // The box fills the stage with index 40, so one colour check over the whole canvas tells whether
  // it was blacked out or still holds the picture.
  BoxTrinket* box = Box("A", ZQRect(0, 0, 640, 480), 40);
  Frame();
  ZQPalette palette;
  Stage().Canvas()->GetPalette(palette);
  palette[40] = ZQColor(0, 0, 0);
  palette[41] = ZQColor(0xFFFF, 0xFFFF, 0xFFFF);
  Stage().SetPalette(palette, true);
  EXPECT_TRUE(AllPixelsAre(CanvasPicture(*Stage().Canvas()), 0)) << "the old picture never shows in new colours";
  // The entry set as 0xFFFF comes back as 0xFE00, with only its top seven bits left.
  EXPECT_EQ(Stage().OffscreenCanvas()->GetPaletteEntry(41), ZQColor(0xFE00, 0xFE00, 0xFE00));
  box->Invalidate();
  Frame();
  // The same colours again change nothing that shows.
  Stage().SetPalette(palette, true);
  // A second blackout would leave 0 here, since no frame runs after this call to paint the box
  // again.
  EXPECT_TRUE(AllPixelsAre(CanvasPicture(*Stage().Canvas()), 40));
}

// An owner of other trinkets, which it destroys with itself.
class Owner : public BoxTrinket {
 public:
  using BoxTrinket::BoxTrinket;
  // Weak references, because the stage destroys its trinkets itself and may get to a child before
  // its owner.
  std::vector<ZQWeak<ZQTrinket>> children;

 protected:
  // The children go and the entry is logged before the base class does its own part, so the log
  // shows what an owner sees at the start of its destruction.
  void OnDestroy() override {
    for (const ZQWeak<ZQTrinket>& child : children) DestroyObject(child.Get());
    // A stage that goes reads as gone to its trinkets while they are torn down.
    stage_log.push_back(name + (Stage() ? " with stage" : " after stage"));
    BoxTrinket::OnDestroy();
  }
};

TEST_F(StageFrameTest, DestroyingTheStageDestroysOwnersAndTheirChildrenOnce) {
  for (bool during_dispatch : {false, true}) {
    SCOPED_TRACE(during_dispatch ? "during a dispatch" : "outside a dispatch");
    stage_log.clear();
    MakeStage(ZQRect(0, 0, 640, 480));
    const int alive_before = BoxTrinket::alive;
    // The depths cross on purpose: "over" at 5 lies above its owner at 0, and "under" at 1 lies
    // below its owner at 9. Torn down from the top, the stage meets one child before its owner and
    // the other after it.
    auto* below = new Owner(&Stage(), "below", ZQRect(0, 0, 10, 10), 40, 0);
    below->children.push_back(Box("over", ZQRect(0, 0, 10, 10), 40, 5));
    auto* above = new Owner(&Stage(), "above", ZQRect(0, 0, 10, 10), 40, 9);
    above->children.push_back(Box("under", ZQRect(0, 0, 10, 10), 40, 1));
    if (during_dispatch) {
      // While this scope lives, destroyed objects are only set aside, so the two owners and two
      // children still count as alive. They are deleted when the scope closes, before the next
      // check.
      ZQDispatchScope dispatch;
      stage_.reset();
      EXPECT_EQ(BoxTrinket::alive, alive_before + 4) << "deletion waits for the dispatch to end";
    } else {
      stage_.reset();
    }
    EXPECT_EQ(BoxTrinket::alive, alive_before);
    EXPECT_EQ(ZQTrinketStage::CurrentStage(), nullptr);
    // The top one first; each owner takes its children along.
    EXPECT_EQ(stage_log, (std::vector<std::string>{"above after stage", "below after stage"}));
  }
  // The loop ends without a stage, so a new one is made for the fixture's teardown to find.
  MakeStage(ZQRect(0, 0, 640, 480));
}

// The colour-effect pattern: a hook that puts the previous one back and runs it.
class HandOverHook : public ZQFunctor {
 public:
  explicit HandOverHook(ZQTrinketStage* stage) : stage_(stage) {}
  // Setting a hook returns the one it replaces, which is kept for the hand-over and is null if
  // there was none.
  void Install() { saved_ = stage_->SetAfterTickHook(this); }
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    stage_log.push_back("hand over");
    // The old hook is put back before it is run, so it runs as the installed one. It has to be
    // called by hand, because otherwise it would miss this frame.
    stage_->SetAfterTickHook(saved_);
    if (saved_) saved_->Invoke();
  }
  ZQFunctor* Clone() const override { return new HandOverHook(*this); }

 private:
  ZQTrinketStage* stage_;
  ZQFunctor* saved_ = nullptr;
};

// Stands for the hook that was already in place before an effect came along.
class LogHook : public ZQFunctor {
 public:
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override { stage_log.push_back("game hook"); }
  ZQFunctor* Clone() const override { return new LogHook(*this); }
};

TEST_F(StageFrameTest, TheAfterTickHookRunsAfterTheTicksAndMayHandBack) {
  LogHook game_hook;
  Stage().SetAfterTickHook(&game_hook);
  HandOverHook effect(&Stage());
  // Must come after the game hook is set, since Install remembers whatever hook it finds.
  effect.Install();
  BoxTrinket* box = Box("A", ZQRect(0, 0, 5, 5));
  box->on_tick = [](BoxTrinket&) { stage_log.push_back("tick"); };
  Stage().Update();
  Stage().Update();
  // The first frame runs the tick, the effect and, through it, the game hook. In the second the
  // effect is gone and the game hook runs directly, once per frame in both.
  EXPECT_EQ(stage_log, (std::vector<std::string>{"tick", "hand over", "game hook", "tick", "game hook"}));
  EXPECT_EQ(Stage().AfterTickHook(), &game_hook);
  Stage().SetAfterTickHook(nullptr);
}

}  // namespace
