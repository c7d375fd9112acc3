/*
 * Checks the host's time source and its random numbers. Both are reached through free functions
 * that keep their state between calls, so a test chooses its clock or seed first, and those that
 * install the fake clock put the real one back at the end. The wall clock is derived from the
 * millisecond clock, which lets a test move the date by advancing or setting milliseconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/clock.h"
#include "host/random.h"
#include "tests/support/scoped_environment.h"

TEST(ClockTest, RealClockStartsAtTheOffsetAndNeverGoesBack) {
  host::UseRealClock();
  uint32_t first = host::NowMilliseconds();
  uint32_t second = host::NowMilliseconds();
  EXPECT_GE(first, 1000000u);
  EXPECT_GE(second, first);
}

TEST(ClockTest, FakeClockMovesOnlyWhenAdvanced) {
  host::UseFakeClock(2000000);
  EXPECT_EQ(host::NowMilliseconds(), 2000000u);
  host::AdvanceFakeClock(17);
  EXPECT_EQ(host::NowMilliseconds(), 2000017u);
  // A blocking wait moves the fake clock on by its length instead of sleeping.
  host::WaitMilliseconds(5);
  EXPECT_EQ(host::NowMilliseconds(), 2000022u);
  host::UseRealClock();
  EXPECT_FALSE(host::IsFakeClock());
}

TEST(ClockTest, TheWallClockFollowsTheFakeClockFrom2000) {
  host::UseFakeClock(5000000);
  EXPECT_EQ(host::WallClockSeconds(), host::kFakeWallClockStart);
  host::AdvanceFakeClock(999);
  // Only whole seconds count: 999 ms adds nothing yet, and the next 61001 ms brings the total to
  // 62000 ms, which is 62 seconds.
  EXPECT_EQ(host::WallClockSeconds(), host::kFakeWallClockStart);
  host::AdvanceFakeClock(61001);
  EXPECT_EQ(host::WallClockSeconds(), host::kFakeWallClockStart + 62);
  host::SetFakeClock(4999000);
  EXPECT_EQ(host::WallClockSeconds(), host::kFakeWallClockStart - 1) << "before the start reads earlier";
  // The clock still stands 1000 ms before its starting point, so the new start of 86400 reads as
  // 86399.
  host::SetFakeWallClockStart(86400);
  EXPECT_EQ(host::WallClockSeconds(), 86399);
  host::UseFakeClock();
  EXPECT_EQ(host::WallClockSeconds(), host::kFakeWallClockStart) << "each fake clock starts in 2000 again";

  ScopedEnvironment utc("TZ", "UTC");
  const host::LocalTime start = host::ToLocalTime(host::kFakeWallClockStart);
  // The last value is the weekday counted from Sunday as 0: 1 January 2000 was a Saturday, 6.
  EXPECT_EQ(
      (std::vector<int>{start.year, start.month, start.day, start.hour, start.minute, start.second, start.weekday}),
      (std::vector<int>{2000, 1, 1, 0, 0, 0, 6}));
  // POSIX zone strings count hours west of Greenwich as positive, so this is UTC-3 and midnight
  // falls back to 21:00 of the day before.
  ScopedEnvironment brasilia("TZ", "<-03>3");
  const host::LocalTime west = host::ToLocalTime(host::kFakeWallClockStart);
  EXPECT_EQ((std::vector<int>{west.year, west.month, west.day, west.hour}), (std::vector<int>{1999, 12, 31, 21}));
  host::UseRealClock();
  EXPECT_GT(host::WallClockSeconds(), int64_t{1600000000});
}

TEST(RandomTest, FollowsTheFifteenBitSequenceFromItsSeed) {
  host::SeedRandom(1);
  // The classic sequence for seed 1.
  EXPECT_EQ(host::Random(), 41);
  EXPECT_EQ(host::Random(), 18467);
  EXPECT_EQ(host::Random(), 6334);
  // Seeding again restarts the sequence, whatever was drawn before.
  host::SeedRandom(1);
  EXPECT_EQ(host::Random(), 41);
  host::SeedRandom(0xDEADBEEF);
  for (int i = 0; i < 1000; ++i) {
    int value = host::Random();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, host::kRandomMax);
  }
}
