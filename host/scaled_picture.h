#pragma once
// The 640x480 screen as a window of any size shows it: scaled as large as fits
// with its aspect kept, centred, nearest pixel, black around it. A change of a
// few screen pixels converts only the window pixels that show them, so an
// animation costs in proportion to what moves, not to the window's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/geometry.h"
#include "host/screen.h"

namespace host {

class ScaledPicture {
 public:
  // Sets the window's size in pixels; false when it did not change.
  bool Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Where the screen lies in the window.
  const IntRect& Placement() const { return placed_; }

  // The window pixels that show the screen's `area`.
  IntRect WindowArea(const IntRect& area) const;
  // The screen point that a window point shows (outside the screen for points
  // of the border).
  IntPoint ToScreen(int x, int y) const;

  // Writes the window pixels that show the screen's `area` into `pixels`, a
  // window-sized picture of 32-bit pixels `pitch` bytes apart, each screen
  // index taking its value from `colors`. Returns the window area written.
  IntRect Convert(const Screen& screen, const IntRect& area, const uint32_t (&colors)[256], uint8_t* pixels,
                  size_t pitch) const;
  // Writes `black` into the window pixels around the screen.
  void FillBorder(uint32_t black, uint8_t* pixels, size_t pitch) const;

 private:
  int width_ = 0;
  int height_ = 0;
  IntRect placed_;
  // The screen column of each window column of the placement, and the row of each row.
  std::vector<int> source_columns_;
  std::vector<int> source_rows_;
};

}  // namespace host
