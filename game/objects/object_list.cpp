/*
 * Keeps weak references to script objects and tests a rectangle or circle against the regions of
 * those that are groups. A script call turns its four numbers into a region, walks the list in
 * order of adding and stops at the first hit. The hit is reported through the index, which is read
 * from the name of the script variable holding the group, so it is not a position in the list.
 */
#include "game/objects/object_list.h"

#include <algorithm>
#include <string>

#include "engine/script/members.h"
#include "engine/script/stage.h"
#include "engine/script/variable.h"
#include "game/objects/group.h"
#include "game/objects/script_values.h"

namespace {

ZQScriptClassRecord list_class;

// The number after the first "." of the name of the variable that holds the object; 0 without one.
int32_t NumberInVariableName(const ZQScriptObject* object) {
  // A variable named "group.12" gives 12.
  const std::string* name = ZQScriptVariableTable::Get().FindObjectVariable(object);
  if (!name) return 0;
  const size_t dot = name->find('.');
  return dot == std::string::npos ? 0 : script_numbers::ReadInteger(std::string_view(*name).substr(dot + 1));
}

}  // namespace

RList::RList(ZQTrinketStage* stage) : ZQTrinket(stage, kRedrawExactRegion) {}

void RList::Add(ZQScriptObject* object) {
  if (object && !object->IsGone()) members_.emplace_back(object);
}

void RList::Remove(const ZQScriptObject* object) {
  auto found = std::find_if(members_.begin(), members_.end(), [object](const ZQWeak<ZQScriptObject>& member) {
    // The null check matters: an entry whose object is gone also yields null and would otherwise
    // match.
    return object && member.Get() == object;
  });
  if (found != members_.end()) members_.erase(found);
}

// Drops the entries of destroyed objects before counting, so reading the total changes the list.
int32_t RList::Total() {
  std::erase_if(members_, [](const ZQWeak<ZQScriptObject>& member) { return !member; });
  return static_cast<int32_t>(members_.size());
}

ZQRegion RList::CollisionArea(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (d != 0) return RegionOfRect(ZQRect(a, b, c, d));
  // Integer halving: a diameter of 5 gives a radius of 2, and a diameter of 1 or less gives an
  // empty region, which touches nothing.
  const int32_t r = c / 2;
  if (r <= 0) return ZQRegion(0, 0, 0, 0);
  return ZQRegion(a - r, b - r, a + r, b + r, true);
}

bool RList::FindCollision(const ZQRegion& area) {
  // Cleared before any test, so that a miss does not leave the index of an earlier hit.
  index_ = 0;
  if (IsEmptyRegion(area)) return false;
  // Copied: the list may change while the groups are asked for their regions.
  const std::vector<ZQWeak<ZQScriptObject>> listed = members_;
  for (const ZQWeak<ZQScriptObject>& member : listed) {
    // Only groups have the region this test asks for.
    auto* group = dynamic_cast<RMultiTrinket*>(member.Get());
    // The cast also gives null for an object destroyed during this walk, since the copied entries
    // are weak.
    if (!group || !area.Intersects(group->Region())) continue;
    index_ = NumberInVariableName(group);
    return true;
  }
  return false;
}

void RList::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<RList> members(*this);
  members.Event("collided")
      .ReadOnlyProperty("index", &RList::Index)
      .ReadOnlyProperty("total", &RList::Total)
      .Method("add", [](RList& list, const NamedObjectArgs& args) { list.Add(args.object); })
      .Method("remove", [](RList& list, const NamedObjectArgs& args) { list.Remove(args.object); })
      // A rectangle; with a bottom of 0, a circle's centre and diameter.
      .Method("isCollided", [](RList& list, const ScriptRectArgs& area) {
        SetResultNumber(list.FindCollision(CollisionArea(area.left, area.top, area.right, area.bottom)) ? 1 : 0);
      });
}

void RegisterListClass() {
  RegisterScriptClass(&list_class, RList::kClassName,
                      []() -> ZQScriptObject* { return new RList(ZQTrinketStage::CurrentStage()); });
}

void UnregisterListClass() { UnregisterScriptClass(&list_class); }
