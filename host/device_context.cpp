/*
 * Draws shapes, bitmaps, DIBs and text in software into a Bitmap it does not own. Public drawing
 * calls take logical coordinates and move them by origin_ into target coordinates; solid colours
 * become pixel values through PixelFor. Writing is limited to the rectangles of DrawableArea,
 * either through an AreaPainter or directly through DrawClipped. Both gather the bounds of what
 * they covered, and Changed hands bounds to the change hook. SetTarget has to come first, since
 * nothing is drawn without a target.
 */
#include "host/device_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/dib.h"
#include "host/font.h"

namespace host {
namespace {

// Lines longer than this are first cut to the drawable area, so that a wild
// coordinate cannot make the stepping loop run for billions of steps.
constexpr int kLongLine = 1 << 15;

// Rectangles that do not meet give an empty rectangle instead of one with swapped edges.
IntRect Intersection(const IntRect& a, const IntRect& b) {
  IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return r.HasArea() ? r : IntRect{};
}

// Calls `draw` with each part of `dst` that lies in one of the clip rectangles;
// returns the bounds of all the parts drawn.
template <class Draw>
IntRect DrawClipped(const std::vector<IntRect>& clip, const IntRect& dst, Draw&& draw) {
  IntRect changed;
  for (const IntRect& rect : clip) {
    const IntRect part = Intersection(dst, rect);
    if (!part.HasArea()) continue;
    draw(part);
    changed = Unite(changed, part);
  }
  return changed;
}

IntRect Moved(IntRect r, IntPoint by) { return IntRect{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// Works on raw pixel values: on a palette target the operation combines indices, not the colours
// they stand for.
uint32_t Combine(uint32_t rop, uint32_t destination, uint32_t source) {
  switch (rop) {
    case kRopSourcePaint: return destination | source;
    case kRopSourceAnd: return destination & source;
    case kRopSourceInvert: return destination ^ source;
    default: return source;
  }
}

bool IsKnownRop(uint32_t rop) {
  return rop == kRopSourceCopy || rop == kRopSourcePaint || rop == kRopSourceAnd || rop == kRopSourceInvert;
}

// The caller has to pass a clipped span with left <= right; a negative length would turn into a
// huge size_t in the memset.
void FillRow(Bitmap& bitmap, int y, int left, int right, uint32_t pixel) {
  if (bitmap.Bits() == 8) {
    std::memset(bitmap.Row(y) + left, static_cast<int>(pixel & 0xFF), static_cast<size_t>(right - left));
    return;
  }
  for (int x = left; x < right; ++x) bitmap.SetPixelAt(x, y, pixel);
}

// The pixel values source indices become on a palette-depth or deeper target.
std::array<uint32_t, 256> IndexLookup(std::span<const Rgb> source_colors, const Bitmap& target) {
  std::array<uint32_t, 256> lookup{};
  for (size_t i = 0; i < lookup.size(); ++i) {
    // Indices beyond the source's colour table are treated as Rgb{}, so that any 8-bit value finds
    // an entry.
    const Rgb color = i < source_colors.size() ? source_colors[i] : Rgb{};
    lookup[i] = target.Bits() <= 8 ? static_cast<uint32_t>(MatchColorIndex(target.Colors(), color, static_cast<int>(i)))
                                   : PackRgb(target.Bits(), color);
  }
  return lookup;
}

// Turns colours of deeper sources into target pixels, remembering the last match.
class ColorConverter {
 public:
  explicit ColorConverter(const Bitmap& target) : target_(target) {}
  uint32_t operator()(Rgb color) {
    if (target_.Bits() > 8) return PackRgb(target_.Bits(), color);
    // A run of equal colours costs one palette search. has_last_ is needed because a first colour
    // equal to the initial last_color_ would otherwise return pixel 0 unsearched.
    if (!has_last_ || !(color == last_color_)) {
      last_color_ = color;
      last_pixel_ = static_cast<uint32_t>(NearestColorIndex(target_.Colors(), color));
      has_last_ = true;
    }
    return last_pixel_;
  }

 private:
  const Bitmap& target_;
  bool has_last_ = false;
  Rgb last_color_;
  uint32_t last_pixel_ = 0;
};

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool CutSegment(double& x0, double& y0, double& x1, double& y1, const IntRect& box) {
  // t0 and t1 bound the part of the segment inside the box, as fractions of its length. Each pass
  // handles one side: left, right, top, bottom. Where p is negative the segment enters across that
  // side, where positive it leaves. From x = -10 to 30 with box.left 0, the first pass has p = -40
  // and q = -10, so t0 becomes 0.25 and the start moves to x = 0.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it never crosses it, so it is either wholly beyond
    // it or not limited by it, and the division must be skipped.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  // All four results come from the uncut start point, so they are computed before the reference
  // parameters are overwritten.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  x1 = bx;
  y1 = by;
  return true;
}

}  // namespace

// Fills rectangles of one pixel value inside the drawable area, collecting the changed bounds.
class AreaPainter {
 public:
  // The clip rectangles are worked out once here, so that a caller with many fills, such as Line,
  // does not rebuild the region each time. Later changes to the context's clip do not reach this
  // painter.
  AreaPainter(const DeviceContext& context, Bitmap& target, uint32_t pixel)
      : target_(target), pixel_(pixel), clip_(context.DrawableArea().Rectangles()) {}

  // `rect` in target coordinates.
  void Fill(const IntRect& rect) {
    const IntRect filled = DrawClipped(clip_, rect, [this](const IntRect& part) {
      for (int y = part.top; y < part.bottom; ++y) FillRow(target_, y, part.left, part.right, pixel_);
    });
    changed_ = Unite(changed_, filled);
  }
  bool Empty() const { return clip_.empty(); }
  const IntRect& Changed() const { return changed_; }

 private:
  Bitmap& target_;
  uint32_t pixel_;
  std::vector<IntRect> clip_;
  IntRect changed_;
};

void DeviceContext::SetTarget(Bitmap* target, IntPoint origin, std::optional<Region> area) {
  // Only the pointer is kept, so the bitmap has to outlive its use here.
  target_ = target;
  origin_ = origin;
  area_ = std::move(area);
}

Region DeviceContext::DrawableArea() const {
  if (!HasTarget()) return Region();
  Region area = Region::FromRect(target_->Bounds());
  // area_ is already in target coordinates, while clip_ is logical and has to be moved by the
  // origin before it can be intersected.
  if (area_) area.Intersect(*area_);
  if (clip_) {
    Region clip = *clip_;
    clip.Offset(origin_.x, origin_.y);
    area.Intersect(clip);
  }
  return area;
}

Rgb DeviceContext::PaletteColor(int index) const {
  if (palette_ && index >= 0 && index < kPaletteSize) return palette_->Color(index);
  return Rgb{};
}

// The top byte of the colour selects its meaning. With 1 the low 16 bits are a palette index, so
// 0x01000005 means entry 5; with 2 the colour is matched through the context's palette; otherwise
// the three low bytes are the colour itself.
uint32_t DeviceContext::PixelFor(ColorRef color) const {
  if (!HasTarget()) return 0;
  const uint32_t kind = color >> 24;
  const Rgb rgb{static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16)};
  const int bits = target_->Bits();
  if (kind == 1) {
    const int index = static_cast<int>(color & 0xFFFF);
    if (bits > 8) return PackRgb(bits, PaletteColor(index));
    // With no palette selected the index is taken as the target's own; one beyond the target's
    // table becomes 0.
    if (!palette_) return index < static_cast<int>(target_->Colors().size()) ? static_cast<uint32_t>(index) : 0;
    return static_cast<uint32_t>(MatchColorIndex(target_->Colors(), PaletteColor(index), index));
  }
  if (bits > 8) return PackRgb(bits, rgb);
  // Goes through the palette first, so that the result stands for one of its entries even if the
  // target's table holds a closer colour. Without a palette this kind falls through to the plain
  // nearest match.
  if (kind == 2 && palette_) {
    std::array<Rgb, kPaletteSize> colors;
    for (int i = 0; i < kPaletteSize; ++i) colors[static_cast<size_t>(i)] = palette_->Color(i);
    const int entry = NearestColorIndex(colors, rgb);
    return static_cast<uint32_t>(MatchColorIndex(target_->Colors(), colors[static_cast<size_t>(entry)], entry));
  }
  return static_cast<uint32_t>(NearestColorIndex(target_->Colors(), rgb));
}

void DeviceContext::Changed(const IntRect& target_rect) const {
  // Drawing that was clipped away entirely has empty bounds and is not reported.
  if (change_hook_ && target_rect.HasArea()) change_hook_(target_rect);
}

void DeviceContext::FillRect(const IntRect& rect, ColorRef color) {
  if (!HasTarget()) return;
  AreaPainter painter(*this, *target_, PixelFor(color));
  painter.Fill(Moved(rect, origin_));
  Changed(painter.Changed());
}

void DeviceContext::Rectangle(const IntRect& rect, const Pen& pen, const Brush& brush) {
  if (!HasTarget()) return;
  // The corners may come in any order; they are sorted before the origin is added.
  const IntRect r = Moved(IntRect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                  std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)},
                          origin_);
  if (!r.HasArea()) return;
  IntRect changed;
  const int w = std::max(1, pen.width);
  // The outline's bands are centred on the one-pixel border r.left, r.right - 1, r.top, r.bottom - 1.
  const int before = w / 2;
  // before + after equals w: a pen of 3 gives 1 and 2, so the left band runs from r.left - 1 to
  // r.left + 2.
  const int after = (w + 1) / 2;
  // With a pen the brush stops at the inner edge of the bands, so outline and filling never write
  // the same pixel. Without one it fills the whole rectangle.
  const IntRect inside =
      pen.visible ? IntRect{r.left + after, r.top + after, r.right - 1 - before, r.bottom - 1 - before} : r;
  if (brush.visible && inside.HasArea()) {
    AreaPainter painter(*this, *target_, PixelFor(brush.color));
    painter.Fill(inside);
    changed = painter.Changed();
  }
  if (pen.visible) {
    AreaPainter painter(*this, *target_, PixelFor(pen.color));
    // The bands overlap at the corners, which does no harm because they all write the same pixel
    // value.
    const IntRect outer{r.left - before, r.top - before, r.right - 1 + after, r.bottom - 1 + after};
    painter.Fill(IntRect{outer.left, outer.top, outer.right, r.top + after});
    painter.Fill(IntRect{outer.left, r.bottom - 1 - before, outer.right, outer.bottom});
    painter.Fill(IntRect{outer.left, outer.top, r.left + after, outer.bottom});
    painter.Fill(IntRect{r.right - 1 - before, outer.top, outer.right, outer.bottom});
    changed = Unite(changed, painter.Changed());
  }
  Changed(changed);
}

