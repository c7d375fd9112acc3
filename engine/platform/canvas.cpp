/*
 * Draws shapes, text, pictures and copies of other canvases through a device context, or copies
 * between DirectDraw surfaces when the exclusive display is in use. Colours are resolved by
 * ColorRef against the canvas's palette. Shapes and text are drawn between BeginDraw and EndDraw
 * and skipped when BeginDraw fails. CopyRect cuts its rectangles, opens both canvases with
 * BeginBlit, picks a way to copy and closes both again. A surface borrows the canvas's clipper and
 * palette, so SetSurface takes them off before it lets the surface go.
 */
#include "engine/platform/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/platform/application.h"
#include "engine/platform/bitmap.h"
#include "host/screen.h"

namespace {

// Keeps the low 24 bits of a raster operation for BitBlt. CopyRect tests kCopyWithSourceKey on the
// unmasked value.
constexpr uint32_t kRopMask = 0x00FFFFFF;

uint8_t High(uint16_t channel) { return static_cast<uint8_t>(channel >> 8); }

// The byte goes into the high half of the 16-bit channel, 0x80 becoming 0x8000, so High gets back
// exactly the same byte.
ZQColor FromRgb(host::Rgb rgb) {
  return ZQColor(static_cast<uint16_t>(rgb.red << 8), static_cast<uint16_t>(rgb.green << 8),
                 static_cast<uint16_t>(rgb.blue << 8));
}

host::LogicalPaletteEntry EntryFrom(const ZQColor& color, uint8_t flags) {
  return host::LogicalPaletteEntry{High(color.Red()), High(color.Green()), High(color.Blue()), flags};
}

// Compares the exact class name, and the downcasts in CopyRect rely on it. A derived class that
// reports another name is not recognised.
bool IsMemCanvas(const ZQCanvas& canvas) { return std::strcmp(canvas.ClassName(), "ZQMemCanvas") == 0; }
bool IsWndCanvas(const ZQCanvas& canvas) { return std::strcmp(canvas.ClassName(), "ZQWndCanvas") == 0; }

// Writes a raw pixel value into locked surface bits.
void StorePixel(uint8_t* bits, int bits_per_pixel, uint32_t value) {
  // Lowest byte first: at 16 bits per pixel, 0x1234 is stored as 0x34, 0x12.
  for (int i = 0; i < bits_per_pixel / 8; ++i) bits[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The plain row copy between two memory canvases of one depth.
void CopyRows(ZQMemCanvas& source, ZQMemCanvas& target, const host::IntRect& from, const host::IntRect& to) {
  uint8_t *source_bits = nullptr, *target_bits = nullptr;
  int32_t source_pitch = 0, target_pitch = 0;
  if (!source.LockBits(source_bits, source_pitch)) return;
  // Both canvases are locked or neither: when the second lock fails, the first is given back.
  if (!target.LockBits(target_bits, target_pitch)) {
    source.UnlockBits();
    return;
  }
  // One pixel size serves both sides, so the depths must be equal and the rectangles already cut
  // to the canvases; CopyRect sees to both.
  const size_t bytes_per_pixel = static_cast<size_t>(target.Depth() / 8);
  const size_t row_bytes = static_cast<size_t>(from.Width()) * bytes_per_pixel;
  // Within one canvas, rows moving down are copied from the bottom up so none is overwritten before it is read.
  const bool upwards = &source == &target && to.top > from.top;
  for (int i = 0; i < from.Height(); ++i) {
    const int row = upwards ? from.Height() - 1 - i : i;
    // memmove, because within one canvas a row shifted sideways overlaps itself.
    std::memmove(target_bits + static_cast<ptrdiff_t>(to.top + row) * target_pitch + to.left * bytes_per_pixel,
                 source_bits + static_cast<ptrdiff_t>(from.top + row) * source_pitch + from.left * bytes_per_pixel,
                 row_bytes);
  }
  target.UnlockBits();
  source.UnlockBits();
}

// A rectangle in 64 bits: a position plus a size that CopyRect is given may
// lie beyond 32 bits until it is clipped to the canvases.
struct WideRect {
  int64_t left, top, right, bottom;
};

// Cuts `rect` to `bounds`, `follower` losing as much on each side; false when nothing is left.
template <class Rect>
bool Cut(Rect& rect, Rect& follower, const Rect& bounds) {
  // Both rectangles must have the same size on entry and keep equal sizes. With rect from -10 to
  // 90, bounds from 0 to 640 and follower from 50 to 150, rect becomes 0 to 90 and follower 60 to
  // 150.
  const Rect cut{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top), std::min(rect.right, bounds.right),
                 std::min(rect.bottom, bounds.bottom)};
  // Returns before anything is changed, so both rectangles keep their values when nothing is left.
  if (cut.right <= cut.left || cut.bottom <= cut.top) return false;
  follower.left += cut.left - rect.left;
  follower.top += cut.top - rect.top;
  follower.right -= rect.right - cut.right;
  follower.bottom -= rect.bottom - cut.bottom;
  // Assigned last, as the lines above need the old edges.
  rect = cut;
  return true;
}

// Meant for rectangles already cut to canvas bounds; before that a 64-bit edge could lose its
// upper half.
host::IntRect Narrow(const WideRect& rect) {
  return {static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.top), static_cast<int32_t>(rect.right),
          static_cast<int32_t>(rect.bottom)};
}

}  // namespace

