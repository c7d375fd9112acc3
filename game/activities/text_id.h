#pragma once
// RTextID: an RText whose text is a TEXT resource named by id, so that
// scripts name texts instead of writing them. A boxed one is laid out from
// the box's left edge (an RText made by a script is centred); "newID"
// replaces the text by another resource's and keeps everything else.
#include <cstdint>

#include "engine/script/text.h"

class RTextID : public RText {
 public:
  static constexpr const char* kClassName = "RTextID";

  // The script class "RTextID": TEXT id, colour index, x, y, n, then h and
  // wrap. Without h a point text at (x, y), centred on it when n is not 0;
  // with h a left-aligned box (x, y, x + n, y + h) wrapped as told.
  static void Register();
  static void Unregister();

  RTextID(int16_t text_id, const ZQRect& box, int16_t color_index, int32_t wrap, ZQTrinketStage* stage);
  RTextID(int16_t text_id, const ZQPoint& anchor, int16_t color_index, int32_t centre, ZQTrinketStage* stage);

  // Never copied.
  ZQScriptObject* Clone() override { return nullptr; }
  // RText's members and the write-only "newID".
  void RegisterMembers() override;

  // The text of TEXT resource `id`; a missing resource leaves the text as it is.
  void SetTextId(int32_t id);
};
