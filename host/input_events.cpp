/*
 * Turns mouse and key input into window messages and keeps the cursor, button and key state they
 * depend on. Mouse and key deliveries update that shared state first, then find a target window
 * and post to the message queue. On the way RouteMouse may send the window questions about
 * activation and the cursor, and their handlers can destroy it. Key state is held twice: keys
 * follows delivery, while queue_keys follows NoteKeyMessageTaken.
 */
#include "host/input_events.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "host/clock.h"
#include "host/message.h"
#include "host/message_queue.h"
#include "host/screen.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace host {
namespace {

// The last press that a next one may turn into a double click.
struct LastPress {
  bool valid = false;
  MouseButton button = MouseButton::kLeft;
  const Window* window = nullptr;
  uint32_t time = 0;
  IntPoint point;
};

struct InputState {
  IntPoint cursor;
  std::array<bool, 3> buttons{};
  std::array<bool, 256> keys{};
  // Lags behind keys: when a press and its release are both delivered and only the press has been
  // noted as taken, the key is down here and up in keys.
  std::array<bool, 256> queue_keys{};
  LastPress last_press;
  intptr_t last_key_data = 0;
};

InputState& State() {
  static InputState state;
  return state;
}

size_t ButtonIndex(MouseButton button) { return static_cast<size_t>(button); }

// Client messages per button: down, up, double click. Each non-client message
// lies the same distance below its client message.
uint32_t ButtonMessage(MouseButton button, int offset) {
  // Indexed by the button's number, so the order here must match the values of MouseButton.
  constexpr uint32_t kFirst[] = {kWmLButtonDown, kWmRButtonDown, kWmMButtonDown};
  return kFirst[ButtonIndex(button)] + static_cast<uint32_t>(offset);
}
constexpr uint32_t kClientToNonClient = kWmLButtonDown - kWmNcLButtonDown;
static_assert(kWmMouseMove - kWmNcMouseMove == kClientToNonClient);
constexpr int kDown = 0, kUp = 1, kDoubleClick = 2;

uintptr_t MouseKeyFlags() {
  const InputState& s = State();
  uintptr_t flags = 0;
  if (s.buttons[ButtonIndex(MouseButton::kLeft)]) flags |= kMkLButton;
  if (s.buttons[ButtonIndex(MouseButton::kRight)]) flags |= kMkRButton;
  if (s.buttons[ButtonIndex(MouseButton::kMiddle)]) flags |= kMkMButton;
  if (s.keys[kVkShift]) flags |= kMkShift;
  if (s.keys[kVkControl]) flags |= kMkControl;
  return flags;
}

bool IsDoubleClick(MouseButton button, const Window* window, bool in_client) {
  InputState& s = State();
  const uint32_t now = NowMilliseconds();
  const LastPress& last = s.last_press;
  // Outside the client area a double click needs no class style.
  bool allowed = !in_client || (window->Class().styles & kCsDoubleClicks);
  bool is_double = allowed && last.valid && last.button == button && last.window == window &&
                   now - last.time <= kDoubleClickMilliseconds &&
                   std::abs(s.cursor.x - last.point.x) <= kDoubleClickDistance &&
                   std::abs(s.cursor.y - last.point.y) <= kDoubleClickDistance;
  // A double click forgets the press, so three quick presses give down, double click, down. The
  // unsigned time difference above stays right when the clock wraps to 0.
  s.last_press = is_double ? LastPress{} : LastPress{true, button, window, now, s.cursor};
  return is_double;
}

// offset: kDown, kUp, or -1 for a move.
void RouteMouse(MouseButton button, int offset) {
  InputState& s = State();
  Window* capture = GetCapture();
  Window* target = capture ? capture : WindowFromPoint(s.cursor);
  if (!target) return;
  // A capturing window gets its input as client input wherever the cursor is, and the activation
  // and cursor messages below are skipped.
  const uint32_t hit = capture ? kHtClient : HitTest(target, s.cursor);
  const bool in_client = hit == kHtClient;
  uint32_t message = kWmMouseMove;
  // The offset is tested first because IsDoubleClick records the press, which a move or release
  // must not do.
  if (offset == kDown && IsDoubleClick(button, target, in_client)) {
    message = ButtonMessage(button, kDoubleClick);
  } else if (offset >= 0) {
    message = ButtonMessage(button, offset);
  }
  if (!in_client) message -= kClientToNonClient;

  if (!capture) {
    if (offset == kDown) {
      Window* top = target;
      while (top->Parent()) top = top->Parent();
      intptr_t answer = SendMessage(target, kWmMouseActivate, reinterpret_cast<uintptr_t>(top),
                                    PackPoint(static_cast<int>(hit), static_cast<int>(message)));
      // The handler may have destroyed the window, so the pointer is checked before it is used
      // again; the same holds after kWmSetCursor.
      if (!IsWindow(target)) return;
      if ((answer == kMaActivate || answer == kMaActivateAndEat) && GetActiveWindow() != top) SetForegroundWindow(top);
      // These answers swallow the press: nothing is queued, though the button already counts as
      // down.
      if (answer == kMaActivateAndEat || answer == kMaNoActivateAndEat) return;
    }
    SendMessage(target, kWmSetCursor, reinterpret_cast<uintptr_t>(target),
                PackPoint(static_cast<int>(hit), static_cast<int>(message)));
    if (!IsWindow(target)) return;
  }

  Message input;
  input.window = target;
  input.message = message;
  input.time = NowMilliseconds();
  input.point = s.cursor;
  // Client messages carry the held buttons and keys with client coordinates; the others carry the
  // hit code with screen coordinates.
  if (in_client) {
    IntPoint client = ScreenToClient(target, s.cursor);
    input.wparam = MouseKeyFlags();
    input.lparam = PackPoint(client.x, client.y);
  } else {
    input.wparam = hit;
    input.lparam = PackPoint(s.cursor.x, s.cursor.y);
  }
  PostInputMessage(input);
}

}  // namespace

