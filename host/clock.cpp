#include "host/clock.h"

#include <atomic>
#include <chrono>

namespace host {
namespace {

constexpr uint32_t kStartOffset = 1000000;

std::atomic<bool> fake_active{false};
std::atomic<uint32_t> fake_now{kStartOffset};

uint32_t RealNow() {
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
  return static_cast<int>(next - milliseconds);
}

void UseFakeClock(uint32_t start) {
  fake_now = start;
  fake_active = true;
}

void AdvanceFakeClock(uint32_t milliseconds) { fake_now += milliseconds; }

void SetFakeClock(uint32_t now) { fake_now = now; }

bool IsFakeClock() { return fake_active; }

void UseRealClock() { fake_active = false; }

}  // namespace host
