/*
 * Shows a still bitmap on a stage as a script object. The script command's arguments become a
 * rectangle and an id, the constructor loads the picture and settles once how much of it the
 * rectangle leaves visible, and Draw relies on those stored bounds and the clip flag each time.
 * Creation yields null when there is no current stage.
 */
#include "engine/script/bitmap_trinket.h"

#include <memory>
#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/stream.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/command.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/stage.h"

namespace {

ZQScriptClassRecord bitmap_class;

struct BitmapArgs {
  ScriptRectArgs box;
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    box.Visit(visit);
    visit("id", id);
  }
};

ZQScriptObject* CreateBitmap() {
  const auto args = ReadScriptArgs<BitmapArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  return new RTBitmap(args.box.Rect(), static_cast<int16_t>(args.id), stage);
}

// The program's own picture, else the first resource file's that holds one.
ZQBitmap LoadBitmap(int16_t id) {
  ZQBitmap bitmap(id, nullptr);
  // The resource files are searched just for positive ids; for others an empty picture is returned
  // as it is.
  if (!bitmap.IsEmpty() || id <= 0) return bitmap;
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(id, "BITMAP", ZQIStream::kWholeData));
  if (stream) bitmap.Load(*stream);
  return bitmap;
}

}  // namespace

void RTBitmap::Register() { RegisterScriptClass(&bitmap_class, kClassName, CreateBitmap); }
void RTBitmap::Unregister() { UnregisterScriptClass(&bitmap_class); }

RTBitmap::RTBitmap(const ZQRect& rect, int16_t bitmap_id, ZQTrinketStage* stage)
    : ZQTrinket(stage, kRedrawExactRegion), bitmap_id_(bitmap_id), bitmap_(LoadBitmap(bitmap_id)) {
  SetAttribute(kAttributeTouchy, 0);
  // Bottom-up and top-down pictures alike stand as tall as their rows.
  const int32_t height = bitmap_.Height() < 0 ? -bitmap_.Height() : bitmap_.Height();
  const ZQRect picture(rect.Left(), rect.Top(), rect.Left() + bitmap_.Width(), rect.Top() + height);
  // A 100 by 80 picture in the rectangle (10, 20, 60, 200) spans (10, 20, 110, 100), so the bounds
  // become (10, 20, 60, 100) and the picture counts as clipped.
  const ZQRect bounds = rect.Intersection(picture);
  SetBoundsRect(bounds);
  clips_ = bounds != picture;
}

void RTBitmap::WriteArgs(std::string& out) const {
  // Writes the cut bounds, not the rectangle first given; cutting the same picture to them again
  // gives the same bounds.
  const ZQRect& b = Bounds();
  for (int32_t value : {b.Left(), b.Top(), b.Right(), b.Bottom()}) out += script_numbers::FormatInteger(value) + " ";
  out += script_numbers::FormatInteger(bitmap_id_);
}

void RTBitmap::Draw() {
  ZQCanvas* canvas = StageCanvas();
  const ZQRect& bounds = Bounds();
  if (!canvas || bitmap_.IsEmpty() || bounds.Width() <= 0 || bounds.Height() <= 0) return;
  std::optional<ZQClipScope> clip;
  // Unclipped bounds equal the whole picture, so a clip is set only when the rectangle cuts it,
  // and it must outlive the draw call.
  if (clips_) clip.emplace(*canvas, bounds);
  canvas->DrawBitmap(bounds.Left(), bounds.Top(), bitmap_);
}
