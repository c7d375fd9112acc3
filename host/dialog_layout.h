#pragma once
// Where the controls of a dialog template land in pixels, as the window
// system's dialog manager places them: dialog units become pixels through
// the base units of the template's font (the average width of the letters
// A to Z and a to z, and the text height; the system font without
// DS_SETFONT), x * base x / 4 and y * base y / 8, inside the classic frame
// and caption of the dialog window.
#include <memory>
#include <string>
#include <vector>

#include "host/dialog_template.h"
#include "host/font.h"
#include "host/geometry.h"
#include "host/window_constants.h"

namespace host {

// Screen pixels per inch, which turn a font's points into pixels.
inline constexpr int kScreenPixelsPerInch = 96;

struct DialogBaseUnits {
  int x = 0;
  int y = 0;
  friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

struct DialogControlLayout {
  DialogControl control;
  // "button", "static", "edit", "listbox", "scrollbar" or "combobox" for the
  // predefined ordinals, a named class lower-cased, else empty.
  std::string class_name;
  IntRect rect;  // from the window's top-left corner
};

struct DialogLayout {
  int width = 0;  // the whole window, frame and caption included
  int height = 0;
  int frame_width = 0;     // on each side, by the template's style
  int caption_height = 0;  // below the top frame; 0 without WS_CAPTION
  int font_height = 0;     // the text height of the dialog's font
  DialogBaseUnits base;
  std::vector<DialogControlLayout> controls;
};

// The font a dialog is measured and drawn in: the template's face and point
// size with DS_SETFONT, else (or when that face does not open) the system
// font. Null when no face at all opens.
std::unique_ptr<Font> OpenDialogFont(const DialogTemplate& dialog);

// Laid out in the dialog's font (OpenDialogFont).
DialogLayout LayOutDialog(const DialogTemplate& dialog);
// Laid out in `font`, which the caller keeps to draw the dialog with; null
// gives the base units of a dialog whose font does not open.
DialogLayout LayOutDialog(const DialogTemplate& dialog, const Font* font);

}  // namespace host
