#pragma once
// The engine's small value types: points, rectangles (right and bottom edges
// excluded, with a distinguished empty rectangle), colours (channels or a
// palette index) and regions (possibly unset).
#include <cstdint>
#include <memory>
#include <optional>

#include "host/geometry.h"
#include "host/region.h"

class ZQRegion;

// Numbers that scripts give (coordinates, sizes, indices) may lie anywhere in
// the 32-bit range: sums of them are computed wide and held at the ends of the
// range instead of wrapping round (an object placed far off stays far off).
constexpr int32_t ZQSaturate(int64_t value) {
  return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}
constexpr int32_t ZQSaturatedSum(int64_t a, int64_t b) { return ZQSaturate(a + b); }
// The same for wide values that must go past the 32-bit ends (a move's
// position and step): held at the ends of the 64-bit range.
constexpr int64_t ZQSaturatedWideSum(int64_t a, int64_t b) {
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
  return a + b;
}

class ZQPoint {
 public:
  ZQPoint() = default;
  ZQPoint(int32_t x, int32_t y) : x_(x), y_(y) {}

  void Set(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }
  void Assign(const ZQPoint& other) { *this = other; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  host::IntPoint ToHost() const { return {x_, y_}; }
  friend bool operator==(const ZQPoint&, const ZQPoint&) = default;

 private:
  int32_t x_ = 0;
  int32_t y_ = 0;
};

class ZQRect {
 public:
  // The empty rectangle (0, 0, -1, -1). "Empty" always means equal to it, not a zero area.
  static const ZQRect kEmpty;

  ZQRect() = default;
  ZQRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom) {}

  // A rectangle of the size at (left, top), or as near it as the coordinate
  // range lets a rectangle of that size lie.
  static ZQRect Placed(int64_t left, int64_t top, int64_t width, int64_t height);

  void Set(int32_t left, int32_t top, int32_t right, int32_t bottom) { *this = ZQRect(left, top, right, bottom); }
  void Assign(const ZQRect& other) { *this = other; }

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Right() const { return right_; }
  int32_t Bottom() const { return bottom_; }
  int32_t Width() const { return ZQSaturatedSum(right_, -int64_t{left_}); }
  int32_t Height() const { return ZQSaturatedSum(bottom_, -int64_t{top_}); }
  void SetBottom(int32_t bottom) { bottom_ = bottom; }

  void Inset(int32_t dx, int32_t dy);
  // Shortens a move so that every edge stays in the coordinate range (the
  // rectangle keeps its size).
  void FitOffset(int64_t& dx, int64_t& dy) const;
  // Moves the rectangle, as far as FitOffset lets it; the empty rectangle
  // stays where it is.
  void Offset(int64_t dx, int64_t dy);

  bool IsNotEmpty() const { return !Equals(kEmpty); }
  bool Equals(const ZQRect& other) const { return *this == other; }
  bool ContainsPoint(const ZQPoint& point) const;
  // Strict: rectangles that only touch do not overlap.
  bool Overlaps(const ZQRect& other) const;

  // In place; no common area gives the empty rectangle.
  void Intersect(const ZQRect& other);
  ZQRect Intersection(const ZQRect& other) const;
  ZQRect Union(const ZQRect& other) const;
  bool IsInside(const ZQRect& other) const;

  bool IntersectsRegion(const ZQRegion& region) const;
  bool IsInsideRegion(const ZQRegion& region) const;

  host::IntRect ToHost() const { return {left_, top_, right_, bottom_}; }
  friend bool operator==(const ZQRect&, const ZQRect&) = default;

 private:
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t right_ = -1;
  int32_t bottom_ = -1;
};

// Where a rectangle of the size of `inner` stands centred in `outer`: each
// difference of the sizes halved (toward zero), counted wide and held in the
// coordinate range.
ZQPoint CentredIn(const ZQRect& outer, const ZQRect& inner);

class ZQColor {
 public:
  // Index values besides 0 to 255.
  static constexpr int32_t kUseChannels = -1;
  static constexpr int32_t kNoColor = -2;

  ZQColor() = default;  // black by channels
  explicit ZQColor(int32_t palette_index) : index_(palette_index) {}
  ZQColor(uint16_t red, uint16_t green, uint16_t blue) : red_(red), green_(green), blue_(blue) {}

  uint16_t Red() const { return red_; }
  uint16_t Green() const { return green_; }
  uint16_t Blue() const { return blue_; }
  int32_t Index() const { return index_; }
  void SetRed(uint16_t red) {
    red_ = red;
    index_ = kUseChannels;
  }
  void SetGreen(uint16_t green) {
    green_ = green;
    index_ = kUseChannels;
  }
  void SetBlue(uint16_t blue) {
    blue_ = blue;
    index_ = kUseChannels;
  }
  bool IsNoColor() const { return index_ == kNoColor; }
  friend bool operator==(const ZQColor&, const ZQColor&) = default;

 private:
  uint16_t red_ = 0;
  uint16_t green_ = 0;
  uint16_t blue_ = 0;
  int32_t index_ = kUseChannels;
};

// A region that is either unset or holds an area of pixels. Unset regions take
// part in the set operations mostly as nothing; each operation says how.
class ZQRegion {
 public:
  ZQRegion() = default;  // unset
  ZQRegion(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic = false);
  explicit ZQRegion(const ZQRect& rect, bool elliptic = false);
  ZQRegion(const ZQRegion& other);
  ZQRegion& operator=(const ZQRegion& other);
  ZQRegion(ZQRegion&&) noexcept = default;
  ZQRegion& operator=(ZQRegion&&) noexcept = default;
  ~ZQRegion() = default;

  bool IsSet() const { return area_ != nullptr; }
  void Set(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic = false);
  void SetRect(const ZQRect& rect);
  // An even-odd polygon of `count` vertices.
  void SetPolygon(const ZQPoint* points, int count);
  void Assign(const ZQRegion& other);
  void Clear() { area_.reset(); }

  // Bounding box; the empty rectangle when unset.
  ZQRect Bounds() const;
  ZQRect GetBounds() const { return Bounds(); }

  bool Intersects(const ZQRegion& other) const;
  void Unite(const ZQRegion& other);
  void Subtract(const ZQRegion& other);
  void Intersect(const ZQRegion& other);
  ZQRegion Difference(const ZQRegion& other) const;
  ZQRegion Intersection(const ZQRegion& other) const;
  void Offset(int32_t dx, int32_t dy);

  // The area, or null when unset.
  const host::Region* Area() const { return area_.get(); }
  // A copy of the area, or nothing when unset.
  std::optional<host::Region> ToHost() const { return area_ ? std::optional<host::Region>(*area_) : std::nullopt; }

 private:
  std::unique_ptr<host::Region> area_;
};
