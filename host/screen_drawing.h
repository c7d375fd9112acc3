#pragma once
// Drawing on the virtual screen: device contexts for a window's client area
// or for the whole screen, and realising a logical palette into the system
// palette, which recolours everything on the screen at once as on 8-bit
// hardware.
#include "host/device_context.h"
#include "host/palette.h"

namespace host {

class Window;

// Points the context at the window's client area: its (0, 0) is the client
// area's top left, and nothing is drawn outside what shows of the window on the
// screen (a minimised or hidden window shows nothing). Changes are recorded for
// the presenter. False when the window does not exist (the context then draws nothing).
bool TargetWindow(DeviceContext& context, const Window* window);
// Points the context at the whole screen.
void TargetScreen(DeviceContext& context);

// Realises the palette as the foreground palette: its reserved entries, and
// those that match no static colour exactly, take the system entries from 10
// on in their order (a palette laid out as the canvases lay theirs out maps
// each entry to the system entry of the same index). Returns how many system
// entries changed.
int RealizePalette(const LogicalPalette& palette);

}  // namespace host