// Returns 0 when the key gives no control character. Control with C gives 3, but 0 if Alt is held
// too; the four keys in the switch ignore both modifiers.
uint32_t ControlCharacterOf(uint32_t virtual_key, bool control, bool alt) {
  switch (virtual_key) {
    case kVkBack: return 8;
    case kVkTab: return 9;
    case kVkReturn: return 13;
    case kVkEscape: return 27;
    default: break;
  }
  if (control && !alt && virtual_key >= kVkA && virtual_key < kVkA + 26) return virtual_key - kVkA + 1;
  return 0;
}

void DeliverMouseMove(IntPoint screen_point) {
  State().cursor = {std::clamp(screen_point.x, 0, Screen::kWidth - 1),
                    std::clamp(screen_point.y, 0, Screen::kHeight - 1)};
  RouteMouse(MouseButton::kLeft, -1);
}

void DeliverMouseButton(MouseButton button, bool down) {
  // Set before routing, so a press carries its own button flag and a release no longer does.
  State().buttons[ButtonIndex(button)] = down;
  RouteMouse(button, down ? kDown : kUp);
}

void DeliverKey(const KeyStroke& key) {
  InputState& s = State();
  const uint32_t vk = key.virtual_key & 0xFF;
  // Alt counts during its own release too, which therefore goes out as a system key. Both
  // modifiers are read before the table takes in this key.
  const bool alt = s.keys[kVkMenu] || vk == kVkMenu;
  const bool control = s.keys[kVkControl];
  s.keys[vk] = key.down;
  Window* target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target) return;

  // Control held with Alt makes an ordinary key message again.
  const bool system = (alt && !control) || vk == kVkF10;
  Message message;
  message.window = target;
  message.message = key.down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
  message.wparam = vk;
  // The low 1 is the repeat count. A first press of extended scan code 0x48 without Alt gives
  // 0x01480001.
  message.lparam = 1 | static_cast<intptr_t>(key.scan_code) << 16 | (key.extended ? intptr_t{1} << 24 : 0) |
                   (alt ? kKeyAltDown : 0) | (key.repeat || !key.down ? kKeyWasDown : 0) |
                   (key.down ? 0 : kKeyReleased);
  message.time = NowMilliseconds();
  message.point = s.cursor;
  message.character = key.down ? key.character : 0;
  // DeliverCharacters attaches this to its characters; releases leave it unchanged.
  if (key.down) s.last_key_data = message.lparam;
  PostInputMessage(message);
}

void DeliverCharacters(std::string_view mac_roman) {
  InputState& s = State();
  Window* target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target) return;
  for (char c : mac_roman) {
    Message message;
    message.window = target;
    message.message = kWmChar;
    // The cast keeps bytes above 127 from being sign-extended: 0x8E arrives as 142.
    message.wparam = static_cast<unsigned char>(c);
    message.lparam = s.last_key_data;
    message.time = NowMilliseconds();
    message.point = s.cursor;
    PostInputMessage(message);
  }
}

IntPoint CursorPosition() { return State().cursor; }

bool IsMouseButtonDown(MouseButton button) { return State().buttons[ButtonIndex(button)]; }

bool IsKeyDownForQueue(uint32_t virtual_key) { return State().queue_keys[virtual_key & 0xFF]; }

void NoteKeyMessageTaken(uint32_t message, uintptr_t virtual_key) {
  if (message == kWmKeyDown || message == kWmSysKeyDown) State().queue_keys[virtual_key & 0xFF] = true;
  if (message == kWmKeyUp || message == kWmSysKeyUp) State().queue_keys[virtual_key & 0xFF] = false;
}

void ResetInputState() { State() = InputState{}; }

}  // namespace host
