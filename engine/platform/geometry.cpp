/*
 * Rectangle arithmetic and set operations on regions. Rectangle edges are moved and measured in 64
 * bits and then held in the 32-bit range, and the empty rectangle is recognised by equality with
 * kEmpty, so operations test for it before they touch the edges. A region owns its host area
 * through a pointer, with null meaning unset; Subtract and Intersect return it to unset when
 * nothing is left. The const forms copy the object and run the in-place form on the copy.
 */
#include "engine/platform/geometry.h"

#include <algorithm>
#include <vector>

const ZQRect ZQRect::kEmpty{0, 0, -1, -1};

namespace {

// Stricter than IsNotEmpty: (5, 5, 5, 9) is not the empty rectangle, yet has no area.
bool HasArea(const ZQRect& r) { return r.Width() > 0 && r.Height() > 0; }

}  // namespace

// Negative amounts grow the rectangle. Edges may cross: (0, 0, 10, 10) inset by 6 becomes (6, 6,
// 4, 4).
void ZQRect::Inset(int32_t dx, int32_t dy) {
  left_ = ZQSaturatedSum(left_, dx);
  top_ = ZQSaturatedSum(top_, dy);
  // Widened before negating, since -INT32_MIN does not fit in 32 bits.
  right_ = ZQSaturatedSum(right_, -int64_t{dx});
  bottom_ = ZQSaturatedSum(bottom_, -int64_t{dy});
}

namespace {

// The lower edge limits moves down and the higher edge moves up, whichever of a and b that is.
// Edges 0 and 100 with a delta of 3000000000 give 2147483547, which puts the far edge exactly on
// INT32_MAX.
int64_t FitAxis(int32_t a, int32_t b, int64_t delta) {
  return std::clamp<int64_t>(delta, int64_t{INT32_MIN} - std::min(a, b), int64_t{INT32_MAX} - std::max(a, b));
}

}  // namespace

ZQRect ZQRect::Placed(int64_t left, int64_t top, int64_t width, int64_t height) {
  const int32_t w = ZQSaturate(width), h = ZQSaturate(height);
  // Built at the origin so that Offset does the fitting. A size of -1 by -1 makes the empty
  // rectangle, which then stays there.
  ZQRect placed(0, 0, w, h);
  placed.Offset(left, top);
  return placed;
}

void ZQRect::FitOffset(int64_t& dx, int64_t& dy) const {
  dx = FitAxis(left_, right_, dx);
  dy = FitAxis(top_, bottom_, dy);
}

void ZQRect::Offset(int64_t dx, int64_t dy) {
  // Moved by 5, the empty rectangle would be (5, 5, 4, 4) and no longer equal kEmpty.
  if (!IsNotEmpty()) return;
  FitOffset(dx, dy);
  left_ = static_cast<int32_t>(left_ + dx);
  top_ = static_cast<int32_t>(top_ + dy);
  right_ = static_cast<int32_t>(right_ + dx);
  bottom_ = static_cast<int32_t>(bottom_ + dy);
}

ZQPoint CentredIn(const ZQRect& outer, const ZQRect& inner) {
  const auto centred = [](int64_t low, int64_t high, int64_t inner_low, int64_t inner_high) {
    // Outer 0 to 10 and inner 0 to 15 give -5 / 2 = -2, so the larger inner one starts at -2.
    return ZQSaturatedSum(low, ((high - low) - (inner_high - inner_low)) / 2);
  };
  return ZQPoint(centred(outer.Left(), outer.Right(), inner.Left(), inner.Right()),
                 centred(outer.Top(), outer.Bottom(), inner.Top(), inner.Bottom()));
}

bool ZQRect::ContainsPoint(const ZQPoint& point) const {
  return IsNotEmpty() && left_ <= point.X() && point.X() < right_ && top_ <= point.Y() && point.Y() < bottom_;
}

bool ZQRect::Overlaps(const ZQRect& other) const {
  // Area is not required: (5, 5, 5, 5) overlaps (0, 0, 10, 10).
  return left_ < other.right_ && other.left_ < right_ && top_ < other.bottom_ && other.top_ < bottom_;
}

void ZQRect::Intersect(const ZQRect& other) {
  if (!IsNotEmpty()) return;
  // For disjoint rectangles these edges cross: spans 0 to 10 and 20 to 30 give left 20 and right
  // 10, a negative width that HasArea turns down.
  ZQRect common(std::max(left_, other.left_), std::max(top_, other.top_), std::min(right_, other.right_),
                std::min(bottom_, other.bottom_));
  *this = other.IsNotEmpty() && HasArea(common) ? common : kEmpty;
}

ZQRect ZQRect::Intersection(const ZQRect& other) const {
  ZQRect result = *this;
  result.Intersect(other);
  return result;
}

