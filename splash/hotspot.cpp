#include "splash/hotspot.h"

#include <algorithm>
#include <cstdint>

namespace lumiscreen {

cVSXHotspot::cVSXHotspot(const cVSXHotspotRecord& record) : url_(record.url) {
  size_t count = std::min(record.points.size(), static_cast<size_t>(kMaxHotspotPoints));
  points_.assign(record.points.begin(), record.points.begin() + static_cast<std::ptrdiff_t>(count));
}

bool cVSXHotspot::Contains(int x, int y) const {
  if (points_.size() < 3) return false;
  // Work in half-pixel units so that the pixel centre (2x + 1, 2y + 1) and the
  // corners are all integers; a centre never lies on a horizontal edge.
  const int64_t px = 2 * int64_t{x} + 1;
  const int64_t py = 2 * int64_t{y} + 1;
  bool inside = false;
  for (size_t i = 0, j = points_.size() - 1; i < points_.size(); j = i++) {
    const int64_t xi = 2 * int64_t{points_[i].x}, yi = 2 * int64_t{points_[i].y};
    const int64_t xj = 2 * int64_t{points_[j].x}, yj = 2 * int64_t{points_[j].y};
    if ((yi > py) == (yj > py)) continue;
    // The edge crosses the centre's row; count it when the crossing lies right of the centre:
    // px < xi + (py - yi) * (xj - xi) / (yj - yi), compared without division.
    int64_t lhs = (px - xi) * (yj - yi);
    int64_t rhs = (py - yi) * (xj - xi);
    bool crossing_right = yj > yi ? lhs < rhs : lhs > rhs;
    if (crossing_right) inside = !inside;
  }
  return inside;
}

}  // namespace lumiscreen
