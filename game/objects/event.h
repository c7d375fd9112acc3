#pragma once
// REvent: the player's raw input for scripts, and the script class "REvent".
// While one lives it takes the application's quit request, the stage's keys
// and clicks on the scene background, and fires "keyPressed", "spaceBar",
// "leftArrow", "rightArrow", "chooseESC", "mouseDown" and "quit"; an
// inactivity time-out fires "timeOutEvent". Live REvents form a stack whose
// top one gets the input; each new one takes the hooks again (a scene loaded
// meanwhile took the backdrop's away); when the last one goes the hooks found
// before the first are put back.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/geometry.h"
#include "engine/script/object.h"

class ZQIdleTask;

class REvent : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "REvent";
  // Not running: keys and clicks wait for `start`; the quit request is taken at once.
  REvent();

  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override;

  void Start();
  void Pause() { running_ = false; }
  void ResetTimeOut();
  // 0 stops the time-out; another value (re)starts it with that period.
  void SetTimeOut(int32_t milliseconds);
  // "Ctrl-" while Ctrl is held, then the last key's name.
  std::string KeyName() const;
  const ZQPoint& MousePoint() const { return mouse_point_; }

  // The stack's top REvent, or null.
  static REvent* Top();
  // What the hooks call on the top REvent.
  void OnQuitRequested();
  void OnKey(uintptr_t key);
  void OnBackdropMouseDown(const ZQPoint& point);
  void TimeOutTick();
  // When the time-out falls due, in milliseconds from the clock's `now`.
  uint32_t MillisecondsUntilTimeOut(uint32_t now) const;

 protected:
  ~REvent() override;
  // Leaves the stack at once; the hooks go back when the last one leaves.
  void OnDestroy() override;

 private:
  // Fires the event; false when its handler destroyed this object.
  bool Fire(const char* event);

  ZQOwned<ZQIdleTask> time_out_task_;
  int32_t time_out_ = 0;
  uint32_t last_activity_;
  uintptr_t last_key_ = 0;
  ZQPoint mouse_point_;
  bool running_ = false;
};

void RegisterEventClass();
void UnregisterEventClass();
