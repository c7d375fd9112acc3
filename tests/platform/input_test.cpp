#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "host/clock.h"
#include "tests/support/alert_recorder.h"

namespace {

constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kKeyDownMessage = 0x100;

host::Message MessageOf(uint32_t number, intptr_t lparam) {
  host::Message message;
  message.message = number;
  message.lparam = lparam;
  return message;
}

void ShiftRight(ZQPoint& point) { point.Set(point.X() + 100, point.Y()); }

}  // namespace

TEST(InputTest, EventMousePositionDecodesSignedWords) {
  SetCurrentEvent(MessageOf(kMouseMove, 0xFFFF0005));
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(5, -1));
  SetCurrentEvent(MessageOf(kKeyDownMessage, 0xFFFF0005));
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(0, 0));

  ZQEventPointHook previous = SetEventPointHook(ShiftRight);
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(100, 0));
  EXPECT_EQ(SetEventPointHook(previous), ShiftRight);
}

TEST(InputTest, TicksAreSixtiethsOfASecond) {
  struct Case {
    uint32_t milliseconds;
    uint32_t ticks;
  };
  for (const Case& c : {Case{1000, 60}, Case{1017, 61}, Case{16, 0}, Case{1000000, 60000}}) {
    host::UseFakeClock(c.milliseconds);
    EXPECT_EQ(GetTicks(), c.ticks) << c.milliseconds;
  }
  host::UseRealClock();
}

TEST(InputTest, AlertsGoThroughTheHostWithTheDefaultCaption) {
  AlertRecorder recorder(host::kIdCancel);
  EXPECT_EQ(ShowAlert("Script too long"), host::kIdCancel);
  EXPECT_EQ(ShowAlert("100% %s %n", host::kMbOkCancel, "Aviso"), host::kIdCancel);
  ASSERT_EQ(recorder.Alerts().size(), 2u);
  EXPECT_EQ(recorder.Alerts()[0].caption, "Alert");
  EXPECT_EQ(recorder.Alerts()[1].text, "100% %s %n");
  EXPECT_EQ(recorder.Alerts()[1].flags, host::kMbOkCancel);
}
