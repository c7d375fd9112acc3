/*
 * Turns a message box request into SDL's own box and blocks until the user answers. The
 * environment is checked first, so without a display SDL is never called; then the flags are
 * translated into an icon and a button list, and SDL writes back the id of the button pressed.
 */
#include "host/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/message_box.h"

namespace host {
namespace {

// SDL's message boxes need a real video driver and a display server to reach.
bool DisplayReachable() {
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

}  // namespace

int ShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, uint32_t flags) {
  if (!DisplayReachable()) return 0;
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
  std::vector<SDL_MessageBoxButtonData> sdl_buttons;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 button_flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    // A lone button answers both Return and Escape; with several, the first takes Return and
    // Escape goes to the one whose id is kIdCancel, if there is one.
    if (buttons[i].id == kIdCancel || buttons.size() == 1) button_flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    sdl_buttons.push_back({button_flags, buttons[i].id, buttons[i].label});
  }
  SDL_MessageBoxData data{};
  data.window = parent;
  data.flags = SdlIconFlag(flags);
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(sdl_buttons.size());
  // Taken only once the list is complete, since a later push_back could move the array and leave
  // this pointer dangling.
  data.buttons = sdl_buttons.data();
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return pressed;
}

}  // namespace host
