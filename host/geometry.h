#pragma once
// Plain geometry records that the host layer speaks in. Rectangles exclude their
// right and bottom edges.
#include <algorithm>
#include <climits>

namespace host {

struct IntPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

// A wide sum held at the ends of the int range.
inline int SaturatedInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

struct IntRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Held at the ends of the int range for edges that lie further apart.
  int Width() const { return Span(left, right); }
  int Height() const { return Span(top, bottom); }
  bool HasArea() const { return right > left && bottom > top; }
  friend bool operator==(const IntRect&, const IntRect&) = default;

 private:
  static int Span(int from, int to) { return SaturatedInt(static_cast<long long>(to) - from); }
};

// The smallest rectangle holding both; one without area adds nothing.
inline IntRect Unite(const IntRect& a, const IntRect& b) {
  if (!a.HasArea()) return b;
  if (!b.HasArea()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace host
