#pragma once
// The virtual display the game draws on: 640 by 480 pixels of 8 bits, each an
// index into the 256-entry system palette. Entries 0 to 9 and 246 to 255 hold
// the twenty static colours and never change; entries 10 to 245 take the
// colours of the realised palette. Whatever writes pixels or entries records
// the change, and the presenter shows the screen only when something changed.
#include <array>
#include <cstdint>
#include <span>

#include "host/geometry.h"
#include "host/region.h"

namespace host {

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using Palette = std::array<PaletteEntry, 256>;

// What changed since the presenter last looked.
struct ScreenChanges {
  IntRect area;  // changed pixels; no area when none changed
  bool palette = false;
  bool Any() const { return palette || area.HasArea(); }
};

class Screen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kDepth = 8;
  static constexpr int kFirstSettableEntry = 10;
  static constexpr int kLastSettableEntry = 245;

  Screen();

  static IntRect Bounds() { return {0, 0, kWidth, kHeight}; }
  // Row-major pixels, kWidth bytes a row. Writers report what they changed.
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }
  static constexpr int Pitch() { return kWidth; }
  // 0 outside the screen.
  uint8_t PixelAt(int x, int y) const;
  // Sets every pixel of the area (screen coordinates) that lies on the screen.
  void Fill(const Region& area, uint8_t index);
  // Records pixels written through Pixels().
  void MarkChanged(const IntRect& area);

  const Palette& SystemPalette() const { return palette_; }
  // Writes entries starting at `first`; entries outside 10 to 245 are left as
  // they are. Returns whether any entry changed.
  bool SetPaletteEntries(int first, std::span<const PaletteEntry> entries);
  // The static colour of entry 0 to 9 or 246 to 255.
  static PaletteEntry StaticColor(int index);
  // The lowest palette index whose colour is nearest to the colour.
  uint8_t NearestIndex(PaletteEntry color) const;

  // Black pixels, static colours and black settable entries; all changed.
  void Reset();

  // What changed since the last call, which forgets it.
  ScreenChanges TakeChanges();
  bool HasChanges() const { return changes_.Any(); }

 private:
  std::array<uint8_t, kWidth * kHeight> pixels_{};
  Palette palette_{};
  ScreenChanges changes_;
};

// The one screen of the program.
Screen& TheScreen();

}  // namespace host
