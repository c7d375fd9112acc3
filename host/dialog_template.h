#pragma once
// Dialog templates of the program's own resources (the "DIALOG" form that
// resource compilers write, standard or extended): the dialog's style, place
// and size in dialog units, caption and font, and its controls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// Style bits the readers of templates test (window styles: window_constants.h).
enum DialogStyle : uint32_t {
  kDsSetFont = 0x40,  // a point size and a face name follow the caption
  kDsModalFrame = 0x80,
};
// Predefined control classes, by their ordinals.
enum DialogControlClass : uint16_t {
  kControlButton = 0x80,
  kControlEdit = 0x81,
  kControlStatic = 0x82,
  kControlListBox = 0x83,
  kControlScrollBar = 0x84,
  kControlComboBox = 0x85,
};
// Button kinds (the low four bits of a button's style).
enum ButtonStyle : uint32_t {
  kBsPushButton = 0x0,
  kBsDefPushButton = 0x1,
  kBsCheckBox = 0x2,
  kBsAutoCheckBox = 0x3,
  kBsRadioButton = 0x4,
  kBs3State = 0x5,
  kBsAuto3State = 0x6,
  kBsGroupBox = 0x7,
  kBsAutoRadioButton = 0x9,
  kBsTypeMask = 0xF,
};
// Static kinds (the low five bits of a static's style).
enum StaticStyle : uint32_t {
  kSsIcon = 0x3,
  kSsBlackRect = 0x4,
  kSsBlackFrame = 0x7,
  kSsBitmap = 0xE,
  kSsTypeMask = 0x1F,
};

struct DialogControl {
  uint32_t style = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
  uint16_t id = 0;                              // extended templates keep the low 16 bits
  bool class_is_number = true;
  uint16_t class_number = 0;
  std::string class_name;  // Mac Roman, when the class is named
  std::string text;        // Mac Roman; empty for a numbered resource text
  bool text_is_number = false;
  uint16_t text_number = 0;  // the resource a numbered text names (a bitmap static's picture)
};

struct DialogTemplate {
  bool extended = false;
  uint32_t style = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::string caption;                          // Mac Roman
  uint16_t point_size = 0;                      // with kDsSetFont
  std::string face_name;                        // Mac Roman, with kDsSetFont
  std::vector<DialogControl> controls;

  const DialogControl* Control(uint16_t id) const;
};

// Nothing when the header or a control runs past the data. An extended
// template starts with the words 1 and 0xFFFF.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data);
// Dialog `id` of the program's own resources.
std::optional<DialogTemplate> LoadProgramDialog(uint16_t id);

}  // namespace host
