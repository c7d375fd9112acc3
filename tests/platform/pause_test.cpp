// The game's one pause: causes that nest on their own, members that follow
// the causes they name, with the time they stood still, and members that
// join, leave or end each other while the pause is being told.
#include "engine/platform/pause.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"

namespace {

// The callbacks reach `log_` through `this`. Members are made as locals of a test body, so they
// end before the fixture does and cannot write to a log that is gone.
class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override { host::UseFakeClock(); }
  void TearDown() override {
    // A test may end with a cause still held, as the first one does with kPauseForScripts; without
    // this the next test would start paused.
    ReleaseEveryPause();
    host::UseRealClock();
  }

  // A member that logs "name pause" and "name resume MS".
  std::unique_ptr<ZQPauseMember> Member(const std::string& name, uint32_t causes) {
    return std::make_unique<ZQPauseMember>(
        causes, [this, name] { log_.push_back(name + " pause"); },
        [this, name](uint32_t paused) { log_.push_back(name + " resume " + std::to_string(paused)); });
  }
  // Empties the log as it hands it over, so a check sees just the lines told since the check
  // before it.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  std::vector<std::string> log_;
};

using Lines = std::vector<std::string>;

TEST_F(PauseTest, EachMemberStandsStillWhileAnyOfItsCausesIsHeld) {
  auto motion = Member("motion", kPauseMotion);
  auto device = Member("device", kPauseSoundDevice);
  struct Step {
    const char* what;
    std::function<void()> act;
    Lines expected;
  };
  // Each step runs 100 ms after the one before. The device pauses at 0 and resumes at 200, then
  // pauses at 300 for the dialog and resumes at 800, hence 200 and 500. Motion follows all three
  // causes, which overlap from 0 to 800, so it hears one pause and one resume of 800.
  const Step steps[] = {
      {"the program leaves the front", [] { HoldPause(kPauseForApplication); }, {"motion pause", "device pause"}},
      {"the scripts pause meanwhile", [] { HoldPause(kPauseForScripts); }, {}},
      {"the program comes back", [] { ReleasePause(kPauseForApplication); }, {"device resume 200"}},
      {"a dialog comes up", [] { HoldPause(kPauseForDialog); }, {"device pause"}},
      {"the scripts pause once more", [] { HoldPause(kPauseForScripts); }, {}},
      {"one resume of two", [] { ReleasePause(kPauseForScripts); }, {}},
      {"the last resume, under the dialog", [] { ReleasePause(kPauseForScripts); }, {}},
      {"a release without a hold", [] { ReleasePause(kPauseForScripts); }, {}},
      {"the dialog goes", [] { ReleasePause(kPauseForDialog); }, {"motion resume 800", "device resume 500"}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(TakeLog(), step.expected) << step.what;
    host::AdvanceFakeClock(100);
  }
  EXPECT_EQ(PauseDepth(kPauseForScripts), 0) << "an unmatched release leaves no debt";
  HoldPause(kPauseForScripts);
  EXPECT_EQ(TakeLog(), Lines{"motion pause"}) << "so the next hold pauses";
}

TEST_F(PauseTest, AMemberThatJoinsDuringAPauseStandsStillAtOnceAndOneThatLeavesIsToldNothing) {
  HoldPause(kPauseForScripts);
  host::AdvanceFakeClock(40);
  auto late = Member("late", kPauseMotion);
  auto deaf = Member("deaf", kPauseForDialog);
  EXPECT_TRUE(late->IsPaused());
  EXPECT_FALSE(deaf->IsPaused());
  auto gone = Member("gone", kPauseMotion);
  // Ending a paused member must not call its resume callback, so the log holds "gone pause" with
  // no partner.
  gone.reset();
  host::AdvanceFakeClock(60);
  ReleaseWholePause(kPauseForScripts);
  // The pause lasted 100 ms, but late joined at 40 and is told just the 60 it stood still itself.
  EXPECT_EQ(TakeLog(), (Lines{"late pause", "gone pause", "late resume 60"}));
  EXPECT_FALSE(late->IsPaused());
}

TEST_F(PauseTest, MembersMayEndOrMakeEachOtherWhileThePauseIsTold) {
  std::unique_ptr<ZQPauseMember> second;
  std::unique_ptr<ZQPauseMember> made;
  // The first member ends the second and makes a third, which joins paused.
  ZQPauseMember first(
      kPauseMotion,
      [&] {
        log_.push_back("first pause");
        // The second member is next in line when it ends here, so the telling must cope with a
        // list that changes under it; no "second pause" may follow.
        second.reset();
        made = Member("made", kPauseMotion);
      },
      [&](uint32_t) { log_.push_back("first resume"); });
  // Made after `first`, so that its turn has not yet come when `first` ends it.
  second = Member("second", kPauseMotion);
  // A member that ends itself from its own callback.
  auto self = std::make_unique<std::unique_ptr<ZQPauseMember>>();
  *self = std::make_unique<ZQPauseMember>(
      kPauseMotion,
      [&] {
        log_.push_back("self pause");
        // Comes last in the callback: the member that is calling ends here, and nothing captured
        // is used afterwards.
        self->reset();
      },
      [](uint32_t) {});
  HoldPause(kPauseForApplication);
  EXPECT_EQ(TakeLog(), (Lines{"first pause", "made pause", "self pause"}));
  ReleasePause(kPauseForApplication);
  // The clock never moved, so made reports 0. The members that ended have no resume lines.
  EXPECT_EQ(TakeLog(), (Lines{"first resume", "made resume 0"}));
}

}  // namespace

TEST(PausedSinceTest, ATimeGoesOnAfterAPauseFromWhereItStood) {
  struct Case {
    const char* what;
    uint32_t time, paused_at, now, expected;
  };
  // The result is `now` minus the later of the other two times, in wrapping 32-bit arithmetic:
  // 0x100 - 0xFFFFFFF0 = 0x110. In the last case a plain comparison would take 0x10 for earlier
  // than 0xFFFFFFF0 and give 0x110 instead of 0xF0.
  const Case cases[] = {
      {"taken before the pause: the whole pause", 1000, 1500, 4500, 3000},
      {"taken when the pause began", 1500, 1500, 4500, 3000},
      {"taken during the pause: the part after it", 2500, 1500, 4500, 2000},
      {"taken at its end: nothing", 4500, 1500, 4500, 0},
      {"across the clock's wrap", 0xFFFFFF00u, 0xFFFFFFF0u, 0x100u, 0x110u},
      {"during a pause across the wrap", 0x10u, 0xFFFFFFF0u, 0x100u, 0xF0u},
  };
  for (const Case& c : cases) EXPECT_EQ(PausedSince(c.time, c.paused_at, c.now), c.expected) << c.what;
}
