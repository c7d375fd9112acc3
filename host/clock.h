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

}  // namespace host
