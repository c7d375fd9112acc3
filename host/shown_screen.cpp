#include "host/shown_screen.h"

#include <algorithm>
#include <cstring>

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
    MarkTiles(screen, Screen::Bounds(), recoloured, tiles);
    known_ = true;
    return {Screen::Bounds()};
  }
  // A recoloured index may be anywhere on the screen, a changed pixel only in the changed area.
  MarkTiles(screen, any_recoloured ? Screen::Bounds() : changes.area, recoloured, tiles);
  return JoinTiles(tiles);
}

void ShownScreen::MarkTiles(const Screen& screen, const IntRect& area, const std::array<bool, 256>& recoloured,
                            TileMap& tiles) {
  const bool any_recoloured = std::find(recoloured.begin(), recoloured.end(), true) != recoloured.end();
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
  // Runs of tiles along each row, then runs of the same columns down the rows.
  std::vector<IntRect> areas;
  std::vector<IntRect> open;  // the rectangles that reach the row above
  for (int row = 0; row < kRows; ++row) {
    std::vector<IntRect> next;
    for (int column = 0; column < kColumns;) {
      if (!tiles[static_cast<size_t>(row)][static_cast<size_t>(column)]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < kColumns && tiles[static_cast<size_t>(row)][static_cast<size_t>(end)]) ++end;
      IntRect run{column * kTile, row * kTile, end * kTile, (row + 1) * kTile};
      auto above = std::find_if(open.begin(), open.end(),
                                [&](const IntRect& r) { return r.left == run.left && r.right == run.right; });
      if (above != open.end()) {
        run.top = above->top;
        open.erase(above);
      }
      next.push_back(run);
      column = end;
    }
    areas.insert(areas.end(), open.begin(), open.end());
    open = std::move(next);
  }
  areas.insert(areas.end(), open.begin(), open.end());
  if (areas.size() <= kMostAreas) return areas;
  IntRect bounds = areas.front();
  for (const IntRect& r : areas) {
    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
              std::max(bounds.bottom, r.bottom)};
  }
  return {bounds};
}

}  // namespace host
