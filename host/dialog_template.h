#pragma once
// Dialog templates of the program's own resources (the "DIALOG" form that
// resource compilers write): the dialog's style, place and size in dialog
// units, caption and font, and its controls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// Style bits the readers of templates test.
enum DialogStyle : uint32_t {
  kDsSetFont = 0x40,  // a point size and a face name follow the caption
};
// Predefined control classes, by their ordinals.
enum DialogControlClass : uint16_t {
  kControlButton = 0x80,
  kControlEdit = 0x81,
  kControlStatic = 0x82,
};
// Button kinds (the low four bits of a button's style).
enum ButtonStyle : uint32_t {
  kBsPushButton = 0x0,
  kBsDefPushButton = 0x1,
  kBsCheckBox = 0x2,
  kBsAutoCheckBox = 0x3,
  kBsTypeMask = 0xF,
};

struct DialogControl {
  uint32_t style = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
  uint16_t id = 0;
  bool class_is_number = true;
  uint16_t class_number = 0;
  std::string class_name;  // Mac Roman, when the class is named
  std::string text;        // Mac Roman; empty for a numbered resource text
};

struct DialogTemplate {
  uint32_t style = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::string caption;                          // Mac Roman
  uint16_t point_size = 0;                      // with kDsSetFont
  std::string face_name;                        // Mac Roman, with kDsSetFont
  std::vector<DialogControl> controls;

  const DialogControl* Control(uint16_t id) const;
};

// Nothing when the header or a control runs past the data.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data);
// Dialog `id` of the program's own resources.
std::optional<DialogTemplate> LoadProgramDialog(uint16_t id);

}  // namespace host