ZQRect ZQRect::Union(const ZQRect& other) const {
  if (!IsNotEmpty()) return other;
  if (!other.IsNotEmpty()) return *this;
  // Window-system union: a rectangle without area counts as nothing; two such give all zeros.
  if (!HasArea(*this)) return HasArea(other) ? other : ZQRect(0, 0, 0, 0);
  if (!HasArea(other)) return *this;
  return ZQRect(std::min(left_, other.left_), std::min(top_, other.top_), std::max(right_, other.right_),
                std::max(bottom_, other.bottom_));
}

// Equality comes first because the union of an arealess rectangle with itself is all zeros. The
// empty rectangle is inside every other.
bool ZQRect::IsInside(const ZQRect& other) const { return Equals(other) || Union(other).Equals(other); }

bool ZQRect::IntersectsRegion(const ZQRegion& region) const {
  return Width() >= 0 && Height() >= 0 && region.IsSet() && region.Area()->OverlapsRect(ToHost());
}

bool ZQRect::IsInsideRegion(const ZQRegion& region) const {
  if (!IsNotEmpty()) return true;
  if (!region.IsSet()) return false;
  // Works on a copy: the rectangle is inside exactly when adding it changes nothing.
  host::Region united = *region.Area();
  united.Unite(host::Region::FromRect(ToHost()));
  return united.Equals(*region.Area());
}

ZQRegion::ZQRegion(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic) {
  Set(left, top, right, bottom, elliptic);
}

ZQRegion::ZQRegion(const ZQRect& rect, bool elliptic)
    : ZQRegion(rect.Left(), rect.Top(), rect.Right(), rect.Bottom(), elliptic) {}

ZQRegion::ZQRegion(const ZQRegion& other) { Assign(other); }

ZQRegion& ZQRegion::operator=(const ZQRegion& other) {
  Assign(other);
  return *this;
}

void ZQRegion::Set(int32_t left, int32_t top, int32_t right, int32_t bottom, bool elliptic) {
  host::IntRect bounds{left, top, right, bottom};
  // The region counts as set afterwards even if the bounds enclose no pixels.
  area_ = std::make_unique<host::Region>(elliptic ? host::Region::FromEllipse(bounds) : host::Region::FromRect(bounds));
}

void ZQRegion::SetRect(const ZQRect& rect) { Set(rect.Left(), rect.Top(), rect.Right(), rect.Bottom(), false); }

void ZQRegion::SetPolygon(const ZQPoint* points, int count) {
  std::vector<host::IntPoint> vertices;
  // Null points or a count below 1 leave no vertices, and the region is still set.
  for (int i = 0; points && i < count; ++i) vertices.push_back(points[i].ToHost());
  area_ = std::make_unique<host::Region>(host::Region::FromPolygon(vertices.data(), vertices.size()));
}

void ZQRegion::Assign(const ZQRegion& other) {
  if (this == &other) return;
  if (other.IsSet()) {
    area_ = std::make_unique<host::Region>(*other.area_);
  } else {
    Clear();
  }
}

ZQRect ZQRegion::Bounds() const {
  if (!IsSet()) return ZQRect::kEmpty;
  host::IntRect box = area_->Bounds();
  return ZQRect(box.left, box.top, box.right, box.bottom);
}

bool ZQRegion::Intersects(const ZQRegion& other) const {
  // An unset region on this side intersects everything, while an unset argument meets a set region
  // as nothing, so swapping the two can change the answer.
  if (!IsSet() || this == &other) return true;
  if (!other.IsSet()) return false;
  host::Region common = *area_;
  common.Intersect(*other.area_);
  return !common.IsEmpty();
}

void ZQRegion::Unite(const ZQRegion& other) {
  if (!IsSet()) {
    Assign(other);
  } else if (other.IsSet()) {
    area_->Unite(*other.area_);
  }
}

void ZQRegion::Subtract(const ZQRegion& other) {
  if (!IsSet() || !other.IsSet()) return;
  area_->Subtract(*other.area_);
  // Keeps an exhausted region unset, so IsSet tells whether pixels remain after a subtraction.
  if (area_->IsEmpty()) Clear();
}

void ZQRegion::Intersect(const ZQRegion& other) {
  if (!IsSet()) return;
  // Nothing is common with an unset region, so this one becomes unset too.
  if (!other.IsSet()) return Clear();
  area_->Intersect(*other.area_);
  if (area_->IsEmpty()) Clear();
}

ZQRegion ZQRegion::Difference(const ZQRegion& other) const {
  ZQRegion result(*this);
  result.Subtract(other);
  return result;
}

ZQRegion ZQRegion::Intersection(const ZQRegion& other) const {
  ZQRegion result(*this);
  result.Intersect(other);
  return result;
}

void ZQRegion::Offset(int32_t dx, int32_t dy) {
  if (IsSet()) area_->Offset(dx, dy);
}
