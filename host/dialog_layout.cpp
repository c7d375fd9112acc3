/*
 * Turns a dialog template into pixel rectangles for the window and its controls. LayOutDialog
 * opens the template's font, or takes one from the caller, derives the base units from it and
 * scales positions and sizes by them. The frame and caption sizes, chosen from the style bits, are
 * then added, so the rectangles count from the window's corner and not from its client area.
 */
#include "host/dialog_layout.h"

#include <cstdint>
#include <cstdlib>

#include "host/window_constants.h"

namespace host {
namespace {

// What the dialog's font gives when no face at all can be opened.
constexpr DialogBaseUnits kFallbackBaseUnits{6, 13};
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // The 64-bit product cannot overflow. Division truncates towards zero, so half is subtracted
  // from a negative product: 7 * 6 / 4 gives 11 and -7 * 6 / 4 gives -11.
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int FrameWidth(uint32_t style) {
  if (style & kWsThickFrame) return kThickFrameWidth;
  if ((style & kDsModalFrame) || (style & kWsDialogFrame)) return kDialogFrameWidth;
  if (style & kWsBorder) return kBorderWidth;
  return 0;
}

std::string ClassName(const DialogControl& control) {
  if (!control.class_is_number) {
    std::string name = control.class_name;
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  }
  switch (control.class_number) {
    case kControlButton: return "button";
    case kControlEdit: return "edit";
    case kControlStatic: return "static";
    case kControlListBox: return "listbox";
    case kControlScrollBar: return "scrollbar";
    case kControlComboBox: return "combobox";
    default: return "";
  }
}

}  // namespace

std::unique_ptr<Font> OpenDialogFont(const DialogTemplate& dialog) {
  if (dialog.style & kDsSetFont) {
    const int pixels = MulDiv(dialog.point_size, kScreenPixelsPerInch, 72);
    // A face that does not open falls through to the system font. A size of 8 points asks for 768
    // / 72, rounded to 11 pixels.
    if (std::unique_ptr<Font> font = Font::Create(dialog.face_name, pixels, Font::Style{})) return font;
  }
  return Font::CreateSystem();
}

DialogLayout LayOutDialog(const DialogTemplate& dialog) {
  const std::unique_ptr<Font> font = OpenDialogFont(dialog);
  return LayOutDialog(dialog, font.get());
}

DialogLayout LayOutDialog(const DialogTemplate& dialog, const Font* font) {
  DialogLayout layout;
  layout.base = kFallbackBaseUnits;
  layout.font_height = kFallbackBaseUnits.y;
  if (font) {
    const TextMetrics metrics = font->Metrics();
    layout.font_height = metrics.ascent + metrics.descent;
    // Averages the 52 letters, rounding half up: a text width of 338 gives 13, then (13 + 1) / 2 =
    // 7.
    layout.base = {(font->TextWidth(kLetters) / 26 + 1) / 2, layout.font_height};
  }
  const DialogBaseUnits base = layout.base;
  const int frame = FrameWidth(dialog.style);
  const int caption = (dialog.style & kWsCaption) == kWsCaption ? kCaptionHeight : 0;
  layout.frame_width = frame;
  layout.caption_height = caption;
  layout.width = 2 * frame + MulDiv(dialog.width, base.x, 4);
  layout.height = 2 * frame + caption + MulDiv(dialog.height, base.y, 8);
  for (const DialogControl& control : dialog.controls) {
    const int left = frame + MulDiv(control.x, base.x, 4);
    const int top = frame + caption + MulDiv(control.y, base.y, 8);
    // The size is scaled apart from the position, so equally wide controls stay equally wide
    // wherever they stand, despite rounding.
    const IntRect rect{left, top, left + MulDiv(control.width, base.x, 4), top + MulDiv(control.height, base.y, 8)};
    layout.controls.push_back({control, ClassName(control), rect});
  }
  return layout;
}

}  // namespace host
