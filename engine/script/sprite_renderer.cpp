#include "engine/script/sprite_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <tuple>

#include "engine/platform/canvas.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/stream.h"

namespace {

constexpr int32_t kDirections = 8;
constexpr int32_t kMirrorX = 0x1;
constexpr int32_t kMirrorY = 0x2;
constexpr int32_t kTranspose = 0x4;

// The part of a frame that a draw reaches, and where its pixels go: pixel
// (c, r) of columns [c0, c1) and rows [r0, r1) lies at byte
// origin + c * column_step + r * row_step of the canvas bits.
struct Placement {
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  ptrdiff_t origin = 0;
  ptrdiff_t column_step = 0;
  ptrdiff_t row_step = 0;
};

// [low, high) of a frame axis of `size` pixels that maps to [from, to) of a
// canvas axis, given whether the axis runs backwards.
std::pair<int32_t, int32_t> FrameSpan(int64_t from, int64_t to, int32_t size, bool backwards) {
  return backwards ? std::pair{static_cast<int32_t>(size - to), static_cast<int32_t>(size - from)}
                   : std::pair{static_cast<int32_t>(from), static_cast<int32_t>(to)};
}

// Nothing when no pixel of the frame lands inside the clip and the canvas.
std::optional<Placement> Place(int32_t x, int32_t y, const ZQSpriteFrame& frame, int32_t direction, const ZQRect& clip,
                               int32_t canvas_width, int32_t canvas_height, int32_t pitch, int32_t bytes_per_pixel) {
  const bool transposed = direction & kTranspose, mirror_x = direction & kMirrorX, mirror_y = direction & kMirrorY;
  const int32_t width = frame.Width(), height = frame.Height();
  const int32_t across = transposed ? height : width, down = transposed ? width : height;
  // The visible area in the frame's footprint, relative to (x, y).
  const int64_t u0 = std::max<int64_t>({clip.Left(), 0, x}) - x;
  const int64_t v0 = std::max<int64_t>({clip.Top(), 0, y}) - y;
  const int64_t u1 = std::min<int64_t>({clip.Right(), canvas_width, int64_t{x} + across}) - x;
  const int64_t v1 = std::min<int64_t>({clip.Bottom(), canvas_height, int64_t{y} + down}) - y;
  if (u0 >= u1 || v0 >= v1) return std::nullopt;

  Placement at;
  const ptrdiff_t corner = static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * bytes_per_pixel;
  const ptrdiff_t across_step = bytes_per_pixel, down_step = pitch;
  if (!transposed) {
    std::tie(at.c0, at.c1) = FrameSpan(u0, u1, width, mirror_x);
    std::tie(at.r0, at.r1) = FrameSpan(v0, v1, height, mirror_y);
    at.column_step = mirror_x ? -across_step : across_step;
    at.row_step = mirror_y ? -down_step : down_step;
    at.origin = corner + (mirror_x ? (width - 1) * across_step : 0) + (mirror_y ? (height - 1) * down_step : 0);
  } else {
    // Rows run across the canvas from the right (from the left when mirrored), columns down it.
    std::tie(at.r0, at.r1) = FrameSpan(u0, u1, height, !mirror_x);
    std::tie(at.c0, at.c1) = FrameSpan(v0, v1, width, mirror_y);
    at.row_step = mirror_x ? across_step : -across_step;
    at.column_step = mirror_y ? -down_step : down_step;
    at.origin = corner + (mirror_x ? 0 : (height - 1) * across_step) + (mirror_y ? (width - 1) * down_step : 0);
  }
  return at;
}

using OpaqueRun = ZQSpriteFrame::OpaqueRun;

// Hands each reached piece of the fill and literal runs of the reached rows
// to the writer, cut to the reached columns. The runs of all rows lie one
// after the other, each row's last one marked, so the walk is one pass over
// them from the first reached row's first run. `kLeftToRight` fixes the
// step along a row at one byte, the common case, which the compiler then
// draws with plain fills and copies.
template <bool kLeftToRight, class Writer>
void DrawRuns(const ZQSpriteFrame& frame, const Placement& at, uint8_t* bits, const Writer& writer) {
  // Held in locals: the writers store through pointers, after which the
  // compiler would read again anything reached through a reference.
  const uint8_t* const indices = frame.Runs().data();
  const OpaqueRun* run = frame.AllOpaqueRuns().data() + frame.RowFirsts()[static_cast<size_t>(at.r0)];
  const int32_t c0 = at.c0, c1 = at.c1, r1 = at.r1;
  const ptrdiff_t step = kLeftToRight ? 1 : at.column_step, row_step = at.row_step;
  ptrdiff_t row_origin = at.origin + at.r0 * row_step;
  for (int32_t r = at.r0;; ++run) {
    const int32_t first = std::max<int32_t>(run->column, c0), last = std::min(run->column + run->count, c1);
    if (first < last) {
      uint8_t* target = bits + (row_origin + first * step);
      const uint8_t* source = indices + (run->source & OpaqueRun::kOffset);
      if (run->source & OpaqueRun::kFill) {
        writer.Fill(target, step, last - first, *source);
      } else {
        writer.Copy(target, step, source + (first - run->column), last - first);
      }
    }
    if (run->source & OpaqueRun::kRowEnd) {
      if (++r == r1) break;
      row_origin += row_step;
    }
  }
}

// 8 bits: the frame's own indices.
struct IndexWriter {
  void Fill(uint8_t* target, ptrdiff_t step, int32_t count, uint8_t index) const {
    if (step == 1 || step == -1) {
      std::memset(step == 1 ? target : target - (count - 1), index, static_cast<size_t>(count));
      return;
    }
    for (; count > 0; --count, target += step) *target = index;
  }
  void Copy(uint8_t* target, ptrdiff_t step, const uint8_t* source, int32_t count) const {
    if (step == 1) {
      std::memcpy(target, source, static_cast<size_t>(count));
      return;
    }
    for (; count > 0; --count, target += step) *target = *source++;
  }
};

// 8 bits, one effect over every opaque pixel: what lies beneath is recoloured.
struct TintWriter {
  const ZQTintTable& table;
  void Fill(uint8_t* target, ptrdiff_t step, int32_t count, uint8_t) const {
    for (; count > 0; --count, target += step) *target = table[*target];
  }
  void Copy(uint8_t* target, ptrdiff_t step, const uint8_t*, int32_t count) const { Fill(target, step, count, 0); }
};

// 8 bits, marker effects: a pixel whose index is a marker recolours what lies
// beneath it through that marker's table; other pixels leave it alone.
struct MarkerWriter {
  std::array<const ZQTintTable*, 256> table_of{};  // by index: the first marker's table, or null

