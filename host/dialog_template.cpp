#include "host/dialog_template.h"

#include "host/le_cursor.h"
#include "host/resource_image.h"

namespace host {
namespace {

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
  uint16_t first = 0;
  const size_t start = cursor.Pos();
  if (!cursor.U16(first)) return false;
  if (first == 0) return true;
  cursor.Seek(start);
  return cursor.NumberOrText(is_number, number, text, limit);
}

bool ReadControl(LeCursor& cursor, size_t limit, DialogControl& control) {
  cursor.Seek(AlignUp4(cursor.Pos()));
  uint32_t extended_style = 0;
  if (!cursor.U32(control.style) || !cursor.U32(extended_style)) return false;
  if (!ReadBox(cursor, control.x, control.y, control.width, control.height) || !cursor.U16(control.id)) return false;
  if (!cursor.NumberOrText(control.class_is_number, control.class_number, control.class_name, limit)) return false;
  bool text_is_number = false;
  uint16_t text_number = 0;
  if (!cursor.NumberOrText(text_is_number, text_number, control.text, limit)) return false;
  uint16_t extra = 0;
  if (!cursor.U16(extra) || !cursor.Has(extra)) return false;
  cursor.Seek(cursor.Pos() + extra);
  return true;
}

}  // namespace

const DialogControl* DialogTemplate::Control(uint16_t id) const {
  for (const DialogControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> data) {
  LeCursor cursor(data);
  DialogTemplate dialog;
  uint32_t extended_style = 0;
  uint16_t count = 0;
  if (!cursor.U32(dialog.style) || !cursor.U32(extended_style) || !cursor.U16(count)) return std::nullopt;
  if (!ReadBox(cursor, dialog.x, dialog.y, dialog.width, dialog.height)) return std::nullopt;
  if (!SkipNumberOrText(cursor, data.size()) || !SkipNumberOrText(cursor, data.size())) return std::nullopt;
  if (!cursor.Utf16(dialog.caption, data.size())) return std::nullopt;
  if (dialog.style & kDsSetFont) {
    if (!cursor.U16(dialog.point_size) || !cursor.Utf16(dialog.face_name, data.size())) return std::nullopt;
  }
  for (uint16_t i = 0; i < count; ++i) {
    DialogControl control;
    if (!ReadControl(cursor, data.size(), control)) return std::nullopt;
    dialog.controls.push_back(std::move(control));
  }
  return dialog;
}

std::optional<DialogTemplate> LoadProgramDialog(uint16_t id) {
  const ResourceImage::Entry* entry = ProgramResources().Find(ResourceName::Number(kResDialog), ResourceName::Number(id));
  if (!entry) return std::nullopt;
  return ParseDialogTemplate(entry->data);
}

}  // namespace host