void GetDefaultPalette(ZQPalette& palette) {
  // The screen is an 8-bit palette display: its static colours are the system palette's.
  const auto system = host::TheScreen().SystemPalette();
  for (int i = 0; i < host::kPaletteSize; ++i) {
    palette[static_cast<size_t>(i)] = FromRgb(host::IsStaticIndex(i) ? system[static_cast<size_t>(i)] : host::Rgb{});
  }
}

bool ZQCanvas::CutRects(host::IntRect& rect, host::IntRect& follower, const host::IntRect& bounds) {
  return Cut(rect, follower, bounds);
}

ZQCanvas::ZQCanvas(int32_t depth)
    : depth_(depth), default_font_(std::make_unique<ZQSysFont>()), direct_draw_(IsDirectDrawInUse()) {
  // font_ only points at the font in use; the default one belongs to default_font_.
  font_ = default_font_.get();
  ZQPalette defaults;
  GetDefaultPalette(defaults);
  for (int i = 0; i < host::kPaletteSize; ++i) {
    // Reserved entries keep the system from matching other programs' colours to them; the static
    // entries are shared and carry no flag.
    palette_.SetEntry(i,
                      EntryFrom(defaults[static_cast<size_t>(i)], host::IsStaticIndex(i) ? 0 : host::kPaletteReserved));
  }
  context_.SelectPalette(&palette_);
  if (direct_draw_) {
    clipper_ = std::make_unique<host::DirectDrawClipper>();
    // Only an 8-bit surface looks its pixels up in a palette, so deeper canvases leave
    // direct_draw_palette_ null and SetSurface skips it.
    if (depth == 8) {
      std::array<host::Rgb, host::kPaletteSize> colors;
      for (int i = 0; i < host::kPaletteSize; ++i) colors[static_cast<size_t>(i)] = palette_.Color(i);
      direct_draw_palette_ = std::make_shared<host::DirectDrawPalette>(colors);
    }
  }
}

// The surface is shared and may outlive the canvas, so the clipper and the palette are taken off
// it first.
ZQCanvas::~ZQCanvas() { SetSurface(nullptr); }

void ZQCanvas::SetSurface(std::shared_ptr<host::DirectDrawSurface> surface) {
  // Has to come while surface_ is still the old surface, since that is the one holding the
  // clipper.
  DetachClipList();
  // A palette that someone else has set on the surface since then is left in place.
  if (surface_ && direct_draw_palette_ && surface_->Palette() == direct_draw_palette_) surface_->SetPalette(nullptr);
  surface_ = std::move(surface);
  if (surface_ && direct_draw_palette_) surface_->SetPalette(direct_draw_palette_);
}

bool ZQCanvas::RestoreSurface() {
  if (!surface_) return false;
  // Restoring gives a lost surface its memory back but not its picture, so the contents have to be
  // drawn again.
  return surface_->IsLost() == host::kDdOk || surface_->Restore() == host::kDdOk;
}