  explicit MarkerWriter(const ZQColorEffects& effects) {
    const size_t count = std::min({static_cast<size_t>(effects.count), effects.tables.size(), effects.markers.size()});
    for (size_t i = count; i-- > 0;) table_of[effects.markers[i]] = &effects.tables[i];
  }
  void Fill(uint8_t* target, ptrdiff_t step, int32_t count, uint8_t index) const {
    const ZQTintTable* table = table_of[index];
    if (!table) return;
    for (; count > 0; --count, target += step) *target = (*table)[*target];
  }
  void Copy(uint8_t* target, ptrdiff_t step, const uint8_t* source, int32_t count) const {
    for (; count > 0; --count, target += step) {
      if (const ZQTintTable* table = table_of[*source++]) *target = (*table)[*target];
    }
  }
};

// Deeper canvases: each index becomes its remapped colour, stored in
// `Bytes` little-endian bytes.
template <int Bytes>
struct ColorWriter {
  std::array<uint32_t, 256> pixel_of{};

  ColorWriter(const ZQColorRemapTable& remap, const ZQMemCanvas& canvas) {
    uint32_t masks[3];
    canvas.GetPixelMasks(masks[0], masks[1], masks[2]);
    for (size_t i = 0; i < pixel_of.size(); ++i) {
      const ZQColor& color = remap.Colors()[i];
      const uint16_t channels[3] = {color.Red(), color.Green(), color.Blue()};
      for (int c = 0; c < 3; ++c) pixel_of[i] |= Align(channels[c], masks[c]);
    }
  }
  // The channel's top bits moved onto the mask.
  static uint32_t Align(uint16_t channel, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = 15 - (31 - std::countl_zero(mask));
    const uint32_t moved = shift >= 0 ? uint32_t{channel} >> shift : uint32_t{channel} << -shift;
    return moved & mask;
  }
  static void Put(uint8_t* target, uint32_t pixel) {
    for (int b = 0; b < Bytes; ++b) target[b] = static_cast<uint8_t>(pixel >> (8 * b));
  }
  void Fill(uint8_t* target, ptrdiff_t step, int32_t count, uint8_t index) const {
    for (const uint32_t pixel = pixel_of[index]; count > 0; --count, target += step) Put(target, pixel);
  }
  void Copy(uint8_t* target, ptrdiff_t step, const uint8_t* source, int32_t count) const {
    for (; count > 0; --count, target += step) Put(target, pixel_of[*source++]);
  }
};

void Draw(const ZQSpriteFrame& frame, const Placement& at, uint8_t* bits, ZQMemCanvas& canvas,
          const ZQSpritePaint& paint) {
  const ZQColorEffects* effects = paint.effects;
  switch (canvas.Depth()) {
    case 8:
      if ((!effects || effects->count == 0) && at.column_step == 1) {
        DrawRuns<true>(frame, at, bits, IndexWriter{});
      } else if (!effects || effects->count == 0) {
        DrawRuns<false>(frame, at, bits, IndexWriter{});
      } else if (effects->count < 0) {
        if (!effects->tables.empty()) DrawRuns<false>(frame, at, bits, TintWriter{effects->tables[0]});
      } else {
        DrawRuns<false>(frame, at, bits, MarkerWriter(*effects));
      }
      break;
    case 16: DrawRuns<false>(frame, at, bits, ColorWriter<2>(*paint.remap, canvas)); break;
    case 24: DrawRuns<false>(frame, at, bits, ColorWriter<3>(*paint.remap, canvas)); break;
    case 32: DrawRuns<false>(frame, at, bits, ColorWriter<4>(*paint.remap, canvas)); break;
  }
}

bool IsDrawableDepth(int32_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

}  // namespace

void BlitSprite(int32_t x, int32_t y, const ZQSpriteFrame& frame, ZQMemCanvas& canvas, int32_t direction,
                const ZQSpritePaint& paint) {
  BlitSpriteClipped(x, y, frame, canvas, ZQRect(0, 0, canvas.Width(), canvas.Height()), direction, paint);
}

void BlitSpriteClipped(int32_t x, int32_t y, const ZQSpriteFrame& frame, ZQMemCanvas& canvas, const ZQRect& clip,
                       int32_t direction, const ZQSpritePaint& paint) {
  direction &= 0xFF;
  const int32_t depth = canvas.Depth();
  if (direction >= kDirections || !IsDrawableDepth(depth) || (depth > 8 && !paint.remap)) return;
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!canvas.LockBits(bits, pitch)) return;
  const std::optional<Placement> at =
      Place(x, y, frame, direction, clip, canvas.Width(), canvas.Height(), pitch, depth / 8);
  if (at) Draw(frame, *at, bits, canvas, paint);
  canvas.UnlockBits();
}

