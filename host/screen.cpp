/*
 * Holds the screen's bitmap and palette and gathers what changed until the presenter takes it.
 * Changes from Fill and from outside pass through MarkChanged, which clips them, into Mark, which
 * widens one bounding box and sets a bit for each tile touched. TakeChanges hands the record over
 * and starts an empty one, so a change is reported once.
 */
#include "host/screen.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

IntRect ClipToScreen(const IntRect& r) {
  IntRect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, Screen::kWidth),
                  std::min(r.bottom, Screen::kHeight)};
  return clipped.HasArea() ? clipped : IntRect{};
}

}  // namespace

// Whole tiles must cover the screen exactly, or Mark could compute tile numbers outside the set at
// the edges.
static_assert(ScreenChanges::kColumns * ScreenChanges::kTile == Screen::kWidth &&
              ScreenChanges::kRows * ScreenChanges::kTile == Screen::kHeight);

void ScreenChanges::Mark(const IntRect& changed) {
  if (!changed.HasArea()) return;
  area = Unite(area, changed);
  // The right and bottom edges are exclusive, hence the - 1: a left of 30 and a right of 64 touch
  // tile columns 0 and 1, not 2.
  for (int row = changed.top / kTile; row <= (changed.bottom - 1) / kTile; ++row) {
    for (int column = changed.left / kTile; column <= (changed.right - 1) / kTile; ++column) {
      tiles.set(static_cast<size_t>(row * kColumns + column));
    }
  }
}

IntRect ScreenChanges::TileArea(size_t tile) {
  const int left = static_cast<int>(tile % kColumns) * kTile, top = static_cast<int>(tile / kColumns) * kTile;
  return {left, top, left + kTile, top + kTile};
}

Screen::Screen() {
  bitmap_.Create(kWidth, kHeight, kDepth);
  Reset();
}

uint8_t Screen::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return bitmap_.Row(y)[x];
}

void Screen::Fill(const Region& area, uint8_t index) {
  for (const IntRect& rect : area.Rectangles()) {
    IntRect r = ClipToScreen(rect);
    if (!r.HasArea()) continue;
    for (int y = r.top; y < r.bottom; ++y) std::memset(bitmap_.Row(y) + r.left, index, static_cast<size_t>(r.Width()));
    MarkChanged(r);
  }
}

void Screen::MarkChanged(const IntRect& area) { changes_.Mark(ClipToScreen(area)); }

bool Screen::SetPaletteEntries(int first, std::span<const Rgb> colors) {
  bool changed = false;
  std::span<Rgb> palette = bitmap_.Colors();
  for (size_t i = 0; i < colors.size(); ++i) {
    const int index = first + static_cast<int>(i);
    // Entries that already hold the colour are passed over too, so setting the same palette again
    // reports no change.
    if (index < 0 || index >= kPaletteSize || IsStaticIndex(index) || palette[index] == colors[i]) continue;
    palette[index] = colors[i];
    changed = true;
  }
  if (changed) changes_.palette = true;
  return changed;
}

uint8_t Screen::NearestIndex(Rgb color) const {
  return static_cast<uint8_t>(NearestColorIndex(SystemPalette(), color));
}

void Screen::Reset() {
  std::memset(bitmap_.Pixels(), 0, bitmap_.Pitch() * kHeight);
  std::span<Rgb> palette = bitmap_.Colors();
  for (int i = 0; i < kPaletteSize; ++i) palette[i] = StandardStaticColor(i);
  changes_ = {};
  changes_.Mark(Bounds());
  changes_.palette = true;
}

ScreenChanges Screen::TakeChanges() {
  ScreenChanges taken = changes_;
  changes_ = {};
  return taken;
}

// Built on first use, with the whole screen already marked as changed by the constructor's Reset.
Screen& TheScreen() {
  static Screen screen;
  return screen;
}

}  // namespace host