void ZQCanvas::AttachClipList(const host::Region* region) {
  if (!region || !clipper_ || !surface_) return;
  clipper_->SetClipList(*region);
  surface_->SetClipper(clipper_.get());
  // Records that the clipper on the surface is this canvas's doing, so that DetachClipList does
  // nothing when no clip list was attached.
  clip_list_attached_ = true;
}

void ZQCanvas::DetachClipList() {
  if (!clip_list_attached_) return;
  clip_list_attached_ = false;
  if (surface_) surface_->SetClipper(nullptr);
}

// A colour given by channels becomes an RGB value and other negative indices become kInvalidColor,
// which callers must check before drawing. A palette index stays an index at depth 8 or less.
host::ColorRef ZQCanvas::ColorRef(const ZQColor& color) const {
  const int32_t index = color.Index();
  if (index == ZQColor::kUseChannels)
    return host::PaletteRgbColor(High(color.Red()), High(color.Green()), High(color.Blue()));
  if (index < 0) return host::kInvalidColor;
  if (depth_ > 8) {
    // Deeper canvases have no palette on the device, so the index is looked up here. Only its low
    // 16 bits count: 65541 means entry 5, while 300 lies beyond the table and gives the default
    // Rgb.
    const host::Rgb rgb = (index & 0xFFFF) < host::kPaletteSize ? palette_.Color(index & 0xFFFF) : host::Rgb{};
    return host::PaletteRgbColor(rgb.red, rgb.green, rgb.blue);
  }
  return host::PaletteIndexColor(index);
}

void ZQCanvas::FillWhole(const ZQColor& color) {
  const host::ColorRef value = ColorRef(color);
  if (color.IsNoColor() || value == host::kInvalidColor) return;
  // The clip region is lifted for the fill and put back afterwards; otherwise the fill would stop
  // at its edge.
  std::optional<host::Region> clip = context_.ClipRegion();
  context_.SetClipRegion(std::nullopt);
  context_.FillRect(host::IntRect{0, 0, Width(), Height()}, value);
  context_.SetClipRegion(std::move(clip));
}

void ZQCanvas::DrawRect(const ZQRect& rect) {
  if (!BeginDraw()) return;
  const host::ColorRef fill = ColorRef(fill_color_);
  host::Brush brush{fill_enabled_ && fill != host::kInvalidColor, fill};
  host::Pen pen;
  if (frame_enabled_) {
    pen = host::Pen{true, ColorRef(pen_color_), pen_width_};
  } else if (fill_enabled_) {
    // Without a frame the outline is drawn one pixel wide in the fill colour, so the filled area
    // reaches the rectangle's edge.
    pen = host::Pen{true, fill, 1};
  } else {
    pen.visible = false;
  }
  // Covers both a frame colour and a fill colour that ColorRef could not resolve.
  if (pen.color == host::kInvalidColor) pen.visible = false;
  context_.Rectangle(rect.ToHost(), pen, brush);
  EndDraw();
}

void ZQCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!BeginDraw()) return;
  const host::ColorRef color = ColorRef(pen_color_);
  const host::Pen pen{color != host::kInvalidColor, color, pen_width_};
  context_.Line(host::IntPoint{x1, y1}, host::IntPoint{x2, y2}, pen);
  // One pixel further, so that the end point is drawn too.
  context_.Line(host::IntPoint{x2, y2}, host::IntPoint{ZQSaturatedSum(x2, 1), y2}, pen);
  EndDraw();
}

void ZQCanvas::PaintRegion(const ZQRegion& region) {
  // The region is tested first, so BeginDraw is not called for an unset one and no EndDraw is
  // owed.
  if (!region.IsSet() || !BeginDraw()) return;
  const host::ColorRef fill = ColorRef(fill_color_);
  const host::ColorRef frame = ColorRef(pen_color_);
  if (fill_enabled_ && fill != host::kInvalidColor) context_.FillRegion(*region.Area(), fill);
  if (frame_enabled_ && frame != host::kInvalidColor)
    context_.FrameRegion(*region.Area(), frame, pen_width_, pen_width_);
  EndDraw();
}

