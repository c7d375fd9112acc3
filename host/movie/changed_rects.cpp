#include "host/movie/changed_rects.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr int32_t kBlock = 4;

bool BlockDiffers(const uint8_t* before, const uint8_t* after, int32_t width, int32_t height, int32_t x, int32_t y) {
  const int32_t columns = std::min(kBlock, width - x);
  for (int32_t row = y; row < std::min(y + kBlock, height); ++row) {
    const size_t at = static_cast<size_t>(row) * width + x;
    if (std::memcmp(before + at, after + at, static_cast<size_t>(columns)) != 0) return true;
  }
  return false;
}

MovieRect BoundingBox(const std::vector<MovieRect>& rects) {
  MovieRect box = rects.front();
  int32_t right = box.left + box.width, bottom = box.top + box.height;
  for (const MovieRect& rect : rects) {
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    right = std::max(right, rect.left + rect.width);
    bottom = std::max(bottom, rect.top + rect.height);
  }
  box.width = right - box.left;
  box.height = bottom - box.top;
  return box;
}

}  // namespace

std::vector<MovieRect> ChangedBlockRects(const uint8_t* before, const uint8_t* after, int32_t width, int32_t height) {
  std::vector<MovieRect> rects;
  // Rectangles that reach down to the row of blocks above the current one; a
  // run with the same columns extends one of them.
  std::vector<size_t> open, still_open;
  for (int32_t y = 0; y < height; y += kBlock) {
    const int32_t row_height = std::min(kBlock, height - y);
    still_open.clear();
    for (int32_t x = 0; x < width;) {
      if (!BlockDiffers(before, after, width, height, x, y)) {
        x += kBlock;
        continue;
      }
      int32_t end = x + kBlock;
      while (end < width && BlockDiffers(before, after, width, height, end, y)) end += kBlock;
      const MovieRect run{x, y, std::min(end, width) - x, row_height};
      auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
        return rects[i].left == run.left && rects[i].width == run.width;
      });
      if (above != open.end()) {
        rects[*above].height += row_height;
        still_open.push_back(*above);
      } else {
        still_open.push_back(rects.size());
        rects.push_back(run);
      }
      x = end;
    }
    open.swap(still_open);
  }
  if (rects.size() > kMaxChangedRects) return {BoundingBox(rects)};
  return rects;
}

}  // namespace host
