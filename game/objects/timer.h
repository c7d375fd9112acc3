#pragma once
// RTimer: the scripts' periodic timer, and the script class "RTimer". While
// started it fires "execute" each time its period has been exceeded, or,
// once colour cycling is asked for, rotates a range of the stage palette
// instead. It ticks in an idle task of its own, on the host clock, and holds
// still while the game is paused (StopTimers, StartTimers): its last firing
// time stays, so the first tick after StartTimers fires at once when a period
// has passed meanwhile.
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
  ~RTimer() override;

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

 protected:
  // Leaves the idle list at once; the task itself goes with the memory.
  void OnDestroy() override;

 private:
  struct Cycle {
    int32_t first;
    int32_t blocks;
    int32_t step;
  };

  void RotatePalette() const;
  void LeaveIdleList();

  std::unique_ptr<ZQIdleTask> task_;
  int32_t period_;
  uint32_t last_fire_;
  bool running_ = false;
  std::optional<Cycle> cycle_;
};

// The script class "RTimer": `name=RTimer period`.
void RegisterTimerClass();
void UnregisterTimerClass();