void ZQCanvas::DrawText(int32_t x, int32_t y, std::string_view text) {
  if (std::strcmp(font_->ClassName(), "ZQNFNTFont") == 0) {
    // The advance of each character moves x for the next one. The cast keeps characters above 127
    // from turning into negative glyph numbers.
    for (char c : text) x = ZQSaturatedSum(x, DrawNFNTChar(x, y, static_cast<uint8_t>(c), text_color_));
    return;
  }
  const host::Font* font = font_->HostFont();
  if (!font || !BeginDraw()) return;
  // y is the baseline while the context wants the top of the text: a baseline of 100 and an ascent
  // of 12 give 88.
  context_.DrawText(*font, x, ZQSaturatedSum(y, -int64_t{font_->Ascent()}), text, ColorRef(text_color_));
  EndDraw();
}

// Returns the advance even when the glyph is blank, clipped away or cannot be drawn, so the text
// after it keeps its place. Only a font of another class gives 0.
int32_t ZQCanvas::DrawNFNTChar(int32_t x, int32_t y, uint8_t character, const ZQColor& color) {
  if (std::strcmp(font_->ClassName(), "ZQNFNTFont") != 0) return 0;
  const auto& font = static_cast<const ZQNFNTFont&>(*font_);
  const ZQNFNTGlyph glyph = font.Glyph(character);
  if (clip_region_.IsSet()) {
    ZQRect ink;
    font.TextBounds(ink, std::string_view(reinterpret_cast<const char*>(&character), 1));
    ink.Offset(x, y);
    // A glyph whose ink lies wholly outside the clip region is skipped before any drawing starts.
    if (!ink.IntersectsRegion(clip_region_)) return glyph.advance;
  }
  const int32_t height = font.Ascent() + font.Descent();
  if (glyph.image_width == 0 || height <= 0 || !BeginDraw()) return glyph.advance;
  // The strike holds all glyphs side by side. With x at 100, a kern of -2 and an offset of 3, this
  // glyph's columns start at 101.
  const int32_t left = ZQSaturatedSum(x, int64_t{font.KernMax()} + glyph.offset);
  const int32_t top = ZQSaturatedSum(y, -int64_t{font.Ascent()});
  // Ink bits first clear the destination (AND), then take the colour (OR).
  context_.SetBackgroundColor(host::RgbColor(0, 0, 0));
  context_.SetTextColor(host::RgbColor(255, 255, 255));
  context_.BitBlt(left, top, glyph.image_width, height, font.Strike(), {}, glyph.image_left, 0, host::kRopSourceAnd);
  // In a one-bit source, set bits take the background colour and clear bits the text colour. Ink
  // therefore arrives in the wanted colour and the rest as black, which OR leaves unchanged. In
  // the first pass the rest was white, which AND leaves unchanged.
  context_.SetBackgroundColor(ColorRef(color));
  context_.SetTextColor(host::RgbColor(0, 0, 0));
  context_.BitBlt(left, top, glyph.image_width, height, font.Strike(), {}, glyph.image_left, 0, host::kRopSourcePaint);
  EndDraw();
  return glyph.advance;
}

void ZQCanvas::DrawBitmap(int32_t x, int32_t y, const ZQBitmap& bitmap) {
  // An 8-bit canvas takes only 8-bit pictures; a deeper one takes pictures of other depths too.
  if (!(depth_ > 8 || (depth_ == 8 && bitmap.BitCount() == 8))) return;
  const std::optional<host::DibView> view = bitmap.View();
  if (!view || !BeginDraw()) return;
  context_.DrawDib(x, y, *view);
  EndDraw();
}

void ZQCanvas::GetPalette(ZQPalette& palette) const {
  for (int i = 0; i < host::kPaletteSize; ++i) palette[static_cast<size_t>(i)] = FromRgb(palette_.Color(i));
}

ZQColor ZQCanvas::GetPaletteEntry(int32_t index) const {
  // An index outside 0 to 255 yields black instead of reading past the palette.
  if (index < 0 || index >= host::kPaletteSize) return ZQColor(0, 0, 0);
  return FromRgb(palette_.Color(index));
}

