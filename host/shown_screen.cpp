/*
 * Compares the current screen with a stored copy of the last shown pixels and colours, and returns
 * the rectangles that look different. Take first finds the changed palette entries, then goes
 * through the tiles: pixel differences are copied into the stored copy, and tiles using a changed
 * entry are marked whole. Marked tiles are then joined and trimmed. The copy and palette are
 * updated along the way, so a caller that drops the returned areas must call Forget to have them
 * reported again.
 */
#include "host/shown_screen.h"

#include <array>
#include <cstring>

#include "host/cell_rects.h"

namespace host {

ShownScreen::ShownScreen()
    : pixels_(static_cast<size_t>(Screen::kWidth) * Screen::kHeight), tile_indices_(ScreenChanges::Tiles().size()) {}

std::vector<IntRect> ShownScreen::Take(const Screen& screen, const ScreenChanges& changes,
                                       const uint32_t (&colors)[256]) {
  Indices recoloured;
  for (size_t i = 0; i < colors_.size(); ++i) {
    // Before the first picture no entry counts as recoloured, since the whole screen is returned
    // anyway.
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
  // Each tile that looks different gives the box of what differs in it.
  ScreenChanges::Tiles differing;
  std::array<IntRect, ScreenChanges::kColumns * ScreenChanges::kRows> boxes;
  for (size_t tile = 0; tile < differing.size(); ++tile) {
    IntRect& box = boxes[tile];
    box = changes.tiles[tile] ? CopyChangedPixels(screen, tile) : IntRect{};
    // Runs after the copy, so the palette test sees the tile's new pixels. A recoloured index may
    // lie anywhere in the tile, so the whole tile replaces the narrower box.
    if (recoloured.any() && UsesAny(tile, recoloured)) box = ScreenChanges::TileArea(tile);
    differing[tile] = box.HasArea();
  }
  // Tiles joined into rectangles, each cut down to the boxes inside it.
  std::vector<IntRect> areas = JoinTiles(differing);
  for (IntRect& area : areas) {
    IntRect inside;
    // Dividing by kTile turns pixel edges back into tile numbers, which relies on the joined areas
    // ending on tile borders.
    for (int row = area.top / kTile; row < area.bottom / kTile; ++row) {
      for (int column = area.left / kTile; column < area.right / kTile; ++column) {
        inside = Unite(inside, boxes[static_cast<size_t>(row * ScreenChanges::kColumns + column)]);
      }
    }
    area = inside;
  }
  return areas;
}

IntRect ShownScreen::CopyChangedPixels(const Screen& screen, size_t tile) {
  const IntRect area = ScreenChanges::TileArea(tile);
  IntRect changed;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* now = screen.Pixels().Row(y) + area.left;
    uint8_t* shown = pixels_.data() + static_cast<size_t>(y) * Screen::kWidth + area.left;
    // Skipping equal rows also guarantees that both scans below stop at a differing pixel.
    if (std::memcmp(now, shown, kTile) == 0) continue;
    int first = 0, last = kTile - 1;
    while (now[first] == shown[first]) ++first;
    while (now[last] == shown[last]) --last;
    std::memcpy(shown + first, now + first, static_cast<size_t>(last - first + 1));
    // Right and bottom are exclusive: with area.left 0, first 3 and last 5, the box spans x 3 to 6
    // and three bytes are copied.
    const IntRect row{area.left + first, y, area.left + last + 1, y + 1};
    changed = Unite(changed, row);
  }
  // Only drops the cached index set; UsesAny rebuilds it when a later palette change needs it.
  if (changed.HasArea()) indices_counted_.reset(tile);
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
