#pragma once
// Canvases are where the engine draws. Each keeps its drawing state (colours,
// fill and frame switches, pen width, font, clipping, transparent key) and an
// 8-bit logical palette: the program owns entries 10 to 245, the display's
// twenty static colours fill the rest. Pictures travel to the screen only by
// copying rectangles from one canvas to another.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/platform/font.h"
#include "engine/platform/geometry.h"
#include "engine/platform/list.h"
#include "host/bitmap.h"
#include "host/device_context.h"
#include "host/direct_draw_surface.h"
#include "host/palette.h"

class ZQBitmap;
class ZQCursor;
class ZQWindowChild;
class ZQWndCanvas;

using ZQPalette = std::array<ZQColor, 256>;

// The palette every canvas starts from: the display's static colours in entries
// 0 to 9 and 246 to 255 (channels hold 8-bit values times 256), black elsewhere.
void GetDefaultPalette(ZQPalette& palette);

// Bit of CopyRect's raster operation that asks for the source's key colour.
constexpr uint32_t kCopyWithSourceKey = 0x80000000u;
constexpr uint32_t kSourceCopy = host::kRopSourceCopy;

class ZQCanvas {
 public:
  virtual ~ZQCanvas();
  ZQCanvas(const ZQCanvas&) = delete;
  ZQCanvas& operator=(const ZQCanvas&) = delete;

  // "ZQMemCanvas" or "ZQWndCanvas"; callers compare it to tell the kind.
  virtual const char* ClassName() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t Width() const = 0;
  // Makes `color` the background and fills the canvas with it, ignoring the
  // clip region; an index of -2 only sets the background.
  virtual void Erase(const ZQColor& color) = 0;
  // Readies the device context for drawing (palette and clip region selected);
  // false when the canvas cannot be drawn on, and the caller draws nothing.
  virtual bool BeginDraw() = 0;
  virtual void EndDraw() = 0;
  // Readies the canvas as a copy source or target, clipped to `region` (null:
  // no clip; an empty region clips everything away); false on failure.
  virtual bool BeginBlit(const host::Region* region, bool select_palette) = 0;
  virtual void EndBlit() = 0;
  // Pushes 256 entries to the device; null realises the current palette.
  virtual void ApplyPalette(const host::LogicalPaletteEntry* entries) = 0;
  virtual void UnrealizePalette() = 0;

  int32_t Depth() const { return depth_; }
  const host::LogicalPalette& LogicalPalette() const { return palette_; }

  void SetClipRegion(const ZQRegion& region) { clip_region_.Assign(region); }
  const ZQRegion& ClipRegion() const { return clip_region_; }
  void SetFillEnabled(bool enabled) { fill_enabled_ = enabled; }
  bool GetFillEnabled() const { return fill_enabled_; }
  void SetFrameEnabled(bool enabled) { frame_enabled_ = enabled; }
  bool GetFrameEnabled() const { return frame_enabled_; }
  void SetFillColor(const ZQColor& color) { fill_color_ = color; }
  const ZQColor& GetFillColor() const { return fill_color_; }
  void SetPenColor(const ZQColor& color) { pen_color_ = color; }
  const ZQColor& GetPenColor() const { return pen_color_; }
  void SetTextColor(const ZQColor& color) { text_color_ = color; }
  const ZQColor& GetTextColor() const { return text_color_; }
  const ZQColor& GetBackgroundColor() const { return background_color_; }
  // Null selects the default font. The canvas does not own the font.
  void SetFont(ZQFont* font) { font_ = font ? font : default_font_.get(); }
  ZQFont* GetFont() const { return font_; }
  // Widths of 0 or less become 1.
  void SetPenWidth(int32_t width) { pen_width_ = width > 0 ? width : 1; }
  int32_t GetPenWidth() const { return pen_width_; }

  // The window-system colour value of a colour on this canvas.
  host::ColorRef ColorRef(const ZQColor& color) const;

  void DrawRect(const ZQRect& rect);
  // A line that includes its end point.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void PaintRegion(const ZQRegion& region);
  // `y` is the baseline.
  void DrawText(int32_t x, int32_t y, std::string_view text);
  // One glyph of a bitmap font (the current font); returns its advance.
  int32_t DrawNFNTChar(int32_t x, int32_t y, uint8_t character, const ZQColor& color);
  // Only on canvases deeper than 8 bits, or 8-bit bitmaps on 8-bit canvases.
  void DrawBitmap(int32_t x, int32_t y, const ZQBitmap& bitmap);

