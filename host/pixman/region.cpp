/*
 * Keeps a set of pixels as rectangles in a pixman region behind a private pointer. A plain
 * rectangle goes to pixman directly, while ellipses and polygons are cut into boxes one pixel
 * high, row by row, which SetBoxes joins into a region. Right and bottom edges are exclusive
 * throughout. Unite, Subtract and Intersect write into the object they are called on and leave it
 * empty when pixman reports failure.
 */
#include "host/region.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {
namespace {

// Rows beyond this distance from the origin are not scan converted: no picture
// of the program comes near it, and it bounds the work a corrupt shape causes.
constexpr int kScanLimit = 1 << 16;

pixman_box32_t Box(int left, int top, int right, int bottom) { return pixman_box32_t{left, top, right, bottom}; }

// Puts swapped edges in order, so (10, 0, 4, 5) becomes (4, 0, 10, 5). Zero width or height
// survives, so callers still test for area.
IntRect Normalised(const IntRect& rect) {
  return IntRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom)};
}

}  // namespace

// Holds an initialised pixman region for its whole life. Copying is deleted because a memberwise
// copy would share the box storage and free it twice.
struct Region::Impl {
  pixman_region32_t region;
  Impl() { pixman_region32_init(&region); }
  ~Impl() { pixman_region32_fini(&region); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Releases the old contents first, as pixman's init calls overwrite the structure without
  // freeing it. With no boxes or a failed init the region is set up again as empty, so the
  // destructor still has something valid to release.
  void SetBoxes(const std::vector<pixman_box32_t>& boxes) {
    pixman_region32_fini(&region);
    if (boxes.empty() || !pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()))) {
      pixman_region32_init(&region);
    }
  }
};

Region::Region() : impl_(std::make_unique<Impl>()) {}
Region::~Region() = default;

Region::Region(const Region& other) : impl_(std::make_unique<Impl>()) {
  pixman_region32_copy(&impl_->region, &other.impl_->region);
}

Region& Region::operator=(const Region& other) {
  if (this != &other) pixman_region32_copy(&impl_->region, &other.impl_->region);
  return *this;
}

Region::Region(Region&& other) noexcept : impl_(std::make_unique<Impl>()) { std::swap(impl_, other.impl_); }

// The source takes over this object's old pixels, and both stay usable.
Region& Region::operator=(Region&& other) noexcept {
  std::swap(impl_, other.impl_);
  return *this;
}

Region Region::FromRect(const IntRect& rect) {
  Region result;
  IntRect r = Normalised(rect);
  // The new region is empty and owns no box storage yet, so initialising it a second time leaks
  // nothing.
  if (r.HasArea())
    pixman_region32_init_rect(&result.impl_->region, r.left, r.top, static_cast<unsigned>(r.Width()),
                              static_cast<unsigned>(r.Height()));
  return result;
}

Region Region::FromEllipse(const IntRect& bounds) {
  Region result;
  IntRect r = Normalised(bounds);
  if (!r.HasArea()) return result;
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double rx = r.Width() / 2.0;
  const double ry = r.Height() / 2.0;
  std::vector<pixman_box32_t> boxes;
  for (int y = std::max(r.top, -kScanLimit); y < std::min(r.bottom, kScanLimit); ++y) {
    // Each row is sampled at its centre. For bounds (0, 0, 4, 4), row 0 gives dy = -0.75 and half
    // = 1.32, so the edges 0.68 and 3.32 round to 1 and 3.
    double dy = (y + 0.5 - cy) / ry;
    double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    int left = static_cast<int>(std::lround(cx - half));
    int right = static_cast<int>(std::lround(cx + half));
    if (right > left) boxes.push_back(Box(left, y, right, y + 1));
  }
  result.impl_->SetBoxes(boxes);
  return result;
}

Region Region::FromPolygon(const IntPoint* points, size_t count) {
  Region result;
  if (!points || count < 3) return result;
  int top = points[0].y, bottom = points[0].y;
  for (size_t i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  top = std::max(top, -kScanLimit);
  bottom = std::min(bottom, kScanLimit);
  std::vector<pixman_box32_t> boxes;
  std::vector<double> crossings;
  for (int y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < count; ++i) {
      const IntPoint& a = points[i];
      const IntPoint& b = points[(i + 1) % count];
      // Vertices are whole numbers and yc ends in .5, so no vertex lies on the line. Horizontal
      // edges are skipped here, which keeps the division below from dividing by zero, and a closed
      // outline gives an even number of crossings.
      if ((a.y <= yc) == (b.y <= yc)) continue;  // the edge does not cross this row's centre line
      crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit (even-odd rule), so doubly covered areas become
    // holes.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centre x + 0.5 lies in [from, to).
      int left = static_cast<int>(std::ceil(crossings[i] - 0.5));
      // Crossings 1.5 and 4.2 give left 1 and right 4, hence pixels 1 to 3.
      int right = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
      if (right > left) boxes.push_back(Box(left, y, right, y + 1));
    }
  }
  result.impl_->SetBoxes(boxes);
  return result;
}

bool Region::IsEmpty() const { return !pixman_region32_not_empty(&impl_->region); }

IntRect Region::Bounds() const {
  if (IsEmpty()) return IntRect{};
  const pixman_box32_t* box = pixman_region32_extents(&impl_->region);
  return IntRect{box->x1, box->y1, box->x2, box->y2};
}

std::vector<IntRect> Region::Rectangles() const {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&impl_->region, &count);
  std::vector<IntRect> result;
  result.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) result.push_back(IntRect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return result;
}

void Region::Unite(const Region& other) {
  // The destination may also be a source in pixman.
  if (!pixman_region32_union(&impl_->region, &impl_->region, &other.impl_->region)) *this = Region();
}

void Region::Subtract(const Region& other) {
  if (!pixman_region32_subtract(&impl_->region, &impl_->region, &other.impl_->region)) *this = Region();
}

void Region::Intersect(const Region& other) {
  if (!pixman_region32_intersect(&impl_->region, &impl_->region, &other.impl_->region)) *this = Region();
}

void Region::Offset(int dx, int dy) { pixman_region32_translate(&impl_->region, dx, dy); }

// Pixman keeps its boxes in one canonical form, so equal pixel sets match however they were built.
bool Region::Equals(const Region& other) const { return pixman_region32_equal(&impl_->region, &other.impl_->region); }

bool Region::ContainsPoint(int x, int y) const { return pixman_region32_contains_point(&impl_->region, x, y, nullptr); }

bool Region::OverlapsRect(const IntRect& rect) const {
  IntRect r = Normalised(rect);
  if (!r.HasArea()) return false;
  pixman_box32_t box = Box(r.left, r.top, r.right, r.bottom);
  // Partial overlap counts too; merely touching edges does not.
  return pixman_region32_contains_rectangle(&impl_->region, &box) != PIXMAN_REGION_OUT;
}

}  // namespace host