void ZQCanvas::SetPalette(const ZQPalette& palette) {
  ZQPalette defaults;
  GetDefaultPalette(defaults);
  std::array<host::LogicalPaletteEntry, host::kPaletteSize> entries;
  for (int i = 0; i < host::kPaletteSize; ++i) {
    const auto at = static_cast<size_t>(i);
    if (host::IsStaticIndex(i)) {
      // The caller's static entries are ignored; the system's colours stay in those places.
      entries[at] = EntryFrom(defaults[at], 0);
      continue;
    }
    host::LogicalPaletteEntry entry = EntryFrom(palette[at], host::kPaletteReserved);
    // Keeps the program's colours apart from the static black and white.
    if (entry.red == 0 && entry.green == 0 && entry.blue == 0) entry.red = entry.green = entry.blue = 1;
    // The test uses the reduced bytes, so a channel of 0xFF80 already counts as 255 and white
    // becomes 254, 254, 254.
    if (entry.red == 255 && entry.green == 255 && entry.blue == 255) entry.red = entry.green = entry.blue = 254;
    entries[at] = entry;
  }
  palette_.SetEntries(entries);
  ApplyPalette(entries.data());
}

int32_t ZQCanvas::ColorToPixel(const ZQColor& color) {
  if (!direct_draw_ || !RestoreSurface()) return -1;
  host::DirectDrawSurface& surface = *surface_;
  const int bits_per_pixel = surface.Bits();
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  // The colour is drawn at (0, 0) through a device context, read back raw, and the old pixel put back.
  if (RetryWhileBusy([&] { return surface.Lock(bits, pitch); }) != host::kDdOk) return -1;
  const uint32_t saved = surface.Pixels().PixelAt(0, 0);
  // A surface gives out no device context while it is locked, so the lock is released before GetDC
  // and taken again to read the result.
  surface.Unlock();
  if (RetryWhileBusy([&] { return surface.GetDC(context_); }) != host::kDdOk) return -1;
  context_.FillRect(host::IntRect{0, 0, 1, 1}, ColorRef(color));
  surface.ReleaseDC(context_);
  if (RetryWhileBusy([&] { return surface.Lock(bits, pitch); }) != host::kDdOk) return -1;
  // Shifting a 32-bit value by 32 is undefined, so that depth gets its full mask separately; 16
  // bits give 0xFFFF.
  const uint32_t mask = bits_per_pixel > 31 ? 0xFFFFFFFFu : (1u << bits_per_pixel) - 1;
  const uint32_t pixel = surface.Pixels().PixelAt(0, 0) & mask;
  StorePixel(bits, bits_per_pixel, saved);
  surface.Unlock();
  return static_cast<int32_t>(pixel);
}

void ZQCanvas::SetKeyColor(const ZQColor& color) {
  key_color_ = color;
  key_pixel_ = ColorToPixel(color);
  // A key pixel of -1 means that the colour could not be converted, and the surface keeps the key
  // it had.
  if (direct_draw_ && key_pixel_ != -1 && surface_) surface_->SetColorKey(static_cast<uint32_t>(key_pixel_));
}

void ZQCanvas::GetPixelMasks(uint32_t& red, uint32_t& green, uint32_t& blue) const {
  // The surface knows its real pixel layout; the masks for the depth stand in when there is none.
  const host::ChannelMasks masks = surface_ ? surface_->Masks() : host::MasksForDepth(depth_);
  red = masks.red;
  green = masks.green;
  blue = masks.blue;
}

// CopyRect calls this on the source, so the key is a pixel value in the source's own format.
uint32_t ZQCanvas::KeyPixel() { return context_.PixelFor(ColorRef(key_color_)); }

void ZQCanvas::CopyRect(ZQCanvas& source, const ZQRect& rect, int32_t dest_x, int32_t dest_y, uint32_t rop,
                        const ZQRegion* clip) {
  CopyRect(source, rect.Left(), rect.Top(), rect.Width(), rect.Height(), dest_x, dest_y, rop, clip);
}

