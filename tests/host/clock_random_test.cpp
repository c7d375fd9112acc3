#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/random.h"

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
  host::UseRealClock();
  EXPECT_FALSE(host::IsFakeClock());
}

TEST(RandomTest, FollowsTheFifteenBitSequenceFromItsSeed) {
  host::SeedRandom(1);
  // The classic sequence for seed 1.
  EXPECT_EQ(host::Random(), 41);
  EXPECT_EQ(host::Random(), 18467);
  EXPECT_EQ(host::Random(), 6334);
  host::SeedRandom(1);
  EXPECT_EQ(host::Random(), 41);
  host::SeedRandom(0xDEADBEEF);
  for (int i = 0; i < 1000; ++i) {
    int value = host::Random();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, host::kRandomMax);
  }
}
