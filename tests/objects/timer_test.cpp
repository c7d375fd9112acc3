// RTimer on the fake clock, ticked by the application's loop: firing strictly
// after its period, StopTimers and StartTimers (the time held not counted), palette colour cycling, and
// a script that drops the timer from its own "execute".
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/stage.h"
#include "game/objects/timer.h"
#include "tests/objects/objects_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class TimerTest : public ObjectsTest {
 protected:
  RTimer* MakeTimer(int32_t period) {
    auto* timer = new RTimer(period);
    BindScriptClass(timer, RTimer::kClassName);
    Hold("timer", timer);
    Log(timer, "timer", {"execute"});
    return timer;
  }
  // The red channel (high byte) of stage palette entries first to last.
  std::vector<int> Reds(int first, int last) {
    ZQPalette palette;
    Stage().OffscreenCanvas()->GetPalette(palette);
    std::vector<int> reds;
    for (int i = first; i <= last; ++i) reds.push_back(palette[static_cast<size_t>(i)].Red() >> 8);
    return reds;
  }
};

TEST_F(TimerTest, ItFiresAtTheFirstPassPastItsPeriod) {
  RTimer* timer = MakeTimer(1000);
  Passes(200);
  EXPECT_TRUE(events_.empty()) << "made stopped";
  timer->CallScriptMethod("start");
  Passes(101);  // up to 1000 ms after the start
  EXPECT_TRUE(events_.empty());
  Passes(1);
  EXPECT_EQ(TakeEvents(), Lines{"timer execute"});
  Passes(100);
  EXPECT_TRUE(events_.empty());
  Passes(1);
  EXPECT_EQ(TakeEvents(), Lines{"timer execute"});

  // Held by StopTimers for longer than its period, it goes on after
  // StartTimers with the part of its period it had left when it was stopped.
  Passes(1);
  StopTimers();
  Passes(300);
  EXPECT_TRUE(events_.empty());
  StartTimers();
  Passes(99);
  EXPECT_TRUE(events_.empty()) << "the time it was held does not count";
  Passes(1);
  EXPECT_EQ(TakeEvents(), Lines{"timer execute"});

  // A period of 0 fires on every pass whose clock moved on.
  Set(*timer, "frameCount", {"0"});
  Passes(3);
  EXPECT_EQ(TakeEvents().size(), 3u);
  timer->CallScriptMethod("pause");
  Passes(3);
  EXPECT_TRUE(events_.empty());
}

// Through every pause of the game a timer stands still and then goes on
// with the part of its period it had left: counted in passes outside the
// pause, it fires when a timer never paused does.
TEST_F(TimerTest, ATimerGoesOnAfterEveryPauseWithThePeriodItHadLeft) {
  // The passes, not counting the pause's, after which a timer of 500 ms fired.
  const auto fired = [&](const GamePause* pause) {
    RTimer* timer = MakeTimer(500);
    timer->Start();
    std::vector<int> passes;
    for (int pass = 1; pass <= 120; ++pass) {
      if (pause && pass == 37) {
        pause->hold();
        Passes(300);
        EXPECT_TRUE(TakeEvents().empty()) << "it stands still";
        pause->release();
      }
      Passes(1);
      if (!TakeEvents().empty()) passes.push_back(pass);
    }
    DestroyObject(timer);
    return passes;
  };
  const std::vector<int> unpaused = fired(nullptr);
  EXPECT_EQ(unpaused.size(), 2u);
  for (const GamePause& pause : GamePauses()) EXPECT_EQ(fired(&pause), unpaused) << pause.name;
}

TEST_F(TimerTest, ColorCyclingRotatesARangeOfThePaletteInsteadOfFiring) {
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = ZQColor(static_cast<uint16_t>(i << 8), 0x4000, 0x2000);
  struct Case {
    int32_t first, blocks, step;
    std::vector<int> turned;  // entries 10 to 15 after one turn
  };
  const Case cases[] = {
      {10, 4, 1, {13, 10, 11, 12, 14, 15}},
      {10, 2, 3, {13, 14, 15, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Stage().SetPalette(palette, false);
    RTimer* timer = MakeTimer(100);
    timer->CallScriptMethod("colorCycling", {std::to_string(c.first).c_str(), std::to_string(c.blocks).c_str(),
                                             std::to_string(c.step).c_str()});
    timer->Start();
    Passes(12);
    EXPECT_EQ(Reds(10, 15), c.turned);
    EXPECT_TRUE(TakeEvents().empty()) << "the cycle takes the place of the event";
    DestroyObject(timer);
  }
}

TEST_F(TimerTest, ColorCyclingOutsideThePaletteIsRefused) {
  RTimer* timer = MakeTimer(100);
  for (const auto& [first, blocks, step] : {std::tuple{250, 2, 4}, std::tuple{-1, 1, 1}, std::tuple{10, 0, 1},
                                            std::tuple{10, 1, 0}, std::tuple{0, 65536, 65536}}) {
    EXPECT_FALSE(timer->SetColorCycling(first, blocks, step)) << first << " " << blocks << " " << step;
  }
  timer->Start();
  Passes(12);
  EXPECT_EQ(TakeEvents(), Lines{"timer execute"}) << "nothing was set";
  EXPECT_TRUE(timer->SetColorCycling(250, 2, 3)) << "up to the last entry";
  Passes(12);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TimerTest, AScriptMayDropTheTimerFromItsOwnExecute) {
  Start(
      "t=RTimer 100\nset t execute ontick\nplay t start\nwait\n"
      "procedure ontick\n[\nsay tick\ndrop t\n]\n");
  Passes(40);
  EXPECT_EQ(said_, Lines{"tick"});
  EXPECT_EQ(Named("t"), nullptr);
}

}  // namespace
