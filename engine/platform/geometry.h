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

  void Set(int32_t left, int32_t top, int32_t right, int32_t bottom) { *this = ZQRect(left, top, right, bottom); }
  void Assign(const ZQRect& other) { *this = other; }

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Right() const { return right_; }
  int32_t Bottom() const { return bottom_; }
  int32_t Width() const { return right_ - left_; }
  int32_t Height() const { return bottom_ - top_; }
  void SetBottom(int32_t bottom) { bottom_ = bottom; }

  void Inset(int32_t dx, int32_t dy);
  // Moves the rectangle; the empty rectangle stays where it is.
  void Offset(int32_t dx, int32_t dy);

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