void ZQCanvas::CopyRect(ZQCanvas& source, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_x,
                        int32_t dest_y, uint32_t rop, const ZQRegion* clip) {
  // Copies run from 8 bits to 8 bits, or from any depth to a canvas deeper than 8; a deep source
  // is not reduced to 8 bits.
  if (!((source.depth_ == 8 && depth_ == 8) || depth_ > 8)) return;
  // Both canvases cut the rectangles before they are narrowed to 32 bits (cuts
  // made in any order leave the same rectangles).
  WideRect wide_from{x, y, int64_t{x} + width, int64_t{y} + height};
  WideRect wide_to{dest_x, dest_y, int64_t{dest_x} + width, int64_t{dest_y} + height};
  if (!Cut(wide_from, wide_to, WideRect{0, 0, source.Width(), source.Height()})) return;
  // Taking 100 columns from x = -10 to 600 on a canvas 640 wide, the first cut leaves 0 to 90 and
  // 610 to 700, and this one leaves 0 to 30 and 610 to 640.
  if (!Cut(wide_to, wide_from, WideRect{0, 0, Width(), Height()})) return;
  host::IntRect from = Narrow(wide_from);
  host::IntRect to = Narrow(wide_to);
  // A window source can only deliver what is on the screen, so both rectangles are cut once more.
  if (IsWndCanvas(source) && !static_cast<const ZQWndCanvas&>(source).CutToScreen(from, to)) return;

  // From here on each way out has to call source.EndBlit, including the one where the target
  // cannot begin.
  if (!source.BeginBlit(nullptr, false)) return;
  // An unset region argument is no argument. The clip: the argument within
  // this canvas's clip region; an empty result clips everything away.
  if (clip && !clip->IsSet()) clip = nullptr;
  std::optional<host::Region> region = clip ? clip->ToHost() : clip_region_.ToHost();
  // Without a clip argument the region already is this canvas's own, so there is nothing to
  // intersect.
  if (clip && region && clip_region_.IsSet()) region->Intersect(*clip_region_.Area());
  if (!BeginBlit(region ? &*region : nullptr, true)) {
    source.EndBlit();
    return;
  }

  const bool keyed = rop & kCopyWithSourceKey;
  const bool memory_to_memory = IsMemCanvas(source) && IsMemCanvas(*this);
  if (direct_draw_) {
    // Surfaces copy pixel values; without a clip, memory canvases copy only between equal depths.
    host::DirectDrawSurface* target = surface_.get();
    host::DirectDrawSurface* origin = source.surface_.get();
    // Blt obeys the clipper attached to the target, while BltFast cannot be used with one; hence
    // the choice by region.
    if (target && origin && region) {
      RetryWhileBusy([&] { return target->Blt(to, *origin, from, keyed); });
    } else if (target && origin && !(memory_to_memory && source.depth_ != depth_)) {
      RetryWhileBusy([&] { return target->BltFast(to.left, to.top, *origin, from, keyed); });
    }
    EndBlit();
    source.EndBlit();
    return;
  }
  // Worked out only for context copies, since a surface applies the colour key that SetKeyColor
  // gave it.
  const std::optional<uint32_t> key = keyed ? std::optional<uint32_t>(source.KeyPixel()) : std::nullopt;
  if (memory_to_memory && !region) {
    // Without a clip, memory canvases copy only between equal depths: as rows, or
    // (when the key colour is asked for) pixel by pixel leaving the key out.
    if (source.depth_ == depth_) {
      if (keyed) {
        context_.BitBlt(to.left, to.top, to.Width(), to.Height(), source.context_, from.left, from.top, rop & kRopMask,
                        key);
      } else {
        CopyRows(static_cast<ZQMemCanvas&>(source), static_cast<ZQMemCanvas&>(*this), from, to);
      }
    }
  } else {
    // Copies with a clip, or with a canvas that is not a memory canvas, go through the context,
    // which converts between depths and keeps to the clip.
    context_.BitBlt(to.left, to.top, to.Width(), to.Height(), source.context_, from.left, from.top, rop & kRopMask,
                    key);
  }
  // Closed in the reverse of the order in which they were opened.
  EndBlit();
  source.EndBlit();
}
