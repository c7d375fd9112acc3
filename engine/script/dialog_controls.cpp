/*
 * Draws two kinds of dialog control straight onto the stage canvas: a bevelled push button that
 * tracks the mouse, and a block of wrapped text. The button turns mouse events into one pressed
 * flag, and drawing reads that flag to choose the bevel and shift the label. A click counts only
 * when the release is inside the button; it then goes to the receiver or, failing that, becomes a
 * script event. The text block does its line breaking when the text is set, so drawing only places
 * finished lines, and its box must be known before its text.
 */
#include "engine/script/dialog_controls.h"

#include <algorithm>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/input.h"
#include "engine/script/stage.h"
#include "engine/script/text_layout.h"

namespace dialog_drawing {

// Both switches are set on each call, because they stay on the canvas and the previous shape may
// have left them the other way round.
void FillOnly(ZQCanvas& canvas, const ZQRect& rect, const ZQColor& color) {
  canvas.SetFillEnabled(true);
  canvas.SetFrameEnabled(false);
  canvas.SetFillColor(color);
  canvas.DrawRect(rect);
}

// The frame uses whatever pen width is current; the button's Draw sets it to 1 first.
void FrameOnly(ZQCanvas& canvas, const ZQRect& rect, const ZQColor& color) {
  canvas.SetFillEnabled(false);
  canvas.SetFrameEnabled(true);
  canvas.SetPenColor(color);
  canvas.DrawRect(rect);
}

void Line(ZQCanvas& canvas, const ZQColor& color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  canvas.SetPenColor(color);
  canvas.DrawLine(x1, y1, x2, y2);
}

}  // namespace dialog_drawing

namespace {

// Works on its own copy, so the control's bounds are not changed by drawing.
ZQRect Inset(ZQRect rect, int32_t by) {
  rect.Inset(by, by);
  return rect;
}

}  // namespace

// ---- Push button ----

ZQDialogButton::ZQDialogButton(const ZQRect& rect, std::string_view text, int32_t control_id, ZQFont* font,
                               ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), font_(font) {
  SetId(control_id);
  SetBoundsRect(rect);
  SetText(text);
}

void ZQDialogButton::SetText(std::string_view text) {
  // Quotes go first, so that the marker position counts from the first character that is really
  // drawn.
  label_ = std::string(StripEnclosingQuotes(text));
  mnemonic_ = -1;
  const size_t marker = label_.find('&');
  if (marker != std::string::npos) {
    // Only the first marker is removed; a later "&" stays as text. "S&ave" becomes "Save" with
    // mnemonic 1, the "a". For "Save&" the mnemonic is 4, one past the end, which AcceleratorKey
    // and DrawLabel both have to allow for.
    label_.erase(marker, 1);
    mnemonic_ = static_cast<int32_t>(marker);
  }
  Invalidate();
}

int32_t ZQDialogButton::AcceleratorKey() {
  if (mnemonic_ < 0 || static_cast<size_t>(mnemonic_) >= label_.size()) return 0;
  // The cast through unsigned char keeps characters above 127 positive. Case is returned as it
  // stands in the label.
  return static_cast<unsigned char>(label_[static_cast<size_t>(mnemonic_)]);
}

void ZQDialogButton::SetPressed(bool pressed) {
  // MouseMove calls this for each movement, so an unchanged state must not cause a redraw.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  MarkForRedraw();
}

void ZQDialogButton::MouseDown() {
  // A movable trinket: the stage keeps sending the mouse here until it is released.
  SetPressed(true);
}

// Dragging off the button pops it up and dragging back presses it again, so its look shows whether
// a release at that point would count as a click.
void ZQDialogButton::MouseMove() {
  const bool inside = HitTest(GetEventMousePosition());
  if (inside) {
    ShowHoverCursor();
  } else {
    ShowDefaultCursor();
  }
  SetPressed(inside);
}

