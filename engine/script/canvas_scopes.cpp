/*
 * Saves a shared canvas's drawing state or clip region when a scope opens, and writes the drawing
 * state back when its scope ends.
 */
#include "engine/script/canvas_scopes.h"

#include "engine/script/trinket.h"

ZQCanvasStateScope::ZQCanvasStateScope(ZQCanvas& canvas)
    : canvas_(canvas),
      font_(canvas.GetFont()),
      font_style_(font_->Style()),
      text_color_(canvas.GetTextColor()),
      fill_enabled_(canvas.GetFillEnabled()),
      frame_enabled_(canvas.GetFrameEnabled()),
      pen_width_(canvas.GetPenWidth()),
      fill_color_(canvas.GetFillColor()) {}

ZQCanvasStateScope::~ZQCanvasStateScope() {
  // The style goes back onto the saved font object first, so that a drawer which restyled that
  // shared font leaves no trace.
  if (font_->Style() != font_style_) font_->SetStyle(font_style_);
  canvas_.SetFont(font_);
  canvas_.SetTextColor(text_color_);
  canvas_.SetFillEnabled(fill_enabled_);
  canvas_.SetFrameEnabled(frame_enabled_);
  canvas_.SetPenWidth(pen_width_);
  canvas_.SetFillColor(fill_color_);
}

ZQClipScope::ZQClipScope(ZQCanvas& canvas, const ZQRect& rect) : canvas_(canvas), previous_(canvas.ClipRegion()) {
  ZQRegion clip = RegionOfRect(rect);
  if (previous_.IsSet()) clip.Intersect(previous_);
  canvas_.SetClipRegion(clip);
}
