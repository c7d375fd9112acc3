#pragma once
// RTimer, the script class "RTimer": a periodic timer for scripts. Once
// started, it fires "execute" whenever more than its period has gone by
// since the last firing; after colorCycling it turns a block of stage palette
// entries round in place of that event. It ticks in an idle task of its
// own, on the host clock. StopTimers holds every timer while the game is
// paused; StartTimers moves each last firing time on by the time it was
// held, so that a timer goes on with the part of its period it had left.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/script/object.h"

class ZQIdleTask;

void StopTimers();
void StartTimers();
bool AreTimersRunning();

class RTimer : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RTimer";

  // Stopped, its task on the application's idle list, counting from now.
  explicit RTimer(int32_t period);

  ZQScriptObject* Clone() override { return nullptr; }
  // "frameCount" (the period), "colorCycling", "start", "pause" and the event "execute".
  void RegisterMembers() override;

  void SetPeriod(int32_t milliseconds) { period_ = milliseconds; }
  // From now on each turn rotates the `blocks` × `step` palette entries from
  // `first` by `step` entries upwards, the last ones wrapping to the start.
  // False, and nothing changes, for a range that is not within the 256 entries.
  bool SetColorCycling(int32_t first, int32_t blocks, int32_t step);
  void Start();
  void Pause() { running_ = false; }
  bool IsRunning() const { return running_; }
  // The idle task's body.
  void Tick();
  // When the timer next fires, in milliseconds from the clock's `now`.
  uint32_t MillisecondsUntilFire(uint32_t now) const;
  // The timers' hold that began at `stopped_at` ends `now`.
  void OnTimersStarted(uint32_t stopped_at, uint32_t now);

 protected:
  ~RTimer() override;
  // Ends the idle task (also from inside its own run).
  void OnDestroy() override;

 private:
  struct Cycle {
    int32_t first;
    int32_t blocks;
    int32_t step;
  };

  void RotatePalette() const;

  ZQOwned<ZQIdleTask> task_;
  int32_t period_;
  uint32_t last_fire_;
  bool running_ = false;
  std::optional<Cycle> cycle_;
};

// The script class "RTimer": `name=RTimer period`.
void RegisterTimerClass();
void UnregisterTimerClass();