void ZQDialogButton::MouseUp() {
  // Popped up before the receiver runs, since the members may not be touched afterwards. A release
  // outside ends here without an event.
  SetPressed(false);
  if (!HitTest(GetEventMousePosition())) return;
  // The receiver may dismiss the dialog and so destroy this button: nothing follows it.
  if (!receiver_.Invoke()) FireScriptEvent("hit");
}

void ZQDialogButton::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  // Covers the whole drawing: the helpers below change pen, fill, font and text colour and put
  // none of them back.
  ZQCanvasStateScope saved(*canvas);
  canvas->SetPenWidth(1);
  DrawBevel(*canvas);
  if (!label_.empty()) DrawLabel(*canvas);
}

void ZQDialogButton::DrawBevel(ZQCanvas& canvas) {
  using namespace dialog_drawing;
  const ZQRect& b = Bounds();
  const int32_t l = b.Left(), t = b.Top(), r = b.Right(), bottom = b.Bottom();
  if (pressed_) {
    FillOnly(canvas, Inset(b, 2), kLightGrey);
    FrameOnly(canvas, Inset(b, 1), kGrey);
    FrameOnly(canvas, b, kBlack);
    return;
  }
  // The outer right column and bottom row are kept for the black shadow. For bounds (0, 0, 80, 20)
  // the face is (1, 1, 78, 18): the fill stops at column 77 and row 17, the grey lines take column
  // 78 and row 18, and the black ones column 79 and row 19.
  const ZQRect face = Inset(ZQRect(l, t, r - 1, bottom - 1), 1);
  FillOnly(canvas, face, kLightGrey);
  Line(canvas, kWhite, l, t, face.Right(), t);
  Line(canvas, kWhite, l, t + 1, l, face.Bottom());
  Line(canvas, kGrey, face.Left(), face.Bottom(), face.Right(), face.Bottom());
  Line(canvas, kGrey, face.Right(), face.Top(), face.Right(), face.Bottom());
  Line(canvas, kBlack, l, bottom - 1, r - 1, bottom - 1);
  Line(canvas, kBlack, r - 1, t, r - 1, bottom - 1);
}

void ZQDialogButton::DrawLabel(ZQCanvas& canvas) {
  // Without a font of its own the button draws in the canvas's current one.
  if (font_) canvas.SetFont(font_);
  ZQFont& font = *canvas.GetFont();
  canvas.SetTextColor(dialog_drawing::kBlack);
  const bool has_mnemonic = mnemonic_ >= 0;
  // Set before measuring, so that a label with a mnemonic is centred by its bounds in the
  // underlined style.
  font.SetStyle(has_mnemonic ? kFontUnderline : 0);
  ZQRect ink;
  font.TextBounds(ink, label_);
  const ZQRect& b = Bounds();
  const int32_t press = pressed_ ? 1 : 0;
  // With left edge 10, width 80 and ink width 30, x is 10 + 25 - 1 = 34, or 35 while pressed, so
  // the label moves with the bevel. The y below is a baseline, hence the added ascent.
  int32_t x = b.Left() + (b.Width() - ink.Width()) / 2 + press - 1;
  const int32_t y = b.Top() + (b.Height() - ink.Height()) / 2 + font.Ascent() + press - 1;
  // Arrows are tried only without a mnemonic: ">" becomes a triangle, while "&>" is drawn as an
  // underlined character.
  if (!has_mnemonic) {
    if (!DrawArrow(canvas, press)) canvas.DrawText(x, y, label_);
    return;
  }
  // Before the mnemonic, the mnemonic underlined, and the rest.
  const std::string_view label(label_);
  const auto at = static_cast<size_t>(mnemonic_);
  // "Save" with mnemonic 1 gives "S", "a" and "ve". The min keeps the last start within the label
  // when the marker stood at the end, as substr throws beyond it.
  const std::string_view parts[] = {label.substr(0, at), label.substr(at, 1),
                                    label.substr(std::min(at + 1, label.size()))};
  for (int part = 0; part < 3; ++part) {
    font.SetStyle(part == 1 ? kFontUnderline : 0);
    canvas.DrawText(x, y, parts[part]);
    // Measured while the part's own style is still set, so the next part starts where this one
    // ended.
    x += font.TextWidth(parts[part]);
  }
  // The style belongs to the font object, which the button does not own, so the underline must not
  // stay on.
  font.SetStyle(0);
}

