#include "host/screen.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr std::array<PaletteEntry, 20> kStaticColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

IntRect Unite(const IntRect& a, const IntRect& b) {
  if (!a.HasArea()) return b;
  if (!b.HasArea()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

IntRect ClipToScreen(const IntRect& r) {
  IntRect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, Screen::kWidth),
                  std::min(r.bottom, Screen::kHeight)};
  return clipped.HasArea() ? clipped : IntRect{};
}

}  // namespace

Screen::Screen() { Reset(); }

uint8_t Screen::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return pixels_[static_cast<size_t>(y) * kWidth + x];
}

void Screen::Fill(const Region& area, uint8_t index) {
  for (const IntRect& rect : area.Rectangles()) {
    IntRect r = ClipToScreen(rect);
    if (!r.HasArea()) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      std::memset(&pixels_[static_cast<size_t>(y) * kWidth + r.left], index, static_cast<size_t>(r.Width()));
    }
    MarkChanged(r);
  }
}

void Screen::MarkChanged(const IntRect& area) { changes_.area = Unite(changes_.area, ClipToScreen(area)); }

bool Screen::SetPaletteEntries(int first, std::span<const PaletteEntry> entries) {
  bool changed = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    int index = first + static_cast<int>(i);
    if (index < kFirstSettableEntry || index > kLastSettableEntry) continue;
    if (palette_[index] == entries[i]) continue;
    palette_[index] = entries[i];
    changed = true;
  }
  if (changed) changes_.palette = true;
  return changed;
}

PaletteEntry Screen::StaticColor(int index) {
  if (index >= 0 && index < kFirstSettableEntry) return kStaticColors[index];
  if (index > kLastSettableEntry && index < 256) return kStaticColors[index - kLastSettableEntry - 1 + 10];
  return {};
}

uint8_t Screen::NearestIndex(PaletteEntry color) const {
  int best = 0;
  int best_distance = -1;
  for (int i = 0; i < 256; ++i) {
    int dr = palette_[i].red - color.red;
    int dg = palette_[i].green - color.green;
    int db = palette_[i].blue - color.blue;
    int distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

void Screen::Reset() {
  pixels_.fill(0);
  for (int i = 0; i < 256; ++i) palette_[i] = StaticColor(i);
  changes_ = {Bounds(), true};
}

ScreenChanges Screen::TakeChanges() {
  ScreenChanges taken = changes_;
  changes_ = {};
  return taken;
}

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

}  // namespace host
