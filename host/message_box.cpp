#include "host/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "host/sdl/sdl_display.h"
#include "host/text_encoding.h"

namespace host {
namespace {

std::mutex hook_mutex;
MessageBoxHook installed_hook;

struct Button {
  int id;
  const char* label;
};

std::vector<Button> ButtonsFor(uint32_t flags) {
  switch (flags & kMbButtonMask) {
    case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbAbortRetryIgnore: return {{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}};
    case kMbYesNoCancel: return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case kMbYesNo: return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    case kMbRetryCancel: return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
    default: return {{kIdOk, "OK"}};
  }
}

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

Uint32 SdlIconFlag(uint32_t flags) {
  switch (flags & kMbIconMask) {
    case kMbIconError: return SDL_MESSAGEBOX_ERROR;
    case kMbIconWarning: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// Returns the pressed button's id, or 0 when SDL could not show the box.
int ShowOnDisplay(const std::string& text, const std::string& caption, uint32_t flags) {
  std::vector<Button> buttons = ButtonsFor(flags);
  std::vector<SDL_MessageBoxButtonData> sdl_buttons;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 button_flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    if (buttons[i].id == kIdCancel || buttons.size() == 1) button_flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    sdl_buttons.push_back({button_flags, buttons[i].id, buttons[i].label});
  }
  SDL_MessageBoxData data{};
  data.window = ShownSdlWindow();
  data.flags = SdlIconFlag(flags);
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(sdl_buttons.size());
  data.buttons = sdl_buttons.data();
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return pressed;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(hook_mutex);
  MessageBoxHook previous = std::move(installed_hook);
  installed_hook = std::move(hook);
  return previous;
}

int ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = installed_hook;
  }
  if (hook) return hook(MessageBoxRequest{std::string(text), std::string(caption), flags});

  std::string utf8_text = MacRomanToUtf8(text);
  std::string utf8_caption = MacRomanToUtf8(caption);
  if (HasDisplay()) {
    if (int pressed = ShowOnDisplay(utf8_text, utf8_caption, flags)) return pressed;
  }
  // The texts are data, never a format.
  std::fputs(utf8_caption.c_str(), stderr);
  std::fputs(": ", stderr);
  std::fputs(utf8_text.c_str(), stderr);
  std::fputc('\n', stderr);
  return ButtonsFor(flags).front().id;
}

}  // namespace host
