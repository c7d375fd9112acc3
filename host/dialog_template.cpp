/*
 * Reads the binary form of a dialog template into a DialogTemplate. ParseDialogTemplate first
 * tells the standard from the extended form, then one cursor runs through the header and the
 * controls in stored order, so each field must be read even when its value is dropped. A read that
 * fails at any point gives up the whole template. LoadProgramDialog feeds it from the program's
 * resources.
 */
#include "host/dialog_template.h"

#include "host/le_cursor.h"
#include "host/resource_image.h"

namespace host {
namespace {

constexpr uint16_t kExtendedVersion = 1;
constexpr uint16_t kExtendedSignature = 0xFFFF;

// The words are read unsigned and then reinterpreted, so 0xFFFF becomes -1: positions may be
// negative.
bool ReadBox(LeCursor& cursor, int16_t& x, int16_t& y, int16_t& width, int16_t& height) {
  uint16_t v[4];
  for (uint16_t& value : v) {
    if (!cursor.U16(value)) return false;
  }
  x = static_cast<int16_t>(v[0]);
  y = static_cast<int16_t>(v[1]);
  width = static_cast<int16_t>(v[2]);
  height = static_cast<int16_t>(v[3]);
  return true;
}

// A menu or class field of the header: nothing, a number, or a text.
bool SkipNumberOrText(LeCursor& cursor, size_t limit) {
  bool is_number = false;
  uint16_t number = 0;
  std::string text;
  return cursor.NumberOrText(is_number, number, text, limit);
}

bool ReadControl(LeCursor& cursor, size_t limit, bool extended, DialogControl& control) {
  // Each control starts on a 4-byte boundary counted from the start of the data; after a control
  // ending at 50 the next begins at 52.
  cursor.Seek(AlignUp4(cursor.Pos()));
  uint32_t help_id = 0, extended_style = 0, id = 0;
  if (extended) {
    if (!cursor.U32(help_id) || !cursor.U32(extended_style) || !cursor.U32(control.style)) return false;
    if (!ReadBox(cursor, control.x, control.y, control.width, control.height) || !cursor.U32(id)) return false;
    control.id = static_cast<uint16_t>(id);
  } else {
    if (!cursor.U32(control.style) || !cursor.U32(extended_style)) return false;
    if (!ReadBox(cursor, control.x, control.y, control.width, control.height) || !cursor.U16(control.id)) return false;
  }
  if (!cursor.NumberOrText(control.class_is_number, control.class_number, control.class_name, limit)) return false;
  if (!cursor.NumberOrText(control.text_is_number, control.text_number, control.text, limit)) return false;
  uint16_t extra = 0;
  // A byte count and that many bytes of extra data end the control. They are checked to be present
  // before being skipped, so the next control starts in the right place.
  if (!cursor.U16(extra) || !cursor.Has(extra)) return false;
  cursor.Seek(cursor.Pos() + extra);
  return true;
}

bool ReadHeader(LeCursor& cursor, size_t limit, DialogTemplate& dialog, uint16_t& count) {
  uint32_t help_id = 0, extended_style = 0;
  if (dialog.extended) {
    uint16_t version = 0, signature = 0;
    if (!cursor.U16(version) || !cursor.U16(signature) || !cursor.U32(help_id)) return false;
    // The extended form stores the extended style before the style; the standard form has them the
    // other way round.
    if (!cursor.U32(extended_style) || !cursor.U32(dialog.style)) return false;
  } else if (!cursor.U32(dialog.style) || !cursor.U32(extended_style)) {
    return false;
  }
  if (!cursor.U16(count) || !ReadBox(cursor, dialog.x, dialog.y, dialog.width, dialog.height)) return false;
  if (!SkipNumberOrText(cursor, limit) || !SkipNumberOrText(cursor, limit)) return false;
  if (!cursor.Utf16(dialog.caption, limit)) return false;
  if (!(dialog.style & kDsSetFont)) return true;
  if (!cursor.U16(dialog.point_size)) return false;
  if (dialog.extended) {
    uint16_t weight = 0, italic_and_charset = 0;
    // Read only to move the cursor on to the face name; the values are not kept.
    if (!cursor.U16(weight) || !cursor.U16(italic_and_charset)) return false;
  }
  return cursor.Utf16(dialog.face_name, limit);
}

}  // namespace

// The first control with the id wins, and null means there is none. The pointer refers into
// `controls`, so it is invalid once that vector reallocates or the template is destroyed.
const DialogControl* DialogTemplate::Control(uint16_t id) const {
  for (const DialogControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data) {
  LeCursor cursor(data);
  DialogTemplate dialog;
  // A standard template has its style in these four bytes, so both words must match. The size test
  // comes first to keep the two reads inside the data.
  dialog.extended =
      data.size() >= 4 && ReadLe16(data, 0) == kExtendedVersion && ReadLe16(data, 2) == kExtendedSignature;
  uint16_t count = 0;
  if (!ReadHeader(cursor, data.size(), dialog, count)) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    DialogControl control;
    if (!ReadControl(cursor, data.size(), dialog.extended, control)) return std::nullopt;
    dialog.controls.push_back(std::move(control));
  }
  return dialog;
}

std::optional<DialogTemplate> LoadProgramDialog(uint16_t id) {
  const ResourceImage::Entry* entry =
      ProgramResources().Find(ResourceName::Number(kResDialog), ResourceName::Number(id));
  if (!entry) return std::nullopt;
  return ParseDialogTemplate(entry->data);
}

}  // namespace host
