#pragma once
// The millisecond clock that the whole program reads time from. It counts from
// a start offset of at least 1,000,000 because several parts of the game treat
// a time of 0 as "not set". Tests replace it with a fake clock they advance.
#include <cstdint>

namespace host {

// Milliseconds of the system clock (wraps after 49 days like any 32-bit clock).
uint32_t NowMilliseconds();

// The clock's time is cut into frames of 1/60 s, the shortest step any
// animation or cursor takes: a program that stands still wakes once a frame.
constexpr uint32_t kFramesPerSecond = 60;
// The frame a time falls in.
uint64_t FrameAt(uint32_t milliseconds);
// Milliseconds from a time to the start of the next frame (1 to 17).
int MillisecondsToNextFrame(uint32_t milliseconds);

// Replaces the real clock by a fake one that stands at `start` until advanced.
void UseFakeClock(uint32_t start = 1000000);
void AdvanceFakeClock(uint32_t milliseconds);
void SetFakeClock(uint32_t now);
bool IsFakeClock();
// Back to the monotonic system clock.
void UseRealClock();

// A blocking wait of the program: it sleeps on the real clock; on the fake
// clock it moves the clock on instead, so that a wait for what the clock
// brings (a sound played to its end) ends there too.
void WaitMilliseconds(uint32_t milliseconds);

// ---- The wall clock: the date and time that files record ----

// 2000-01-01 00:00:00 UTC, where the wall clock stands when the fake clock starts.
inline constexpr int64_t kFakeWallClockStart = 946684800;

// Seconds since 1970-01-01 00:00:00 UTC. While the fake clock runs, the wall
// clock follows it: it stands at kFakeWallClockStart (or the start a test
// set) at the fake clock's start and moves on with it, so that headless runs
// write the same time stamps on every run.
int64_t WallClockSeconds();
// Where the wall clock stands at the fake clock's start; UseFakeClock puts
// it back to kFakeWallClockStart.
void SetFakeWallClockStart(int64_t seconds);

// A moment of the wall clock in local time (the environment's TZ).
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // of the month, 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 Sunday to 6 Saturday
};
LocalTime ToLocalTime(int64_t seconds);

}  // namespace host