void DeviceContext::Line(IntPoint from, IntPoint to, const Pen& pen) {
  // The end point is not part of a line, so a line of no length draws nothing.
  if (!HasTarget() || !pen.visible || from == to) return;
  const int w = std::max(1, pen.width);
  // In target coordinates, counted wide. A long segment, or one that starts
  // or ends far off the target, is cut to the target first: the steps below
  // then never leave the int range.
  const long long ax = static_cast<long long>(from.x) + origin_.x, ay = static_cast<long long>(from.y) + origin_.y;
  const long long bx = static_cast<long long>(to.x) + origin_.x, by = static_cast<long long>(to.y) + origin_.y;
  const IntRect target_box = target_->Bounds();
  const auto far_off = [&target_box](long long x, long long y) {
    return x < target_box.left - kLongLine || x > target_box.right + kLongLine || y < target_box.top - kLongLine ||
           y > target_box.bottom + kLongLine;
  };
  // These narrowed values count only for points near the target; for all others the branch below
  // replaces both points with cut ones.
  IntPoint a{static_cast<int>(ax), static_cast<int>(ay)};
  IntPoint b{static_cast<int>(bx), static_cast<int>(by)};
  if (std::abs(bx - ax) > kLongLine || std::abs(by - ay) > kLongLine || far_off(ax, ay) || far_off(bx, by)) {
    double x0 = static_cast<double>(ax), y0 = static_cast<double>(ay);
    double x1 = static_cast<double>(bx), y1 = static_cast<double>(by);
    // The box is the target grown by the pen width, so that a wide line whose centre runs just
    // outside still marks the edge.
    const IntRect box{SaturatedInt(static_cast<long long>(target_box.left) - w),
                      SaturatedInt(static_cast<long long>(target_box.top) - w),
                      SaturatedInt(static_cast<long long>(target_box.right) + w),
                      SaturatedInt(static_cast<long long>(target_box.bottom) + w)};
    if (!CutSegment(x0, y0, x1, y1, box)) return;
    a = IntPoint{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0))};
    b = IntPoint{static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))};
  }
  AreaPainter painter(*this, *target_, PixelFor(pen.color));
  if (painter.Empty()) return;
  const int before = w / 2;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // Bresenham's stepping, with dy held negative so that one error term serves all directions. From
  // (0,0) to (4,2), dx is 4, dy is -2 and err starts at 2; the loop paints at (0,0), (1,1), (2,1)
  // and (3,2), then stops at (4,2) without painting it. When both tests below pass, the step is
  // diagonal.
  int err = dx + dy;
  for (int x = a.x, y = a.y; x != b.x || y != b.y;) {
    // The pen is a w x w square placed at each step, so neighbouring squares overlap on wide
    // lines.
    painter.Fill(IntRect{x - before, y - before, x - before + w, y - before + w});
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  Changed(painter.Changed());
}

