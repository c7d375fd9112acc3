/*
 * Holds a copy of the message being handled and an optional point hook in one shared state, and
 * answers questions about the event from it. SetCurrentEvent has to run before a handler reads the
 * key or mouse position, or the previous message is still seen. The remaining functions turn host
 * clock, screen, mouse and message-queue calls into the engine's own types and units.
 */
#include "engine/platform/input.h"

#include "engine/platform/window_child.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_box.h"
#include "host/message_queue.h"
#include "host/screen.h"
#include "host/window_constants.h"

namespace {

// The event being handled and the hook that moves its mouse position.
struct EventState {
  host::Message current_event;
  ZQEventPointHook event_point_hook = nullptr;
};

// Built on first use, so it also works when called during static initialisation.
EventState& State() {
  static EventState state;
  return state;
}

}  // namespace

void SetCurrentEvent(const host::Message& event) { State().current_event = event; }

// The reference is to the shared copy, so its contents change with the next SetCurrentEvent or
// ResetEventState.
const host::Message& GetCurrentEvent() { return State().current_event; }

uintptr_t GetEventKey() { return State().current_event.wparam; }

// Returns the hook it replaces so that a caller can put it back; null removes the hook.
ZQEventPointHook SetEventPointHook(ZQEventPointHook hook) {
  ZQEventPointHook previous = State().event_point_hook;
  State().event_point_hook = hook;
  return previous;
}

ZQEventPointHook GetEventPointHook() { return State().event_point_hook; }

ZQPoint GetEventMousePosition() {
  const EventState& state = State();
  ZQPoint point;
  if (host::IsClientMouseMessage(state.current_event.message)) {
    point.Set(host::LowWordSigned(state.current_event.lparam), host::HighWordSigned(state.current_event.lparam));
  }
  // Runs for other messages too, so the hook may move their (0, 0) elsewhere.
  if (state.event_point_hook) state.event_point_hook(point);
  return point;
}

void ResetEventState() { State() = EventState{}; }

// The fraction is dropped: 1016 ms gives 60 ticks and 1017 ms gives 61.
uint32_t GetTicks() { return static_cast<uint32_t>(host::NowMilliseconds() * 0.06); }

int ShowAlert(std::string_view text, uint32_t flags, const char* caption) {
  // Only a null caption is replaced; an empty one is passed on.
  return host::ShowMessageBox(text, caption ? caption : "Alert", flags);
}

ZQRect GetScreenRect(int display) {
  if (display > 0) return ZQRect::kEmpty;
  return ZQRect(0, 0, host::Screen::kWidth, host::Screen::kHeight);
}

int GetScreenDepth(int) { return host::Screen::kDepth; }

void GetMousePosition(ZQPoint* point, uint32_t* buttons) {
  if (point) {
    host::IntPoint cursor = host::CursorPosition();
    point->Set(cursor.x, cursor.y);
  }
  // Overwrites the mask: right and left held together give 0x1 | 0x4 = 0x5.
  if (buttons) {
    *buttons = (host::IsMouseButtonDown(host::MouseButton::kRight) ? kMouseRightDown : 0) |
               (host::IsMouseButtonDown(host::MouseButton::kMiddle) ? kMouseMiddleDown : 0) |
               (host::IsMouseButtonDown(host::MouseButton::kLeft) ? kMouseLeftDown : 0);
  }
}

bool IsControlKeyDown() { return host::IsKeyDownForQueue(host::kVkControl); }

// Removes messages by ranges, so kinds outside the three stay queued. The current event is left as
// it is.
void FlushInputMessages() {
  host::RemoveMessages(host::kWmMouseMove, host::kWmMButtonDoubleClick);
  host::RemoveMessages(host::kWmNcMouseMove, host::kWmNcMButtonDoubleClick);
  host::RemoveMessages(host::kWmKeyDown, host::kWmLastKeyMessage);
  ReleaseMouseCapture();
}
