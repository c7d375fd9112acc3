#pragma once
// The real display: one SDL window showing the virtual screen scaled to fit
// with its aspect kept, covering the screen unless TAMSEL_WINDOWED=1.
#include <memory>

#include "host/display.h"

namespace host {

std::unique_ptr<DisplayBackend> MakeSdlDisplay();

}  // namespace host
