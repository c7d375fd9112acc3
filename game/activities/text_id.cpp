/*
 * Makes text trinkets from TEXT resources for scripts. The factory reads the script's arguments,
 * needs a current stage and picks a constructor by whether a height was given; both constructors
 * load the string through TextOf before the base text is built. Writing "newID" later goes through
 * SetTextId, which replaces the string only when the resource can be read.
 */
#include "game/activities/text_id.h"

#include <optional>
#include <string>

#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "engine/script/stage.h"
#include "game/base/text_resource.h"

namespace {

ZQScriptClassRecord text_id_class;

struct TextIdArgs {
  int32_t id = 0;
  int32_t color_index = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t n = 0;
  std::optional<int32_t> h;
  int32_t wrap = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("colorIndex", color_index);
    visit("x", x);
    visit("y", y);
    visit("n", n);
    visit("h", h);
    visit("wrap", wrap);
  }
};

ZQScriptObject* CreateTextId() {
  const auto args = ReadScriptArgs<TextIdArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  // Ids keep their low 16 bits, so 65537 names resource 1.
  const auto id = static_cast<int16_t>(args.id);
  const auto color = static_cast<int16_t>(args.color_index);
  // Without h, n is the centring flag and wrap is not used; with h, n is the width. The values 10,
  // 20, 200 and 50 for x, y, n and h give the box (10, 20, 210, 70).
  if (!args.h) return new RTextID(id, ZQPoint(args.x, args.y), color, args.n, stage);
  return new RTextID(id, ZQRect::Placed(args.x, args.y, args.n, *args.h), color, args.wrap, stage);
}

// The resource's text, or the empty text when it is missing.
std::string TextOf(int16_t id) { return ReadTextResource(id).value_or(std::string()); }

}  // namespace

void RTextID::Register() { RegisterScriptClass(&text_id_class, kClassName, CreateTextId); }
void RTextID::Unregister() { UnregisterScriptClass(&text_id_class); }

RTextID::RTextID(int16_t text_id, const ZQRect& box, int16_t color_index, int32_t wrap, ZQTrinketStage* stage)
    : RText(TextOf(text_id), box, nullptr, color_index, wrap, stage) {
  SetCenter(0);
}

RTextID::RTextID(int16_t text_id, const ZQPoint& anchor, int16_t color_index, int32_t centre, ZQTrinketStage* stage)
    : RText(TextOf(text_id), anchor, nullptr, color_index, centre, stage) {}

void RTextID::RegisterMembers() {
  RText::RegisterMembers();
  ZQScriptMembers<RTextID> members(*this);
  members.WriteOnlyProperty("newID", &RTextID::SetTextId);
}

void RTextID::SetTextId(int32_t id) {
  if (const std::optional<std::string> text = ReadTextResource(static_cast<int16_t>(id))) SetText(text->c_str());
}
