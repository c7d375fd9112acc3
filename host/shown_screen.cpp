#include "host/shown_screen.h"

#include <algorithm>
#include <cstring>

#include "host/cell_rects.h"

namespace host {

static_assert(Screen::kWidth % ShownScreen::kTile == 0 && Screen::kHeight % ShownScreen::kTile == 0);

ShownScreen::ShownScreen() : pixels_(static_cast<size_t>(Screen::kWidth) * Screen::kHeight) {}

std::vector<IntRect> ShownScreen::Take(const Screen& screen, const ScreenChanges& changes,
                                       const uint32_t (&colors)[256]) {
  std::array<bool, 256> recoloured{};
  bool any_recoloured = false;
  for (size_t i = 0; i < colors_.size(); ++i) {
    recoloured[i] = known_ && colors[i] != colors_[i];
    any_recoloured = any_recoloured || recoloured[i];
    colors_[i] = colors[i];
  }
  TileMap tiles{};
  if (!known_) {
    // Nothing shown yet: take a copy and send it all.
    MarkTiles(screen, Screen::Bounds(), recoloured, false, tiles);
    known_ = true;
    return {Screen::Bounds()};
  }
  // A recoloured index may be anywhere on the screen, a changed pixel only in the changed area.
  MarkTiles(screen, any_recoloured ? Screen::Bounds() : changes.area, recoloured, any_recoloured, tiles);
  return JoinTiles(tiles);
}

void ShownScreen::MarkTiles(const Screen& screen, const IntRect& area, const std::array<bool, 256>& recoloured,
                            bool any_recoloured, TileMap& tiles) {
  const int left = std::max(area.left, 0), right = std::min(area.right, Screen::kWidth);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, Screen::kHeight);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* now = screen.Pixels().Row(y);
    uint8_t* shown = pixels_.data() + static_cast<size_t>(y) * Screen::kWidth;
    auto& tile_row = tiles[static_cast<size_t>(y / kTile)];
    // Tile by tile along the row: a whole piece compares at once.
    for (int x = left; x < right;) {
      const int end = std::min(right, (x / kTile + 1) * kTile);
      const auto length = static_cast<size_t>(end - x);
      bool differs = std::memcmp(now + x, shown + x, length) != 0;
      for (int i = x; any_recoloured && !differs && i < end; ++i) differs = recoloured[now[i]];
      if (differs) {
        std::memcpy(shown + x, now + x, length);
        tile_row[static_cast<size_t>(x / kTile)] = true;
      }
      x = end;
    }
  }
}

std::vector<IntRect> ShownScreen::JoinTiles(const TileMap& tiles) {
  return JoinMarkedCells(Screen::kWidth, Screen::kHeight, kTile, kMostAreas, [&](int column, int row) {
    return tiles[static_cast<size_t>(row)][static_cast<size_t>(column)];
  });
}

}  // namespace host
