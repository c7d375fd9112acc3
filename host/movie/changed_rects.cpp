/*
 * Tests 4x4 blocks of two byte-per-pixel pictures for a differing byte and leaves the joining of
 * marked blocks to JoinMarkedCells, whose edge pairs become positions with sizes.
 */
#include "host/movie/changed_rects.h"

#include <algorithm>
#include <cstring>

#include "host/cell_rects.h"

namespace host {
namespace {

constexpr int32_t kBlock = 4;

bool BlockDiffers(const uint8_t* before, const uint8_t* after, int32_t width, int32_t height, int32_t x, int32_t y) {
  // Blocks at the right and bottom edges are cut to the picture: at width 10 the block at x = 8
  // compares 2 columns, so it does not run on into the next row.
  const int32_t columns = std::min(kBlock, width - x);
  for (int32_t row = y; row < std::min(y + kBlock, height); ++row) {
    const size_t at = static_cast<size_t>(row) * width + x;
    if (std::memcmp(before + at, after + at, static_cast<size_t>(columns)) != 0) return true;
  }
  return false;
}

}  // namespace

std::vector<MovieRect> ChangedBlockRects(const uint8_t* before, const uint8_t* after, int32_t width, int32_t height) {
  std::vector<MovieRect> rects;
  const auto differs = [&](int column, int row) {
    return BlockDiffers(before, after, width, height, column * kBlock, row * kBlock);
  };
  for (const IntRect& r : JoinMarkedCells(width, height, kBlock, kMaxChangedRects, differs)) {
    rects.push_back({r.left, r.top, r.Width(), r.Height()});
  }
  return rects;
}

}  // namespace host
