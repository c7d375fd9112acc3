#pragma once
// Message boxes through SDL, in front of the program's window when it shows.
#include <cstdint>
#include <string>

struct SDL_Window;

namespace host {

// The pressed button's id (host/message_box.h), or 0 when SDL cannot show a
// box: no display is reachable, or SDL failed.
int ShowSdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, uint32_t flags);

}  // namespace host
