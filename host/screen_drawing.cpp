/*
 * Points device contexts at the one screen's bitmap and installs a hook that reports drawn
 * rectangles to it; without the hook the presenter would not learn of the drawing.
 */
#include "host/screen_drawing.h"

#include "host/screen.h"
#include "host/window.h"

namespace host {
namespace {

void RecordChanges(DeviceContext& context) {
  context.SetChangeHook([](const IntRect& area) { TheScreen().MarkChanged(area); });
}

bool IsStaticColor(Rgb color) {
  for (int i = 0; i < kPaletteSize; ++i) {
    if (IsStaticIndex(i) && StandardStaticColor(i) == color) return true;
  }
  return false;
}

}  // namespace

bool TargetWindow(DeviceContext& context, const Window* window) {
  if (!IsWindow(window)) {
    context.SetTarget(nullptr);
    return false;
  }
  const IntRect client = ClientRectOnScreen(window);
  context.SetTarget(&TheScreen().Pixels(), IntPoint{client.left, client.top},
                    IsMinimized(window) ? Region() : VisibleRegion(window, true));
  RecordChanges(context);
  return true;
}

void TargetScreen(DeviceContext& context) {
  context.SetTarget(&TheScreen().Pixels());
  RecordChanges(context);
}

int RealizePalette(const LogicalPalette& palette) {
  Screen& screen = TheScreen();
  int changed = 0;
  int slot = kFirstFreeIndex;
  for (int i = 0; i < kPaletteSize && slot <= kLastFreeIndex; ++i) {
    const LogicalPaletteEntry& entry = palette.Entry(i);
    // A reserved entry takes a slot even when its colour is a static one; a plain entry with a
    // static colour takes none, since the system palette already holds it.
    if (!(entry.flags & kPaletteReserved) && IsStaticColor(entry.Color())) continue;
    const Rgb color = entry.Color();
    // The slot advances even when the colour was already there; the count does not.
    if (screen.SetPaletteEntries(slot++, std::span<const Rgb>(&color, 1))) ++changed;
  }
  return changed;
}

}  // namespace host
