#pragma once
// The real display: one SDL window showing the virtual screen scaled to fit
// with its aspect kept, covering the screen unless TAMSEL_WINDOWED=1.
#include <memory>

#include "host/display.h"

struct SDL_Window;

namespace host {

std::unique_ptr<DisplayBackend> MakeSdlDisplay();

// The program's SDL window while it shows, else null: message boxes belong to
// it, so that they stay in front of a window that covers the screen.
SDL_Window* ShownSdlWindow();

}  // namespace host