void DeviceContext::FillRegion(const Region& region, ColorRef color) {
  if (!HasTarget()) return;
  AreaPainter painter(*this, *target_, PixelFor(color));
  // Offset changes a region in place, so the caller's region is copied first.
  Region moved = region;
  moved.Offset(origin_.x, origin_.y);
  for (const IntRect& rect : moved.Rectangles()) painter.Fill(rect);
  Changed(painter.Changed());
}

void DeviceContext::FrameRegion(const Region& region, ColorRef color, int width, int height) {
  // What stays of the region when it is shifted by the frame's width and height each way is its inside.
  Region inside = region;
  for (IntPoint shift : {IntPoint{width, 0}, IntPoint{-width, 0}, IntPoint{0, height}, IntPoint{0, -height}}) {
    Region moved = region;
    moved.Offset(shift.x, shift.y);
    inside.Intersect(moved);
  }
  // For a square from 0 to 10 and a frame of 2 x 2, the shifted copies leave 2 to 8 as the inside,
  // and the frame is the band around it.
  Region frame = region;
  frame.Subtract(inside);
  // Still in logical coordinates here; FillRegion adds the origin, which must happen only once.
  FillRegion(frame, color);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                           uint32_t rop, std::optional<uint32_t> source_key) {
  if (!source.HasTarget()) return false;
  // Only the source's bitmap and origin are used; its clip and area do not limit what is read.
  return BitBlt(x, y, width, height, *source.target_, source.origin_, sx, sy, rop, source_key);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& from, IntPoint source_origin, int sx,
                           int sy, uint32_t rop, std::optional<uint32_t> source_key, IndexMatching matching) {
  // False means that the copy could not be carried out; a copy that merely falls outside the
  // source or the target returns true further down.
  if (!HasTarget() || from.IsEmpty() || !IsKnownRop(rop) || width <= 0 || height <= 0) return false;
  // The source rectangle in the source bitmap, cut to it; the destination
  // follows. Sums are wide: one that leaves the int range lies off the target.
  const long long wanted_left = static_cast<long long>(sx) + source_origin.x;
  const long long wanted_top = static_cast<long long>(sy) + source_origin.y;
  const IntRect src = Intersection(IntRect{SaturatedInt(wanted_left), SaturatedInt(wanted_top),
                                           SaturatedInt(wanted_left + width), SaturatedInt(wanted_top + height)},
                                   from.Bounds());
  if (!src.HasArea()) return true;
  // Taken from the wanted corner, not the cut one, so that pixels keep their places: with sx = -5
  // and no source origin, source column 0 lands at x + 5.
  const long long shift_x = static_cast<long long>(x) + origin_.x - wanted_left;
  const long long shift_y = static_cast<long long>(y) + origin_.y - wanted_top;
  const IntRect target = target_->Bounds();
  // Compared in wide integers before narrowing. Past this test the two areas meet, so the shift is
  // limited by the sizes of the bitmaps and fits an int.
  if (src.right + shift_x <= target.left || src.left + shift_x >= target.right || src.bottom + shift_y <= target.top ||
      src.top + shift_y >= target.bottom) {
    return true;
  }
  const IntPoint shift{static_cast<int>(shift_x), static_cast<int>(shift_y)};
  const IntRect dst = Moved(src, shift);

  // Copying within one bitmap reads from a snapshot, so that overlapping areas copy as a whole.
  Bitmap snapshot;
  const Bitmap* pixels = &from;
  IntPoint snapshot_offset{0, 0};
  if (&from == target_) {
    // Holds just the source part, not the whole bitmap, which is why snapshot_offset is subtracted
    // when reading. A failure here returns before any pixel has changed.
    if (!snapshot.Create(src.Width(), src.Height(), from.Bits())) return false;
    std::copy(from.Colors().begin(), from.Colors().end(), snapshot.Colors().begin());
    for (int row = 0; row < src.Height(); ++row) {
      for (int col = 0; col < src.Width(); ++col) {
        snapshot.SetPixelAt(col, row, from.PixelAt(src.left + col, src.top + row));
      }
    }
    pixels = &snapshot;
    snapshot_offset = IntPoint{src.left, src.top};
  }

  Bitmap& to = *target_;
  std::array<uint32_t, 256> lookup{};
  const bool indexed_source = from.Bits() <= 8;
  if (from.Bits() == 1) {
    // A one-bit source is drawn in the context's colours, not its own table's: 0 becomes the text
    // colour and 1 the background colour.
    lookup[0] = PixelFor(text_color_);
    lookup[1] = PixelFor(background_color_);
  }
  const bool by_index = matching == IndexMatching::kByIndex && from.Bits() == 8 && to.Bits() == 8;
  // Equal depth is not enough for indexed bitmaps: their tables must match too, or the same index
  // would show another colour. kByIndex waives that between 8-bit bitmaps.
  const bool same_format = from.Bits() == to.Bits() && (!indexed_source || by_index ||
                                                        std::equal(from.Colors().begin(), from.Colors().end(),
                                                                   to.Colors().begin(), to.Colors().end()));
  // Indices map through a table unless they mean the same on both sides.
  if (by_index || (same_format && from.Bits() == 8)) {
    for (size_t i = 0; i < lookup.size(); ++i) lookup[i] = static_cast<uint32_t>(i);
  } else if (indexed_source && from.Bits() != 1) {
    lookup = IndexLookup(from.Colors(), to);
  }
  // Such a copy can move whole rows as bytes. It needs at least 8 bits a pixel, because below that
  // pixels share bytes and bytes_per_pixel would be 0.
  const bool plain_copy = rop == kRopSourceCopy && !source_key && same_format && from.Bits() >= 8;
  const size_t bytes_per_pixel = static_cast<size_t>(to.Bits() / 8);
  ColorConverter convert(to);

  // Each part is reported on its own, so that a region of parts far apart
  // does not mark everything between them changed. Where changes are
  // watched, a plain copy reports only the rows it changed: copying a whole
  // frame again (after a palette change) changes nothing a presenter must look at.
  DrawClipped(DrawableArea().Rectangles(), dst, [&](const IntRect& part) {
    // Only a plain copy narrows its report; any other copy reports the whole part, even where the
    // key skipped pixels.
    IntRect changed = plain_copy ? IntRect{} : part;
    for (int ty = part.top; ty < part.bottom; ++ty) {
      const int fy = ty - shift.y - snapshot_offset.y;
      // Undoes the shift, then the snapshot's offset. Copying column 10 to column 14 within one
      // bitmap has a shift of 4, so target column 14 reads 14 - 4 - 10 = 0 in the snapshot.
      const int fx0 = part.left - shift.x - snapshot_offset.x;
      if (plain_copy) {
        uint8_t* target_row = to.Row(ty) + static_cast<size_t>(part.left) * bytes_per_pixel;
        const uint8_t* source_row = pixels->Row(fy) + static_cast<size_t>(fx0) * bytes_per_pixel;
        const size_t length = static_cast<size_t>(part.Width()) * bytes_per_pixel;
        // Without a hook nobody needs the answer, so the comparison is skipped and the row is
        // simply copied.
        if (change_hook_ && std::memcmp(target_row, source_row, length) == 0) continue;
        std::memcpy(target_row, source_row, length);
        changed = Unite(changed, IntRect{part.left, ty, part.right, ty + 1});
        continue;
      }
      for (int tx = part.left; tx < part.right; ++tx) {
        const uint32_t raw = pixels->PixelAt(fx0 + (tx - part.left), fy);
        // The key is compared with the raw source value before any mapping, so for an indexed
        // source it is an index, not a colour.
        if (source_key && raw == *source_key) continue;
        uint32_t value;
        if (indexed_source) {
          value = lookup[raw & 0xFF];
        } else if (same_format) {
          value = raw;
        } else {
          value = convert(UnpackRgb(from.Bits(), raw));
        }
        to.SetPixelAt(tx, ty, rop == kRopSourceCopy ? value : Combine(rop, to.PixelAt(tx, ty), value));
      }
    }
    Changed(changed);
  });
  return true;
}

