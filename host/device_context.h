#pragma once
// Device contexts: drawing on a pixel buffer (a memory bitmap, or a window's
// part of the screen) with a clip region, a selected palette and the text and
// background colours that monochrome copies use. Colours are the window
// system's colour values; on palette depths they become the exact index a
// palette index names, or the nearest colour of the target's colour table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "host/bitmap.h"
#include "host/geometry.h"
#include "host/palette.h"
#include "host/region.h"

namespace host {

class Font;
struct DibView;

// A colour value: 0x00BBGGRR an RGB colour, 0x01000000 | i palette index i of
// the selected palette, 0x02BBGGRR the selected palette's entry nearest the RGB.
using ColorRef = uint32_t;
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;
constexpr ColorRef RgbColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | static_cast<ColorRef>(green) << 8 | static_cast<ColorRef>(blue) << 16;
}
constexpr ColorRef PaletteIndexColor(int index) { return 0x01000000u | (static_cast<uint32_t>(index) & 0xFFFF); }
constexpr ColorRef PaletteRgbColor(uint8_t red, uint8_t green, uint8_t blue) {
  return 0x02000000u | RgbColor(red, green, blue);
}

// The raster operations the engine copies with (the window system's codes).
constexpr uint32_t kRopSourceCopy = 0x00CC0020;
constexpr uint32_t kRopSourcePaint = 0x00EE0086;   // destination OR source
constexpr uint32_t kRopSourceAnd = 0x008800C6;     // destination AND source
constexpr uint32_t kRopSourceInvert = 0x00660046;  // destination XOR source

struct Pen {
  bool visible = true;
  ColorRef color = 0;
  int width = 1;  // pixels; wider pens are centred on the line
};

struct Brush {
  bool visible = true;
  ColorRef color = 0;
};

class DeviceContext {
 public:
  DeviceContext() = default;  // draws on nothing
  explicit DeviceContext(Bitmap* target) { SetTarget(target); }

  // What the context draws on: the target, with the context's (0, 0) at `origin`
  // of the target, never touching the target outside `area` (target
  // coordinates; none = the whole target).
  void SetTarget(Bitmap* target, IntPoint origin = {}, std::optional<Region> area = std::nullopt);
  Bitmap* Target() const { return target_; }
  bool HasTarget() const { return target_ && !target_->IsEmpty(); }

  // Clip region in context coordinates; none = no clipping beyond the target.
  void SetClipRegion(std::optional<Region> region) { clip_ = std::move(region); }
  const std::optional<Region>& ClipRegion() const { return clip_; }
  // The palette that palette colours refer to; null = none. Not owned.
  void SelectPalette(const LogicalPalette* palette) { palette_ = palette; }
  // The colours 0 and 1 bits of monochrome sources become.
  void SetTextColor(ColorRef color) { text_color_ = color; }
  void SetBackgroundColor(ColorRef color) { background_color_ = color; }
  // Called with the bounds (target coordinates) of every change.
  void SetChangeHook(std::function<void(const IntRect&)> hook) { change_hook_ = std::move(hook); }

  // The pixel value a colour becomes on the target.
  uint32_t PixelFor(ColorRef color) const;
  // The area drawing may touch, in target coordinates.
  Region DrawableArea() const;

  void FillRect(const IntRect& rect, ColorRef color);
  // Outline with the pen (right and bottom edges excluded), inside with the brush.
  void Rectangle(const IntRect& rect, const Pen& pen, const Brush& brush);
  // From `from` up to but not including `to`.
  void Line(IntPoint from, IntPoint to, const Pen& pen);
  void FillRegion(const Region& region, ColorRef color);
  // The pixels of the region less than `width` from its left or right border or
  // less than `height` from its top or bottom border.
  void FrameRegion(const Region& region, ColorRef color, int width, int height);

  // Copies width × height pixels from (sx, sy) of the source to (x, y), combining
  // them by the raster operation; source pixels whose raw value equals the key
  // are left out. Source pixels are converted to the target's format: palette
  // indices through colour tables, monochrome bits to the text (0) and
  // background (1) colours. False for an unknown operation or a missing target.
  bool BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy, uint32_t rop,
              std::optional<uint32_t> source_key = std::nullopt);
  // The same from a bitmap whose (0, 0) is at `source_origin` of the bitmap.
  // With kByIndex, 8-bit pixels onto an 8-bit target keep their values, as
  // display hardware copies them, whatever the two colour tables hold.
  enum class IndexMatching { kByColor, kByIndex };
  bool BitBlt(int x, int y, int width, int height, const Bitmap& source, IntPoint source_origin, int sx, int sy,
              uint32_t rop, std::optional<uint32_t> source_key = std::nullopt,
              IndexMatching matching = IndexMatching::kByColor);
  // Draws a packed bitmap 1:1 with its top-left at (x, y), its colours matched.
  void DrawDib(int x, int y, const DibView& dib);
  // Text in transparent mode, the top of its cell at `top`.
  void DrawText(const Font& font, int x, int top, std::string_view mac_roman, ColorRef color);

 private:
  Rgb PaletteColor(int index) const;
  std::vector<IntRect> ClipRectangles(const IntRect& target_rect) const;
  void FillTargetRect(const IntRect& target_rect, uint32_t pixel);
  void PaintMask(const Bitmap& mask, int x, int y, uint32_t pixel);
  void Changed(const IntRect& target_rect) const;

  Bitmap* target_ = nullptr;
  IntPoint origin_;
  std::optional<Region> area_;
  std::optional<Region> clip_;
  const LogicalPalette* palette_ = nullptr;
  ColorRef text_color_ = 0;
  ColorRef background_color_ = RgbColor(255, 255, 255);
  std::function<void(const IntRect&)> change_hook_;
};

}  // namespace host
