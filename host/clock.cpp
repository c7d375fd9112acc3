/*
 * Answers time queries from one of two sources, picked by the flag fake_active: the system's
 * clocks, or a counter that moves only when told to. While the fake clock runs, the wall clock is
 * derived from how far that counter has moved since its start. The state is atomic, so threads may
 * read the time while another moves the fake clock.
 */
#include "host/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace host {
namespace {

constexpr uint32_t kStartOffset = 1000000;

std::atomic<bool> fake_active{false};
std::atomic<uint32_t> fake_now{kStartOffset};
std::atomic<uint32_t> fake_start{kStartOffset};
std::atomic<int64_t> fake_wall_start{kFakeWallClockStart};

uint32_t RealNow() {
  // Set at the first call, so real time counts from kStartOffset at that moment.
  static const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - start;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms) + kStartOffset);
}

}  // namespace

uint32_t NowMilliseconds() { return fake_active ? fake_now.load() : RealNow(); }

uint64_t FrameAt(uint32_t milliseconds) { return uint64_t{milliseconds} * kFramesPerSecond / 1000; }

int MillisecondsToNextFrame(uint32_t milliseconds) {
  // The first whole millisecond at or after the next frame's start.
  const uint64_t next = ((FrameAt(milliseconds) + 1) * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
  // At 1000000 the frame is 60000, so next is 60001059 / 60 = 1000017 and the result is 17.
  return static_cast<int>(next - milliseconds);
}

void UseFakeClock(uint32_t start) {
  fake_now = start;
  fake_start = start;
  fake_wall_start = kFakeWallClockStart;
  // Raised last, so that a thread that sees the fake clock switched on also sees its start values.
  fake_active = true;
}

void AdvanceFakeClock(uint32_t milliseconds) { fake_now += milliseconds; }

void SetFakeClock(uint32_t now) { fake_now = now; }

bool IsFakeClock() { return fake_active; }

void WaitMilliseconds(uint32_t milliseconds) {
  if (fake_active) {
    AdvanceFakeClock(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void UseRealClock() { fake_active = false; }

int64_t WallClockSeconds() {
  if (!fake_active) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  }
  // Signed, so that a fake clock set back before its start reads earlier.
  const auto elapsed = static_cast<int32_t>(fake_now.load() - fake_start.load());
  // Rounds down, also below zero: -1 ms gives -1000 / 1000 = -1, where plain division would give
  // 0.
  const int64_t whole_seconds = elapsed >= 0 ? elapsed / 1000 : (int64_t{elapsed} - 999) / 1000;
  return fake_wall_start + whole_seconds;
}

void SetFakeWallClockStart(int64_t seconds) { fake_wall_start = seconds; }

LocalTime ToLocalTime(int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm parts{};
  ::tzset();  // TZ as it is now, not as it was at the first call
  if (!::localtime_r(&moment, &parts)) return {};
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

}  // namespace host