void DeviceContext::DrawDib(int x, int y, const DibView& dib) {
  if (!HasTarget()) return;
  Bitmap& to = *target_;
  std::array<Rgb, 256> table{};
  // The whole table is translated once up front, so that each indexed pixel costs only a lookup.
  for (size_t i = 0; i < table.size(); ++i) table[i] = dib.TableColor(i);
  const std::array<uint32_t, 256> lookup = IndexLookup(table, to);
  ColorConverter convert(to);
  const IntPoint at{x + origin_.x, y + origin_.y};
  const IntRect dst{at.x, at.y, at.x + dib.width, at.y + dib.height};
  Changed(DrawClipped(DrawableArea().Rectangles(), dst, [&](const IntRect& part) {
    for (int ty = part.top; ty < part.bottom; ++ty) {
      for (int tx = part.left; tx < part.right; ++tx) {
        // Measured from the unclipped corner, so clipping changes which pixels are drawn but not
        // where they fall.
        const int fx = tx - at.x, fy = ty - at.y;
        to.SetPixelAt(tx, ty, dib.bits <= 8 ? lookup[dib.PixelAt(fx, fy) & 0xFF] : convert(dib.ColorAt(fx, fy)));
      }
    }
  }));
}

// Expects target coordinates and a finished pixel value, unlike the public drawing calls. Zero
// mask pixels leave the target as it was, so text gets no background. Without a target the
// drawable area is empty and target_ is never followed.
void DeviceContext::PaintMask(const Bitmap& mask, int x, int y, uint32_t pixel) {
  const IntRect dst{x, y, SaturatedInt(static_cast<long long>(x) + mask.Width()),
                    SaturatedInt(static_cast<long long>(y) + mask.Height())};
  Changed(DrawClipped(DrawableArea().Rectangles(), dst, [&](const IntRect& part) {
    for (int ty = part.top; ty < part.bottom; ++ty) {
      for (int tx = part.left; tx < part.right; ++tx) {
        if (mask.PixelAt(tx - x, ty - y)) target_->SetPixelAt(tx, ty, pixel);
      }
    }
  }));
}

