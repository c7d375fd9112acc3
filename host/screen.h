#pragma once
// The virtual display the game draws on: 640 by 480 pixels of 8 bits, each an
// index into the 256-entry system palette. Entries 0 to 9 and 246 to 255 hold
// the twenty static colours and never change; entries 10 to 245 take the
// colours of the realised palette. Whatever writes pixels or entries records
// the change, and the presenter shows the screen only when something changed.
#include <bitset>
#include <cstdint>
#include <span>

#include "host/bitmap.h"
#include "host/geometry.h"
#include "host/palette.h"
#include "host/region.h"

namespace host {

// What changed since the presenter last looked: the bounding box of the
// changed pixels, and the tiles they lie in, so that a presenter looks only
// there when two things change far apart.
struct ScreenChanges {
  static constexpr int kTile = 32;
  static constexpr int kColumns = 640 / kTile;
  static constexpr int kRows = 480 / kTile;
  using Tiles = std::bitset<kColumns * kRows>;  // row by row

  IntRect area;  // no area when no pixel changed
  Tiles tiles;
  bool palette = false;

  bool Any() const { return palette || area.HasArea(); }
  // Records a change of the pixels of `changed`, which lies on the screen.
  void Mark(const IntRect& changed);
  void Add(const ScreenChanges& other) {
    area = Unite(area, other.area);
    tiles |= other.tiles;
    palette = palette || other.palette;
  }
  // The pixels of a tile.
  static IntRect TileArea(size_t tile);
};

class Screen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kDepth = 8;

  Screen();

  static IntRect Bounds() { return {0, 0, kWidth, kHeight}; }
  // The pixels: an 8-bit bitmap whose colour table is the system palette, for
  // device contexts to draw on. Drawing reports what it changed through
  // MarkChanged (a device context's change hook); colours are set through
  // SetPaletteEntries only.
  Bitmap& Pixels() { return bitmap_; }
  const Bitmap& Pixels() const { return bitmap_; }
  // 0 outside the screen.
  uint8_t PixelAt(int x, int y) const;
  // Sets every pixel of the area (screen coordinates) that lies on the screen.
  void Fill(const Region& area, uint8_t index);
  void MarkChanged(const IntRect& area);

  std::span<const Rgb> SystemPalette() const { return bitmap_.Colors(); }
  // Writes colours into the entries from `first` on; static entries are left
  // as they are. Returns whether any entry changed.
  bool SetPaletteEntries(int first, std::span<const Rgb> colors);
  // The lowest palette index whose colour is nearest to the colour.
  uint8_t NearestIndex(Rgb color) const;

  // Black pixels, static colours and black settable entries; all changed.
  void Reset();

  // What changed since the last call, which forgets it.
  ScreenChanges TakeChanges();
  bool HasChanges() const { return changes_.Any(); }

 private:
  Bitmap bitmap_;
  ScreenChanges changes_;
};

// The one screen of the program.
Screen& TheScreen();

}  // namespace host
