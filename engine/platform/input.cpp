#include "engine/platform/input.h"

#include "host/clock.h"
#include "host/message_box.h"

namespace {

constexpr uint32_t kFirstClientMouseMessage = 0x200;
constexpr uint32_t kLastClientMouseMessage = 0x209;

host::Message current_event;
ZQEventPointHook event_point_hook = nullptr;

}  // namespace

void SetCurrentEvent(const host::Message& event) { current_event = event; }

const host::Message& GetCurrentEvent() { return current_event; }

uintptr_t GetEventKey() { return current_event.wparam; }

ZQEventPointHook SetEventPointHook(ZQEventPointHook hook) {
  ZQEventPointHook previous = event_point_hook;
  event_point_hook = hook;
  return previous;
}

ZQEventPointHook GetEventPointHook() { return event_point_hook; }

ZQPoint GetEventMousePosition() {
  ZQPoint point;
  if (current_event.message >= kFirstClientMouseMessage && current_event.message <= kLastClientMouseMessage) {
    point.Set(host::LowWordSigned(current_event.lparam), host::HighWordSigned(current_event.lparam));
  }
  if (event_point_hook) event_point_hook(point);
  return point;
}

uint32_t GetTicks() { return static_cast<uint32_t>(host::NowMilliseconds() * 0.06); }

int ShowAlert(std::string_view text, uint32_t flags, const char* caption) {
  return host::ShowMessageBox(text, caption ? caption : "Alert", flags);
}
