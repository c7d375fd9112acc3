#pragma once
// The numbers the engine's window procedures test: message numbers, window and
// class styles, system commands, hit-test codes, virtual keys and the flags of
// the window functions. They keep the values the engine was written against.
#include <cstdint>

namespace host {

// Frame metrics of the window styles, in pixels: the window manager's frames
// and the dialog layout's agree on them. The caption's height takes in the
// line between it and the client area.
inline constexpr int kCaptionHeight = 19;
inline constexpr int kDialogFrameWidth = 3;  // a modal or dialog frame, and a caption's
inline constexpr int kThickFrameWidth = 4;
inline constexpr int kBorderWidth = 1;

// Message numbers.
// The wParam of a close request that must end the program (a termination signal).
inline constexpr uintptr_t kCloseForced = 1;

enum WindowMessage : uint32_t {
  kWmNull = 0x0000,
  kWmDestroy = 0x0002,
  kWmMove = 0x0003,
  kWmSize = 0x0005,
  kWmActivate = 0x0006,
  kWmSetFocus = 0x0007,
  kWmKillFocus = 0x0008,
  kWmPaint = 0x000F,
  kWmClose = 0x0010,
  kWmQueryEndSession = 0x0011,
  kWmEraseBackground = 0x0014,
  kWmActivateApp = 0x001C,
  kWmCancelMode = 0x001F,
  kWmSetCursor = 0x0020,
  kWmMouseActivate = 0x0021,
  kWmGetMinMaxInfo = 0x0024,
  kWmWindowPosChanging = 0x0046,
  kWmDisplayChange = 0x007E,
  kWmNcActivate = 0x0086,
  kWmNcMouseMove = 0x00A0,
  kWmNcLButtonDown = 0x00A1,
  kWmNcLButtonUp = 0x00A2,
  kWmNcLButtonDoubleClick = 0x00A3,
  kWmNcRButtonDown = 0x00A4,
  kWmNcRButtonUp = 0x00A5,
  kWmNcRButtonDoubleClick = 0x00A6,
  kWmNcMButtonDown = 0x00A7,
  kWmNcMButtonUp = 0x00A8,
  kWmNcMButtonDoubleClick = 0x00A9,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmChar = 0x0102,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
  kWmSysChar = 0x0106,
  kWmLastKeyMessage = 0x0108,
  kWmCommand = 0x0111,
  kWmSysCommand = 0x0112,
  kWmInitMenu = 0x0116,
  kWmMouseMove = 0x0200,
  kWmLButtonDown = 0x0201,
  kWmLButtonUp = 0x0202,
  kWmLButtonDoubleClick = 0x0203,
  kWmRButtonDown = 0x0204,
  kWmRButtonUp = 0x0205,
  kWmRButtonDoubleClick = 0x0206,
  kWmMButtonDown = 0x0207,
  kWmMButtonUp = 0x0208,
  kWmMButtonDoubleClick = 0x0209,
  kWmUser = 0x0400,
};

constexpr bool IsClientMouseMessage(uint32_t message) {
  return message >= kWmMouseMove && message <= kWmMButtonDoubleClick;
}
constexpr bool IsNonClientMouseMessage(uint32_t message) {
  return message >= kWmNcMouseMove && message <= kWmNcMButtonDoubleClick;
}
constexpr bool IsKeyboardMessage(uint32_t message) { return message >= kWmKeyDown && message <= kWmLastKeyMessage; }

// Window styles.
enum WindowStyle : uint32_t {
  kWsPopup = 0x80000000,
  kWsChild = 0x40000000,
  kWsMinimize = 0x20000000,
  kWsVisible = 0x10000000,
  kWsClipSiblings = 0x04000000,
  kWsClipChildren = 0x02000000,
  kWsMaximize = 0x01000000,
  kWsCaption = 0x00C00000,  // border and dialog frame
  kWsBorder = 0x00800000,
  kWsDialogFrame = 0x00400000,
  kWsSysMenu = 0x00080000,
  kWsThickFrame = 0x00040000,
  kWsMinimizeBox = 0x00020000,
  kWsMaximizeBox = 0x00010000,
};

// Class styles.
enum ClassStyle : uint32_t {
  kCsVRedraw = 0x0001,
  kCsHRedraw = 0x0002,
  kCsDoubleClicks = 0x0008,
  kCsOwnDc = 0x0020,
};

// System commands (wParam of kWmSysCommand with the low four bits cleared).
enum SystemCommand : uint32_t {
  kScSize = 0xF000,
  kScMove = 0xF010,
  kScMinimize = 0xF020,
  kScMaximize = 0xF030,
  kScNextWindow = 0xF040,
  kScPrevWindow = 0xF050,
  kScClose = 0xF060,
  kScKeyMenu = 0xF100,
  kScRestore = 0xF120,
  kScTaskList = 0xF130,
};

// Where a point lies in a window (wParam of non-client mouse messages).
enum HitTest : uint32_t {
  kHtNowhere = 0,
  kHtClient = 1,
  kHtCaption = 2,
  kHtBorder = 18,
};

// Show commands.
enum ShowCommand : int {
  kSwHide = 0,
  kSwShowNormal = 1,
  kSwShowMinimized = 2,
  kSwShowMaximized = 3,
  kSwShowNoActivate = 4,
  kSwShow = 5,
  kSwMinimize = 6,
  kSwShowMinNoActive = 7,
  kSwShowNa = 8,
  kSwRestore = 9,
};

// Flags of SetWindowPos.
enum WindowPosFlag : uint32_t {
  kSwpNoSize = 0x0001,
  kSwpNoMove = 0x0002,
  kSwpNoZOrder = 0x0004,
  kSwpNoRedraw = 0x0008,
  kSwpNoActivate = 0x0010,
  kSwpShowWindow = 0x0040,
  kSwpHideWindow = 0x0080,
};

// Flags of RedrawWindow.
enum RedrawFlag : uint32_t {
  kRdwInvalidate = 0x0001,
  kRdwInternalPaint = 0x0002,
  kRdwErase = 0x0004,
  kRdwValidate = 0x0008,
  kRdwNoErase = 0x0020,
  kRdwAllChildren = 0x0080,
  kRdwUpdateNow = 0x0100,
};

// wParam of kWmSize.
enum SizeKind : uint32_t {
  kSizeRestored = 0,
  kSizeMinimized = 1,
  kSizeMaximized = 2,
};

// wParam of kWmActivate.
enum ActivateKind : uint32_t {
  kWaInactive = 0,
  kWaActive = 1,
  kWaClickActive = 2,
};

// Results of kWmMouseActivate.
enum MouseActivateResult : intptr_t {
  kMaActivate = 1,
  kMaActivateAndEat = 2,
  kMaNoActivate = 3,
  kMaNoActivateAndEat = 4,
};

// wParam of client mouse messages: which buttons and modifier keys are down.
enum MouseKeyState : uint32_t {
  kMkLButton = 0x0001,
  kMkRButton = 0x0002,
  kMkShift = 0x0004,
  kMkControl = 0x0008,
  kMkMButton = 0x0010,
};

// Virtual keys (wParam of key messages).
enum VirtualKey : uint32_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,  // the keypad's middle key with NumLock off
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0' to '9' are their characters
  kVkA = 0x41,  // 'A' to 'Z' are their capital letters
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,  // F1 + n is kVkF1 + n
  kVkF4 = 0x73,
  kVkF10 = 0x79,
  kVkF12 = 0x7B,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem = 0xBA,  // punctuation keys of the layout
};

// Key data of key messages (lParam).
constexpr intptr_t kKeyScanCodeMask = 0xFF0000;
constexpr intptr_t kKeyAltDown = intptr_t{1} << 29;
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;
constexpr intptr_t kKeyReleased = intptr_t{1} << 31;

}  // namespace host
