#pragma once
// RTBitmap: a "BITMAP" resource shown on the stage, cut to a rectangle. It
// neither takes the mouse nor moves. The picture comes from the program's own
// resources, or else from the resource files.
#include <cstdint>
#include <string>

#include "engine/platform/bitmap.h"
#include "engine/script/trinket.h"

class RTBitmap : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "RTBitmap";

  // The picture's top-left corner at the rectangle's; the bounds are what of
  // the picture lies in the rectangle.
  RTBitmap(const ZQRect& rect, int16_t bitmap_id, ZQTrinketStage* stage);

  // The script class "RTBitmap" (arguments: x1, y1, x2, y2, bitmap id).
  static void Register();
  static void Unregister();

  ZQScriptObject* Clone() override { return nullptr; }
  // "left top right bottom id".
  void WriteArgs(std::string& out) const override;
  void Resort() override {}
  void MoveBy(int32_t&, int32_t&) override {}
  void Draw() override;

  const ZQBitmap& Bitmap() const { return bitmap_; }
  // Whether the rectangle cuts the picture.
  bool Clips() const { return clips_; }

 private:
  int16_t bitmap_id_;
  ZQBitmap bitmap_;
  bool clips_ = false;
};
