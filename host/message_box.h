#pragma once
// Modal message boxes, the program's way of telling the user about fatal errors
// and of asking simple questions. Texts are the engine's Mac Roman text.
// Tests install a hook that records every box and answers it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Button sets and icons as the engine passes them.
enum MessageBoxFlags : uint32_t {
  kMbOk = 0x00,
  kMbOkCancel = 0x01,
  kMbAbortRetryIgnore = 0x02,
  kMbYesNoCancel = 0x03,
  kMbYesNo = 0x04,
  kMbRetryCancel = 0x05,
  kMbButtonMask = 0x0F,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
};

// The button that closed the box.
enum MessageBoxResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

struct MessageBoxButton {
  int id;
  const char* label;
};
// The buttons of a box in the order shown; the first is the default.
std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags);

struct MessageBoxRequest {
  std::string text;     // Mac Roman
  std::string caption;  // Mac Roman
  uint32_t flags = 0;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs a hook that answers every message box instead of the screen;
// an empty hook restores the default. Returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a modal box: the desktop's, through the chosen display, when it can
// show one. Else the box's text goes to stderr as "CAPTION: TEXT", and where
// the program's own window can be seen the box shows in it (drawn from the
// program's message dialog, answered with a click, Return or Escape); where
// nothing can be seen the answer is the box's first button.
int ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags);

}  // namespace host
