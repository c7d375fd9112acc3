#pragma once
// The message being dispatched (event handlers take no arguments and read it
// from here), the engine's key codes, the mouse point of an event, the tick
// clock, the alert box, the screen's size and depth, the cursor with the
// mouse buttons, the Ctrl key and input flushing.
#include <cstdint>
#include <string_view>

#include "engine/platform/geometry.h"
#include "host/message.h"

// Key codes that key events carry in wParam; printable characters keep their own codes.
enum ZQKeyCode : uint32_t {
  kKeyBackspace = 0xE800,
  kKeyTab = 0xE801,
  kKeyEnter = 0xE802,
  kKeyPause = 0xE803,
  kKeyEscape = 0xE804,
  kKeyPageUp = 0xE805,
  kKeyPageDown = 0xE806,
  kKeyEnd = 0xE807,
  kKeyHome = 0xE808,
  kKeyLeft = 0xE809,
  kKeyUp = 0xE80A,
  kKeyRight = 0xE80B,
  kKeyDown = 0xE80C,
  kKeyInsert = 0xE80D,
  kKeyDelete = 0xE80E,
  kKeyF1 = 0xE80F,  // F1 + n is kKeyF1 + n, up to F12
  kKeyF12 = 0xE81A,
};

void SetCurrentEvent(const host::Message& event);
const host::Message& GetCurrentEvent();

// wParam of the current event: the key code of a key event.
uintptr_t GetEventKey();

// Adjusts an event's mouse point in place (the stage maps window to stage coordinates).
using ZQEventPointHook = void (*)(ZQPoint& point);
ZQEventPointHook SetEventPointHook(ZQEventPointHook hook);
ZQEventPointHook GetEventPointHook();
// Forgets the current event and the point hook, as at the program's start.
void ResetEventState();

// The mouse point of a client mouse message (signed 16-bit words of lParam),
// (0, 0) for other messages; then passed through the point hook.
ZQPoint GetEventMousePosition();

// 1/60 s ticks of the millisecond clock.
uint32_t GetTicks();

// A modal alert box; "Alert" is the caption when none is given. Returns the button pressed.
int ShowAlert(std::string_view text, uint32_t flags = 0, const char* caption = nullptr);

// The screen of a display: (0, 0, width, height) for display 0 or less, the
// empty rectangle for any other.
ZQRect GetScreenRect(int display);
// Bits per pixel of the screen.
int GetScreenDepth(int display = 0);

// Bits of the mouse-button mask.
inline constexpr uint32_t kMouseRightDown = 0x1;
inline constexpr uint32_t kMouseMiddleDown = 0x2;
inline constexpr uint32_t kMouseLeftDown = 0x4;
// The cursor in screen coordinates and, when asked for, the buttons held down. Either may be null.
void GetMousePosition(ZQPoint* point, uint32_t* buttons = nullptr);

bool IsControlKeyDown();

// Drops queued mouse and keyboard input and gives up the engine's mouse capture.
void FlushInputMessages();
