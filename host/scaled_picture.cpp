/*
 * Maps the screen onto a window through a centred placement and two lookup tables, all computed by
 * Resize, which therefore has to run first. Convert turns a screen area into a window area and
 * fills it by table lookup and colour; FillBorder covers the rest of the window. FirstShowing
 * inverts the tables' rounding, so a partial conversion touches just the pixels that show the
 * area.
 */
#include "host/scaled_picture.h"

#include <algorithm>

namespace host {
namespace {

// The first of `count` window pixels (scaled from `source` pixels) that shows
// source pixel `index` or one after it.
int FirstShowing(int64_t index, int count, int source) {
  // Rounds up where the tables round down. With 960 columns for 640, source pixel 1 gives (960 +
  // 639) / 640 = 2, and column 2 is the first where x * 640 / 960 reaches 1.
  return static_cast<int>((index * count + source - 1) / source);
}

}  // namespace

bool ScaledPicture::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  IntRect placed{0, 0, width, static_cast<int>(int64_t{width} * Screen::kHeight / Screen::kWidth)};
  // When fitting the width comes out too tall, the height decides: a 1000x600 window would need
  // 750 rows, so it gets an 800x600 picture with 100 columns free at each side.
  if (placed.bottom > height)
    placed = {0, 0, static_cast<int>(int64_t{height} * Screen::kWidth / Screen::kHeight), height};
  const int left = (width - placed.right) / 2, top = (height - placed.bottom) / 2;
  placed_ = {left, top, left + placed.right, top + placed.bottom};
  source_columns_.resize(static_cast<size_t>(placed_.Width()));
  for (int x = 0; x < placed_.Width(); ++x) {
    source_columns_[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * Screen::kWidth / placed_.Width());
  }
  source_rows_.resize(static_cast<size_t>(placed_.Height()));
  for (int y = 0; y < placed_.Height(); ++y) {
    source_rows_[static_cast<size_t>(y)] = static_cast<int>(int64_t{y} * Screen::kHeight / placed_.Height());
  }
  return true;
}

IntRect ScaledPicture::WindowArea(const IntRect& area) const {
  const IntRect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, Screen::kWidth),
                        std::min(area.bottom, Screen::kHeight)};
  if (!clipped.HasArea() || !placed_.HasArea()) return {};
  const int w = placed_.Width(), h = placed_.Height();
  // Exclusive edges map like the others, so neighbouring areas meet without gap or overlap. In a
  // shrunken window the result may be empty: at 320 columns, screen column 1 alone gives 1 to 1.
  return {placed_.left + FirstShowing(clipped.left, w, Screen::kWidth),
          placed_.top + FirstShowing(clipped.top, h, Screen::kHeight),
          placed_.left + FirstShowing(clipped.right, w, Screen::kWidth),
          placed_.top + FirstShowing(clipped.bottom, h, Screen::kHeight)};
}

IntPoint ScaledPicture::ToScreen(int x, int y) const {
  if (!placed_.HasArea()) return {-1, -1};
  return {static_cast<int>(int64_t{x - placed_.left} * Screen::kWidth / placed_.Width()),
          static_cast<int>(int64_t{y - placed_.top} * Screen::kHeight / placed_.Height())};
}

IntRect ScaledPicture::Convert(const Screen& screen, const IntRect& area, const uint32_t (&colors)[256],
                               uint8_t* pixels, size_t pitch) const {
  const IntRect window = WindowArea(area);
  for (int y = window.top; y < window.bottom; ++y) {
    const int source_row = source_rows_[static_cast<size_t>(y - placed_.top)];
    // `pixels` is the whole window, so x and y count from its corner, while the tables count from
    // the placement's.
    auto* target = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
    // A row that shows the same screen row as the one above is a copy of it.
    if (y > window.top && source_row == source_rows_[static_cast<size_t>(y - 1 - placed_.top)]) {
      // The row above window.top was not written in this call and may hold old colours, so the
      // first row is not copied from it.
      const auto* above = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y - 1) * pitch);
      std::copy(above + window.left, above + window.right, target + window.left);
      continue;
    }
    const uint8_t* source = screen.Pixels().Row(source_row);
    for (int x = window.left; x < window.right; ++x) {
      target[x] = colors[source[source_columns_[static_cast<size_t>(x - placed_.left)]]];
    }
  }
  return window;
}

void ScaledPicture::FillBorder(uint32_t black, uint8_t* pixels, size_t pitch) const {
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
    if (y < placed_.top || y >= placed_.bottom) {
      std::fill(row, row + width_, black);
      continue;
    }
    std::fill(row, row + placed_.left, black);
    std::fill(row + placed_.right, row + width_, black);
  }
}

}  // namespace host