bool SpriteHitTest(const ZQSpriteFrame& frame, int32_t left, int32_t top, int32_t direction, int32_t x, int32_t y) {
  direction &= 0xFF;
  if (direction >= kDirections) return false;
  const int64_t u = int64_t{x} - left, v = int64_t{y} - top;
  const int64_t last_column = frame.Width() - 1, last_row = frame.Height() - 1;
  int64_t c, r;
  if (direction & kTranspose) {
    r = direction & kMirrorX ? u : last_row - u;
    c = direction & kMirrorY ? last_column - v : v;
  } else {
    c = direction & kMirrorX ? last_column - u : u;
    r = direction & kMirrorY ? last_row - v : v;
  }
  if (c < 0 || r < 0 || c > last_column || r > last_row) return false;
  return frame.IsOpaque(static_cast<int32_t>(c), static_cast<int32_t>(r));
}

bool DrawSpriteData(ZQMemCanvas& canvas, std::span<const uint8_t> resource, int32_t direction) {
  const std::optional<ZQSpriteFrame> frame = FindFirstFrame(resource);
  if (!frame) return false;
  ZQSpritePaint paint;
  if (canvas.Depth() > 8) paint.remap = CurrentRemapTable();
  BlitSprite(0, 0, *frame, canvas, direction, paint);
  return true;
}

bool DrawSpriteFromStream(ZQMemCanvas& canvas, std::unique_ptr<ZQIStream> stream, int32_t direction) {
  if (!stream) return false;
  const std::vector<uint8_t> bytes = ReadWholeStream(*stream);
  stream.reset();
  return DrawSpriteData(canvas, bytes, direction);
}

bool DrawSpriteFromResource(ZQMemCanvas& canvas, std::unique_ptr<ZQResourceBlock> block, int32_t direction) {
  const uint8_t* data = nullptr;
  if (!block || block->Lock(data) != ZQResourceBlock::kOk) return false;
  const bool drawn = DrawSpriteData(canvas, std::span<const uint8_t>(data, block->Size()), direction);
  block->Unlock();
  return drawn;
}
