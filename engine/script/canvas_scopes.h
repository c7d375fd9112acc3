#pragma once
// Scopes for drawing code that borrows a canvas which other drawers share
// (the stage's offscreen canvas): what they change comes back when they end.
#include <cstdint>

#include "engine/platform/canvas.h"

// Saves the font (with its style, since fonts are shared too), text colour,
// fill and frame switches, pen width and fill colour.
class ZQCanvasStateScope {
 public:
  explicit ZQCanvasStateScope(ZQCanvas& canvas);
  ~ZQCanvasStateScope();
  ZQCanvasStateScope(const ZQCanvasStateScope&) = delete;
  ZQCanvasStateScope& operator=(const ZQCanvasStateScope&) = delete;

 private:
  ZQCanvas& canvas_;
  ZQFont* font_;
  int32_t font_style_;
  ZQColor text_color_;
  bool fill_enabled_;
  bool frame_enabled_;
  int32_t pen_width_;
  ZQColor fill_color_;
};

// Narrows the clip region to a rectangle (within any clip already set).
class ZQClipScope {
 public:
  ZQClipScope(ZQCanvas& canvas, const ZQRect& rect);
  ~ZQClipScope() { canvas_.SetClipRegion(previous_); }
  ZQClipScope(const ZQClipScope&) = delete;
  ZQClipScope& operator=(const ZQClipScope&) = delete;

 private:
  ZQCanvas& canvas_;
  ZQRegion previous_;
};