  void GetPalette(ZQPalette& palette) const;
  ZQColor GetPaletteEntry(int32_t index) const;
  // Entries 10 to 245 from the caller (pure black stored as (1, 1, 1), pure
  // white as (254, 254, 254)), the rest from the default palette; then applied.
  void SetPalette(const ZQPalette& palette);

  // The raw surface pixel of a colour; -1 without a display surface.
  int32_t ColorToPixel(const ZQColor& color);
  void SetKeyColor(const ZQColor& color);
  void GetPixelMasks(uint32_t& red, uint32_t& green, uint32_t& blue) const;

  // Copies a rectangle of `source` to (dest_x, dest_y) of this canvas. The low
  // 24 bits of `rop` are a raster operation; kCopyWithSourceKey leaves out the
  // source's key colour. Optionally clipped by a region (this canvas's clip
  // region applies too).
  void CopyRect(ZQCanvas& source, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dest_x, int32_t dest_y,
                uint32_t rop, const ZQRegion* clip = nullptr);
  void CopyRect(ZQCanvas& source, const ZQRect& rect, int32_t dest_x, int32_t dest_y, uint32_t rop,
                const ZQRegion* clip = nullptr);

 protected:
  explicit ZQCanvas(int32_t depth);

  host::DeviceContext& Context() { return context_; }
  void SetBackgroundColor(const ZQColor& color) { background_color_ = color; }
  // Fills (0, 0, width, height) with the colour, clipping off; nothing for index -2.
  void FillWhole(const ZQColor& color);
  // Cuts `rect` to `bounds` and takes as much off each side of `follower`; false when nothing is left.
  static bool CutRects(host::IntRect& rect, host::IntRect& follower, const host::IntRect& bounds);

  // Exclusive full screen: the canvas draws on a surface of the display
  // stand-in (null when none could be made) instead of a bitmap of its own.
  bool UsesDirectDraw() const { return direct_draw_; }
  const std::shared_ptr<host::DirectDrawSurface>& Surface() const { return surface_; }
  // Takes the surface, giving it the canvas's palette at 8 bits.
  void SetSurface(std::shared_ptr<host::DirectDrawSurface> surface);
  // Restores a lost surface; false without a surface or when it stays lost.
  bool RestoreSurface();
  // The region becomes the clipper's list and the clipper is attached for a blit (null: nothing).
  void AttachClipList(const host::Region* region);
  void DetachClipList();
  host::DirectDrawPalette* DirectDrawPalette() const { return direct_draw_palette_.get(); }
  // Asks the display stand-in again while it reports that it is still busy.
  template <class Call>
  static int32_t RetryWhileBusy(Call&& call) {
    int32_t result;
    do {
      result = call();
    } while (result == host::kDdErrWasStillDrawing);
    return result;
  }

 private:
  // The raw value of the key colour on this canvas, for keyed copies.
  uint32_t KeyPixel();

  ZQRegion clip_region_;
  int32_t depth_;
  ZQColor fill_color_;
  ZQColor pen_color_;
  ZQColor background_color_{0xFFFF, 0xFFFF, 0xFFFF};
  ZQColor text_color_;
  std::unique_ptr<ZQSysFont> default_font_;
  ZQFont* font_;
  bool fill_enabled_ = true;
  bool frame_enabled_ = true;
  int32_t pen_width_ = 1;
  host::DeviceContext context_;
  host::LogicalPalette palette_;
  ZQColor key_color_;
  int32_t key_pixel_ = -1;
  bool direct_draw_;
  std::shared_ptr<host::DirectDrawSurface> surface_;
  std::unique_ptr<host::DirectDrawClipper> clipper_;
  std::shared_ptr<host::DirectDrawPalette> direct_draw_palette_;  // 8-bit canvases only
  bool clip_list_attached_ = false;
};

// An off-screen picture buffer: rows top-down, 8, 16, 24 or 32 bits per pixel.
class ZQMemCanvas : public ZQCanvas {
 public:
  // Surface flags: bit 1 asks for video memory, bit 0 for system memory.
  ZQMemCanvas(int32_t width, int32_t height, int32_t depth, uint32_t surface_flags = 1);
  ~ZQMemCanvas() override;

