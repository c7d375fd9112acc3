#pragma once
// An area of the plane made of pixels, with the set operations of window-system
// regions: rectangles, ellipses and even-odd polygons, union, difference,
// intersection, bounds and tests. Stored as a pixman region.
#include <cstddef>
#include <memory>
#include <vector>

#include "host/geometry.h"

namespace host {

class Region {
 public:
  Region();  // empty
  ~Region();
  Region(const Region& other);
  Region& operator=(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(Region&& other) noexcept;

  // A rectangle; swapped edges are put in order, and a rectangle without area is empty.
  static Region FromRect(const IntRect& rect);
  // The ellipse inscribed in the rectangle.
  static Region FromEllipse(const IntRect& bounds);
  // The pixels whose centres lie inside the polygon by the even-odd rule.
  static Region FromPolygon(const IntPoint* points, size_t count);

  bool IsEmpty() const;
  // Bounding box; all zero when empty.
  IntRect Bounds() const;
  std::vector<IntRect> Rectangles() const;

  void Unite(const Region& other);
  void Subtract(const Region& other);
  void Intersect(const Region& other);
  void Offset(int dx, int dy);

  bool Equals(const Region& other) const;
  bool ContainsPoint(int x, int y) const;
  // Whether any pixel of the rectangle lies in the region.
  bool OverlapsRect(const IntRect& rect) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