bool ZQDialogButton::DrawArrow(ZQCanvas& canvas, int32_t press_offset) {
  // Corners in quarters of the button's width and height.
  struct Corner {
    int32_t fx, fy;
  };
  struct Arrow {
    char glyph;
    Corner corners[3];
  };
  static constexpr Arrow kArrows[] = {
      {'>', {{1, 1}, {3, 2}, {1, 3}}},
      {'<', {{3, 1}, {3, 3}, {1, 2}}},
      {'^', {{2, 1}, {3, 3}, {1, 3}}},
      {'v', {{1, 1}, {3, 1}, {2, 3}}},
  };
  const ZQRect& b = Bounds();
  for (const Arrow& arrow : kArrows) {
    // front() needs a label that is not empty; Draw checks that before it calls DrawLabel.
    if (label_.front() != arrow.glyph) continue;
    ZQPoint points[3];
    for (int i = 0; i < 3; ++i) {
      // The division comes first, so the corners lie on equal whole steps: with width 18 a quarter
      // is 4 and the third one is at 12, not 13.
      points[i].Set(b.Left() + (b.Width() / 4) * arrow.corners[i].fx + press_offset + 1,
                    b.Top() + (b.Height() / 4) * arrow.corners[i].fy + press_offset + 1);
    }
    ZQRegion triangle;
    triangle.SetPolygon(points, 3);
    canvas.SetFillEnabled(true);
    canvas.SetFrameEnabled(false);
    canvas.SetFillColor(dialog_drawing::kBlack);
    canvas.PaintRegion(triangle);
    return true;
  }
  return false;
}

// ---- Static text ----

ZQDialogText::ZQDialogText(const ZQRect& rect, const char* text, ZQFont* font, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), font_(font) {
  // Must come before SetText, which wraps to the width of these bounds.
  SetBoundsRect(rect);
  SetText(text);
  SetTouchy(0);
}

ZQFont* ZQDialogText::DrawingFont() const {
  if (font_) return font_;
  ZQCanvas* canvas = StageCanvas();
  return canvas ? canvas->GetFont() : nullptr;
}

void ZQDialogText::SetText(const char* text) {
  if (!text) return;
  const ZQFont* font = DrawingFont();
  // Without a font each run measures 0. The lines are not broken again when drawing, so they keep
  // the widths found here until the next SetText.
  const ZQTextMeasure measure = [font](std::string_view run) { return font ? font->TextWidth(run) : 0; };
  lines_ = BreakDialogLines(StripEnclosingQuotes(text), Bounds().Width(), measure);
  Invalidate();
}

void ZQDialogText::Draw() {
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  ZQCanvasStateScope saved(*canvas);
  // The font the lines were measured with.
  if (font_) canvas->SetFont(font_);
  const ZQFont& font = *canvas->GetFont();
  canvas->SetTextColor(dialog_drawing::kBlack);
  const ZQRect& b = Bounds();
  // The first line is drawn even in a box shorter than the font; the others while their baseline is inside.
  int64_t baseline = int64_t{b.Top()} + font.Ascent();
  for (size_t i = 0; i < lines_.size(); ++i) {
    // With top 0, bottom 30, ascent 10 and descent 3 the baselines are 10, 23 and 36: two lines
    // are drawn and the third ends the loop. The sum is kept in 64 bits so that it cannot
    // overflow, and is narrowed only for the call.
    if (i > 0 && baseline >= b.Bottom()) break;
    canvas->DrawText(b.Left(), ZQSaturate(baseline), lines_[i]);
    baseline += font.Ascent() + font.Descent();
  }
}
