/*
 * Gives scripts a stage rectangle that paints nothing until its outlined property is set. A
 * script's construction call fills the argument structs, MakeHotSpot turns them into an object on
 * the current stage, and RegisterMembers ties the script's names to the setters. The setters act
 * at once, asking for a redraw or changing the hover cursor.
 */
#include "game/objects/hot_spot.h"

#include "engine/platform/canvas.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"

namespace {

ZQScriptClassRecord hot_spot_class;

struct HotSpotArgs {
  ScriptRectArgs box;
  int32_t z = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    box.Visit(visit);
    visit("z", z);
  }
};

struct CursorArgs {
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

ZQScriptObject* MakeHotSpot() {
  const auto args = ReadScriptArgs<HotSpotArgs>();
  const ScriptRectArgs& box = args.box;
  return new RHotSpot(ZQPoint(box.left, box.top), ZQPoint(box.right, box.bottom), args.z,
                      ZQTrinketStage::CurrentStage());
}

}  // namespace

RHotSpot::RHotSpot(const ZQPoint& first, const ZQPoint& second, int32_t z, ZQTrinketStage* stage)
    : RHotSpot(ZQRect(first.X(), first.Y(), second.X(), second.Y()), z, stage) {}

RHotSpot::RHotSpot(const ZQRect& rect, int32_t z, ZQTrinketStage* stage) : ZQTrinket(stage, kRedrawExactRegion) {
  SetBoundsRect(rect);
  SetZ(z);
  SetMovable(0);
}

void RHotSpot::SetOutlined(int32_t outlined) {
  outlined_ = outlined;
  Invalidate();
}

void RHotSpot::SetCursorById(int32_t id) {
  // With no cursor service the call changes nothing: the earlier cursor and hover cursor stay.
  if (!Services().cursor_by_id) return;
  cursor_ = ServedCursor(id);
  SetHoverCursor(cursor_);
}

void RHotSpot::Draw() {
  ZQCanvas* canvas = StageCanvas();
  // Leaving before the first pen call means that a hidden outline or an absent canvas changes no
  // canvas settings.
  if (!outlined_ || !canvas) return;
  canvas->SetPenColor(ZQColor(0xFFFF, 0, 0));
  canvas->SetFrameEnabled(true);
  canvas->SetFillEnabled(false);
  canvas->DrawRect(Bounds());
}

void RHotSpot::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RHotSpot> members(*this);
  // userData reads as "0" until a script first writes it; a stored empty text reads as empty,
  // since the optional tells the two apart.
  members.Property("outlined", &RHotSpot::SetOutlined, &RHotSpot::Outlined)
      .Property(
          "userData", [](RHotSpot& spot, const char* text) { spot.user_data_ = text; },
          [](RHotSpot& spot) { return spot.user_data_ ? *spot.user_data_ : std::string("0"); })
      .Method("setCursor", [](RHotSpot& spot, const CursorArgs& args) { spot.SetCursorById(args.id); });
}

void RegisterHotSpotClass() { RegisterScriptClass(&hot_spot_class, RHotSpot::kClassName, MakeHotSpot); }
void UnregisterHotSpotClass() { UnregisterScriptClass(&hot_spot_class); }
