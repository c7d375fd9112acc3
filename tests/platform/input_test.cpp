/*
 * Checks what the engine reports about input: the position in the current event, ticks, alerts,
 * the screen, the mouse and the Ctrl key. The first tests set the event, the clock or the alert
 * answer directly. The later ones run on the headless fixture, where they post messages or deliver
 * device input and then query the engine or drain the queue. The point hook and the fake clock
 * outlast a test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/input.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/alert_recorder.h"
#include "tests/support/headless_fixture.h"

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
  // The low word is x and the high word is y, both signed 16-bit: 0x0005 gives 5 and 0xFFFF gives
  // -1, not 65535.
  SetCurrentEvent(MessageOf(kMouseMove, 0xFFFF0005));
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(5, -1));
  // The same bits in a key message are not a position, so the result is (0, 0).
  SetCurrentEvent(MessageOf(kKeyDownMessage, 0xFFFF0005));
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(0, 0));

  ZQEventPointHook previous = SetEventPointHook(ShiftRight);
  // The hook edits the point after decoding, even for a key message: (0, 0) becomes (100, 0).
  EXPECT_EQ(GetEventMousePosition(), ZQPoint(100, 0));
  // Setting a hook returns the one it replaces, so this line both checks ShiftRight and restores
  // the earlier hook.
  EXPECT_EQ(SetEventPointHook(previous), ShiftRight);
}

TEST(InputTest, TicksAreSixtiethsOfASecond) {
  struct Case {
    uint32_t milliseconds;
    uint32_t ticks;
  };
  // Ticks are milliseconds * 60 / 1000, rounded down: 1017 gives 61.02 and so 61, while 16 gives
  // 0.96 and so 0.
  for (const Case& c : {Case{1000, 60}, Case{1017, 61}, Case{16, 0}, Case{1000000, 60000}}) {
    host::UseFakeClock(c.milliseconds);
    EXPECT_EQ(GetTicks(), c.ticks) << c.milliseconds;
  }
  host::UseRealClock();
}

TEST(InputTest, AlertsGoThroughTheHostWithTheDefaultCaption) {
  AlertRecorder recorder(host::kIdCancel);
  EXPECT_EQ(ShowAlert("Script too long"), host::kIdCancel);
  // The percent signs must arrive unchanged: the text is shown as it is and not used as a format
  // string.
  EXPECT_EQ(ShowAlert("100% %s %n", host::kMbOkCancel, "Aviso"), host::kIdCancel);
  ASSERT_EQ(recorder.Alerts().size(), 2u);
  EXPECT_EQ(recorder.Alerts()[0].caption, "Alert");
  EXPECT_EQ(recorder.Alerts()[1].text, "100% %s %n");
  EXPECT_EQ(recorder.Alerts()[1].flags, host::kMbOkCancel);
}

namespace {

using InputStateTest = HeadlessTest;

TEST_F(InputStateTest, TheScreenIsTheVirtualOne) {
  EXPECT_EQ(GetScreenRect(0), ZQRect(0, 0, 640, 480));
  EXPECT_EQ(GetScreenRect(-1), ZQRect(0, 0, 640, 480));
  EXPECT_EQ(GetScreenRect(1), ZQRect::kEmpty);
  EXPECT_EQ(GetScreenDepth(0), 8);
}

intptr_t Default(host::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) { return host::DefWindowProc(w, m, wp, lp); }

TEST_F(InputStateTest, FlushingDropsMouseAndKeyboardInputOnly) {
  ASSERT_TRUE(host::RegisterWindowClass({"Top", Default, 0, nullptr, nullptr}));
  host::Window* top = host::CreateWindow("Top", "", host::kWsPopup, {0, 0, 640, 480}, nullptr);
  // kWmUser and kWmClose bracket the input messages, so the check below also shows that the
  // survivors keep their order. The non-client click and the middle double-click count as mouse
  // input.
  for (uint32_t n : std::vector<uint32_t>{host::kWmUser, host::kWmMouseMove, host::kWmNcLButtonDown, host::kWmKeyDown,
                                          host::kWmChar, host::kWmMButtonDoubleClick, host::kWmClose}) {
    host::PostMessage(top, n);
  }
  host::SetCapture(top);
  FlushInputMessages();
  EXPECT_EQ(host::GetCapture(), top);  // not the engine's capture: left alone
  std::vector<uint32_t> left;
  host::Message message;
  while (host::TakeMessage(message)) {
    left.push_back(message.message);
    // As on Windows, a paint message can come back until the window is painted; stopping at one
    // keeps this loop finite.
    if (message.message == host::kWmPaint) break;
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{host::kWmUser, host::kWmClose}));
}

TEST_F(InputStateTest, TheMouseStateIsTheDevicesAndCtrlFollowsTheQueue) {
  host::DeliverMouseMove({700, -3});
  host::DeliverMouseButton(host::MouseButton::kRight, true);
  ZQPoint point;
  uint32_t buttons = 0;
  GetMousePosition(&point, &buttons);
  EXPECT_EQ(point, ZQPoint(639, 0));  // the cursor stays on the screen
  EXPECT_EQ(buttons, kMouseRightDown);
  // Releases the button so that it does not stay down in the device state.
  host::DeliverMouseButton(host::MouseButton::kRight, false);

  ASSERT_TRUE(host::RegisterWindowClass({"Top", Default, 0, nullptr, nullptr}));
  host::Window* top = host::CreateWindow("Top", "", host::kWsPopup, {0, 0, 640, 480}, nullptr);
  host::ShowWindow(top, host::kSwShow);
  host::DeliverKey({host::kVkControl, 29, false, true, false, 0});
  EXPECT_FALSE(IsControlKeyDown());  // its key message is still queued
  host::Message message;
  // Takes messages up to and including the key press. Ctrl counts as down once that message has
  // left the queue, unlike the mouse above, whose state shows without taking a message.
  while (host::TakeMessage(message) && message.message != host::kWmKeyDown) {
  }
  EXPECT_TRUE(IsControlKeyDown());
  host::DeliverKey({host::kVkControl, 29, false, false, false, 0});
}

}  // namespace
