#pragma once
// Plain geometry records that the host layer speaks in. Rectangles exclude their
// right and bottom edges.
#include <algorithm>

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

// The smallest rectangle holding both; one without area adds nothing.
inline IntRect Unite(const IntRect& a, const IntRect& b) {
  if (!a.HasArea()) return b;
  if (!b.HasArea()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace host
