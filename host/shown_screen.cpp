#include "host/shown_screen.h"

#include <cstring>

#include "host/cell_rects.h"

namespace host {

ShownScreen::ShownScreen()
    : pixels_(static_cast<size_t>(Screen::kWidth) * Screen::kHeight), tile_indices_(ScreenChanges::Tiles().size()) {}

std::vector<IntRect> ShownScreen::Take(const Screen& screen, const ScreenChanges& changes,
                                       const uint32_t (&colors)[256]) {
  Indices recoloured;
  for (size_t i = 0; i < colors_.size(); ++i) {
    recoloured[i] = known_ && colors[i] != colors_[i];
    colors_[i] = colors[i];
  }
  if (!known_) {
    // Nothing shown yet: take a copy and send it all.
    for (int y = 0; y < Screen::kHeight; ++y) {
      std::memcpy(pixels_.data() + static_cast<size_t>(y) * Screen::kWidth, screen.Pixels().Row(y), Screen::kWidth);
    }
    indices_counted_.reset();
    known_ = true;
    return {Screen::Bounds()};
  }
  // A changed pixel lies only in a changed tile, a recoloured index anywhere.
  ScreenChanges::Tiles differing;
  for (size_t tile = 0; tile < differing.size(); ++tile) {
    bool differs = changes.tiles[tile] && CopyChangedRows(screen, tile);
    if (!differs && recoloured.any()) differs = UsesAny(tile, recoloured);
    differing[tile] = differs;
  }
  return JoinTiles(differing);
}

bool ShownScreen::CopyChangedRows(const Screen& screen, size_t tile) {
  const IntRect area = ScreenChanges::TileArea(tile);
  bool changed = false;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* now = screen.Pixels().Row(y) + area.left;
    uint8_t* shown = pixels_.data() + static_cast<size_t>(y) * Screen::kWidth + area.left;
    if (std::memcmp(now, shown, kTile) == 0) continue;
    std::memcpy(shown, now, kTile);
    changed = true;
  }
  if (changed) indices_counted_.reset(tile);
  return changed;
}

bool ShownScreen::UsesAny(size_t tile, const Indices& indices) {
  Indices& used = tile_indices_[tile];
  if (!indices_counted_[tile]) {
    const IntRect area = ScreenChanges::TileArea(tile);
    used.reset();
    for (int y = area.top; y < area.bottom; ++y) {
      const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * Screen::kWidth;
      for (int x = area.left; x < area.right; ++x) used.set(row[x]);
    }
    indices_counted_.set(tile);
  }
  return (used & indices).any();
}

std::vector<IntRect> ShownScreen::JoinTiles(const ScreenChanges::Tiles& tiles) {
  return JoinMarkedCells(Screen::kWidth, Screen::kHeight, kTile, kMostAreas, [&](int column, int row) {
    return tiles[static_cast<size_t>(row * ScreenChanges::kColumns + column)];
  });
}

}  // namespace host
