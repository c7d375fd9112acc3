#pragma once
// Plain geometry records that the host layer speaks in. Rectangles exclude their
// right and bottom edges.

namespace host {

struct IntPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct IntRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool HasArea() const { return right > left && bottom > top; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

}  // namespace host
