#pragma once
// Device input as the displays deliver it, turned into window messages the
// way the engine expects them: the mouse goes to the window under the cursor
// (or to the window holding the capture) after kWmMouseActivate and
// kWmSetCursor, a second press soon and near enough becomes a double click,
// keys go to the focus window with their character for translation. The
// cursor position and the state of buttons and keys are kept here.
#include <cstdint>
#include <string_view>

#include "host/geometry.h"

namespace host {

enum class MouseButton { kLeft, kRight, kMiddle };

struct KeyStroke {
  uint32_t virtual_key = 0;  // VirtualKey
  uint8_t scan_code = 0;     // tells keys apart between press and release
  bool extended = false;
  bool down = true;
  bool repeat = false;     // held down: the key was down already
  uint32_t character = 0;  // key downs: the typed character (Mac Roman) or control code, 0 for none
};

// A second press of a button within this time and distance is a double click.
constexpr uint32_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 2;

// The control code a key types by itself, as the keyboard driver makes them:
// Backspace, Tab, Return and Escape theirs, and a letter with Ctrl (without
// Alt) 1 to 26; 0 for every other key.
uint32_t ControlCharacterOf(uint32_t virtual_key, bool control, bool alt);

// The cursor moved to a point of the screen (kept on the screen).
void DeliverMouseMove(IntPoint screen_point);
void DeliverMouseButton(MouseButton button, bool down);
void DeliverKey(const KeyStroke& key);
// Characters typed without a key of their own (an input method), as character messages.
void DeliverCharacters(std::string_view mac_roman);

IntPoint CursorPosition();
bool IsMouseButtonDown(MouseButton button);
// Whether the key was down as of the last key message taken from the queue,
// which is what a handler of that message means by "held".
bool IsKeyDownForQueue(uint32_t virtual_key);
// Follows a key message as the queue hands it out.
void NoteKeyMessageTaken(uint32_t message, uintptr_t virtual_key);
// Forgets the cursor, buttons, keys and the pending double click.
void ResetInputState();

}  // namespace host