void DeviceContext::DrawText(const Font& font, int x, int top, std::string_view mac_roman, ColorRef color) {
  if (!HasTarget()) return;
  const uint32_t pixel = PixelFor(color);
  // Wide sums: a text placed at the ends of the range draws nothing there.
  const long long baseline = static_cast<long long>(top) + font.Metrics().ascent + origin_.y;
  long long pen = static_cast<long long>(x) + origin_.x;
  for (char c : mac_roman) {
    const GlyphImage& glyph = font.Glyph(static_cast<uint8_t>(c));
    // A glyph without pixels, such as a blank, paints nothing but still moves the pen on.
    if (!glyph.mask.IsEmpty()) {
      PaintMask(glyph.mask, SaturatedInt(pen + glyph.left), SaturatedInt(baseline + glyph.top), pixel);
    }
    pen += glyph.advance;
  }
  const long long start = static_cast<long long>(x) + origin_.x;
  // One band under the whole text, drawn after the glyphs because its right end is the final pen
  // position.
  if (font.Underlined() && pen > start) {
    int offset = 0, thickness = 1;
    font.UnderlinePlacement(offset, thickness);
    // Centres the band on the offset: offset 2 and thickness 3 cover the rows from baseline + 1 up
    // to, but not including, baseline + 4.
    const long long line_top = baseline + offset - thickness / 2;
    AreaPainter painter(*this, *target_, pixel);
    painter.Fill(
        IntRect{SaturatedInt(start), SaturatedInt(line_top), SaturatedInt(pen), SaturatedInt(line_top + thickness)});
    Changed(painter.Changed());
  }
}

}  // namespace host
