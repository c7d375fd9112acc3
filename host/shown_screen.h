#pragma once
// What a window last showed of the screen, so that a presenter sends only the
// pixels whose colour really changed: a copy of the whole frame that repeats
// most of its pixels, or a palette change of a few entries (colour cycling),
// touches only the places that look different. Changes come back as tiles
// joined into a few rectangles, each cut down to what differs in it, so two
// things moving far apart do not send everything between them.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "host/geometry.h"
#include "host/screen.h"

namespace host {

class ShownScreen {
 public:
  // Above this many rectangles their bounding box is sent instead.
  static constexpr size_t kMostAreas = 32;

  ShownScreen();

  // The areas of the screen that now look different from what was last
  // shown, given what the screen says changed and the colours of its
  // indices; the screen as it is now becomes what is shown. The whole screen
  // when nothing was shown yet.
  std::vector<IntRect> Take(const Screen& screen, const ScreenChanges& changes, const uint32_t (&colors)[256]);
  // The next Take gives the whole screen.
  void Forget() { known_ = false; }

 private:
  using Indices = std::bitset<256>;
  static constexpr int kTile = ScreenChanges::kTile;

  // Copies the pixels of a tile that differ from the shown copy; the box
  // around them (no area when none did).
  IntRect CopyChangedPixels(const Screen& screen, size_t tile);
  // Whether the shown tile uses one of `indices`.
  bool UsesAny(size_t tile, const Indices& indices);
  static std::vector<IntRect> JoinTiles(const ScreenChanges::Tiles& tiles);

  bool known_ = false;
  std::vector<uint8_t> pixels_;
  std::array<uint32_t, 256> colors_{};
  // The indices each shown tile uses, counted when a palette change asks
  // and counted again only after the tile's pixels changed.
  std::vector<Indices> tile_indices_;
  ScreenChanges::Tiles indices_counted_;
};

}  // namespace host
