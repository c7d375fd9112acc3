#pragma once
// The real display: one SDL window showing the virtual screen scaled to fit
// with its aspect kept, covering the screen unless TAMSEL_WINDOWED=1. It shows
// the cursor and the message boxes too.
#include <memory>

#include "host/display.h"

namespace host {

std::unique_ptr<DisplayBackend> MakeSdlDisplay();
// Chooses the SDL display (host/display.h).
void UseSdlDisplay();

}  // namespace host