  const char* ClassName() const override { return "ZQMemCanvas"; }
  int32_t Height() const override { return height_; }
  int32_t Width() const override { return width_; }
  void Erase(const ZQColor& color) override;
  bool BeginDraw() override;
  void EndDraw() override;
  bool BeginBlit(const host::Region* region, bool select_palette) override;
  void EndBlit() override;
  void ApplyPalette(const host::LogicalPaletteEntry* entries) override;
  void UnrealizePalette() override {}

  // The pixels and the bytes per row; false (and nothing to draw) when the canvas has no pixels.
  bool LockBits(uint8_t*& bits, int32_t& pitch);
  void UnlockBits();
  // Rows are always stored top-down.
  static bool IsTopDown() { return true; }

  bool HasPixels() const;
  // The pixels as the host holds them (for reading back, e.g. by tests).
  const host::Bitmap& Pixels() const;
  uint32_t SurfaceFlags() const { return surface_flags_; }

 private:
  friend class ZQWndCanvas;
  // A surface of its own, as the constructor makes it.
  void MakeOwnSurface();
  // Readies the device context for a fill of the whole canvas; false when it cannot draw.
  bool TakeContext();
  void ReleaseContext();

  int32_t height_;
  int32_t width_;
  uint32_t surface_flags_;
  host::Bitmap bitmap_;                // the section under GDI
  ZQWndCanvas* flip_chain_ = nullptr;  // the window canvas whose flip chain holds this canvas's surface
};

// The canvas of a child window: it draws into the window's part of the screen.
class ZQWndCanvas : public ZQCanvas {
 public:
  // The screen's depth.
  explicit ZQWndCanvas(ZQWindowChild* window);
  ~ZQWndCanvas() override;

  const char* ClassName() const override { return "ZQWndCanvas"; }
  // The window's client area, asked of the window each time.
  int32_t Height() const override;
  int32_t Width() const override;
  void Erase(const ZQColor& color) override;
  // A minimised window draws nothing.
  bool BeginDraw() override;
  void EndDraw() override;
  bool BeginBlit(const host::Region* region, bool select_palette) override;
  void EndBlit() override;
  // Realises the palette into the system palette (except in exclusive full screen).
  void ApplyPalette(const host::LogicalPaletteEntry* entries) override;
  // Realising always writes the entries afresh, so there is nothing to let go.
  void UnrealizePalette() override {}

  // The cursor shown over the window. A new one is selected on this canvas;
  // null clears it and, on the active window's canvas, makes the default cursor current.
  void SetCursor(ZQCursor* cursor);
  ZQCursor* Cursor() const { return cursor_; }

  // Fills the client area with the background colour (unless its index is -2),
  // matching colours through the palette of `palette_source`.
  void EraseBackground(const ZQWndCanvas& palette_source);
  // Cuts a copy's source rectangle to what of the window lies on the
  // application window's client area and on the screen; the destination follows.
  // False when nothing is left.
  bool CutToScreen(host::IntRect& from, host::IntRect& to) const;
  ZQWindowChild* Window() const { return window_; }

  // Exclusive full screen only (otherwise attaching fails and the others do
  // nothing): memory canvases become the back buffers of a flip chain behind
  // the primary surface, in the order they are attached, and Flip shows the
  // first of them.
  bool AttachBackBuffer(ZQMemCanvas* canvas);
  void DetachBackBuffer(ZQMemCanvas* canvas);
  void Flip();
  int BackBufferCount() const { return back_buffers_.Count(); }
  // Under exclusive full screen: whether the primary surface is there (restored when it was lost).
  bool PrimaryAvailable();

 private:
  // Points the device context at the window, clipped to `clip` (null: none).
  bool TakeWindowContext(const host::Region* clip);
  bool InExclusiveFullScreen() const;
  // A new primary with a flip chain of `back_buffers` buffers (a plain one for
  // 0), whose buffers go to the back-buffer canvases in order. False when it cannot be made.
  bool RebuildPrimary(int back_buffers);
  void ForgetBackBuffer(ZQMemCanvas* canvas) { back_buffers_.Remove(canvas); }
  friend class ZQMemCanvas;

  ZQWindowChild* window_;
  ZQCursor* cursor_ = nullptr;
  ZQList<ZQMemCanvas> back_buffers_;
};
