/*
 * Lets a set of display objects act as one by hooking handlers into each member and walking the
 * member list for group-wide calls. Input travels upward: a member's handler slot runs a
 * Forwarder, which calls Forward, which updates the drag state and ends in a native handler or a
 * script event; a nested group's slots hold the outer group's Forwarders, so the event climbs on.
 * Commands travel downward: each walk takes a copy from LiveMembers and recurses into nested
 * groups. Hook must run before a member is listed, and Unhook after it is taken off the list.
 */
#include "game/objects/group.h"

#include <algorithm>

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/script/members.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/object_handles.h"
#include "game/objects/script_values.h"

namespace {

// Registration and unregistration both pass the address of this one record, so it has to outlive
// the time the class is registered.
ZQScriptClassRecord group_class;

// The trinket handler slot that each group handler slot serves.
constexpr ZQTrinketHandler kTrinketSlots[RMultiTrinket::kHandlerSlots] = {
    kHandlerMouseDown, kHandlerMouseMove, kHandlerMouseUp, kHandlerDoubleClick,
    kHandlerKey,       kHandlerFlyOn,     kHandlerFlyOff,
};

// Tests the script class by name. The walks rely on a true answer before they static_cast a member
// to ZQAnimation.
bool IsAnimationMember(const ZQTrinket* trinket) {
  return HasScriptClass(trinket, {ZQAnimation::kClassName, RAnimation::kClassName});
}

// The whole stage as move limits, for a trinket that leaves its group.
void FreeMoveLimits(ZQTrinket& trinket) {
  // A trinket without a canvas keeps the limits it has, since there is no size to take them from.
  if (const ZQCanvas* canvas = trinket.StageCanvas())
    trinket.SetMoveLimits(ZQRect(0, 0, canvas->Width(), canvas->Height()));
}

// The argument structs below name their script arguments in Visit; the lambdas in RegisterMembers
// receive them filled in.
struct AddMemberArgs {
  ZQScriptObject* object = nullptr;
  int32_t takes_tag = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("object", object);
    visit("takesTag", takes_tag);
  }
};

struct AddAnimationArgs {
  int32_t id = 0;
  ScriptPointArgs at;
  int32_t z = 0;
  int32_t takes_tag = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    // The point passes the same visitor on, so its own arguments come between "id" and "z".
    at.Visit(visit);
    visit("z", z);
    visit("takesTag", takes_tag);
  }
};

struct AddTextArgs {
  std::string text;
  ScriptPointArgs at;
  int32_t color = 0;
  int32_t font_id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("text", text);
    at.Visit(visit);
    visit("color", color);
    visit("fontId", font_id);
  }
};

}  // namespace

// A member's input handler: the group serves it, knowing which member got
// the event. It holds both weakly.
class RMultiTrinket::Forwarder : public ZQFunctor {
 public:
  Forwarder(RMultiTrinket* group, HandlerSlot slot, ZQScriptObject* child)
      : group_(group), child_(child), slot_(slot) {}
  // The argument is dropped: Forward reads the mouse position from the current event instead.
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    RMultiTrinket* group = group_.Get();
    // The child arrives as null in two cases: the slot was hooked without one, or the child has
    // died since.
    if (group) group->Forward(slot_, child_.Get());
  }
  // A clone copies the weak references, so handlers stored in members never keep the group or a
  // child alive.
  ZQFunctor* Clone() const override { return new Forwarder(*this); }
  void* GetTarget() const override { return group_.Get(); }
  // A double click passed on does something only when the group takes it.
  bool MayAct() const override {
    // For the other slots a living group is enough. A double click asks further, up through nested
    // groups, because an outer Forwarder in the inner group's slot is itself asked whether it may
    // act.
    const RMultiTrinket* group = group_.Get();
    return group && (slot_ != kDoubleClick || group->TakesDoubleClick());
  }

 private:
  ZQWeak<RMultiTrinket> group_;
  ZQWeak<ZQScriptObject> child_;
  HandlerSlot slot_;
};

// The group-removal handler of an RAnimation member and the destroy callback of an RText member.
class RMultiTrinket::MemberRemoval : public ZQFunctor {
 public:
  explicit MemberRemoval(RMultiTrinket* group) : group_(group) {}
  void InvokeWith(ZQValue trinket) override {
    // The value carries the trinket being destroyed, which OnMemberDestroyed turns back into a
    // pointer.
    if (RMultiTrinket* group = group_.Get()) group->OnMemberDestroyed(trinket);
  }
  // Without the argument there is no trinket to unlink, so this form does nothing.
  void Invoke() override {}
  ZQFunctor* Clone() const override { return new MemberRemoval(*this); }

 private:
  ZQWeak<RMultiTrinket> group_;
};

RMultiTrinket::RMultiTrinket()
    : grab_cursor_(ZQTrinket::DefaultGrabCursor()), hover_cursor_(ZQTrinket::DefaultHoverCursor()) {}

RMultiTrinket::~RMultiTrinket() = default;

// Goes through the full unhooking, so borrowed members get their handlers cleared and owned ones
// are destroyed before the group itself disappears.
void RMultiTrinket::OnDestroy() { RemoveAll(); }

// ---- Members ----

std::vector<RMultiTrinket::Member> RMultiTrinket::LiveMembers() {
  // An entry fills just one of its two weak references, so it is dead when both are empty. The
  // references in the returned copy still turn null if a member dies during a walk, which is why
  // walks test Get() at each step.
  std::erase_if(members_, [](const Member& member) { return !member.trinket && !member.group; });
  return members_;
}

// Each living entry yields one pointer, because only one of its references is ever set.
std::vector<ZQScriptObject*> RMultiTrinket::Members() {
  std::vector<ZQScriptObject*> living;
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) living.push_back(trinket);
    if (RMultiTrinket* group = member.group.Get()) living.push_back(group);
  }
  return living;
}

// Looks at direct members only: a trinket inside a nested group is not found here.
bool RMultiTrinket::Contains(const ZQScriptObject* child) {
  const std::vector<ZQScriptObject*> living = Members();
  return std::find(living.begin(), living.end(), child) != living.end();
}

bool RMultiTrinket::AddMember(ZQScriptObject* child, bool takes_tag, bool owned, bool refit) {
  // A child made for the group dies with it when it cannot join, rather than stay with no owner.
  const auto refuse = [child, owned] {
    if (owned) DestroyObject(child);
    return false;
  };
  // A null or already destroyed child needs no disposal, so this does not go through refuse.
  if (!child || child->IsGone()) return false;
  if (IsGone()) return refuse();
  // Giving cursors refreshes the hover, whose events may drop objects: they stay in memory until the end.
  ZQDispatchScope dispatch;
  // The identity is the address of the ZQScriptObject part. Whatever is compared with it later
  // must be converted to that same base first.
  Member member{child, {}, {}, owned, takes_tag};
  if (auto* group = dynamic_cast<RMultiTrinket*>(child)) {
    // A group inside itself would make every group-wide walk endless.
    if (group == this || group->HoldsGroup(this)) return false;
    member.group.Reset(group);
  } else if (auto* trinket = dynamic_cast<ZQTrinket*>(child)) {
    member.trinket.Reset(trinket);
  } else {
    return false;
  }
  // Hooking comes before listing, so an event fired while cursors are being set runs group-wide
  // walks that do not yet reach this child.
  Hook(member);
  // Hook can run script through those hover events, so both sides are checked again before the
  // entry is stored.
  if (IsGone() || child->IsGone()) return refuse();
  members_.push_back(member);
  if (refit) FitDragLimits();
  return true;
}

// Searches depth first through nested groups. The recursion ends because AddMember turns down a
// group that would close a circle.
bool RMultiTrinket::HoldsGroup(const RMultiTrinket* group) {
  for (const Member& member : LiveMembers()) {
    RMultiTrinket* nested = member.group.Get();
    if (nested && (nested == group || nested->HoldsGroup(group))) return true;
  }
  return false;
}

void RMultiTrinket::RemoveMember(const ZQScriptObject* child) {
  ZQDispatchScope dispatch;
  // Matches by stored address, so the entry is found without touching the child. A null child
  // matches nothing.
  auto found = std::find_if(members_.begin(), members_.end(),
                            [child](const Member& member) { return child && member.identity == child; });
  if (found != members_.end()) {
    // Copied because erase destroys the entry, and erased before unhooking so that handlers run by
    // Unhook no longer find the member in the list.
    const Member member = *found;
    members_.erase(found);
    Unhook(member, true);
    // Unhook may run script that destroys the group; fitting limits afterwards would be work on a
    // dead object.
    if (IsGone()) return;
    StopTrackingWhenEmpty();
  }
  FitDragLimits();
}

void RMultiTrinket::RemoveAll() {
  ZQDispatchScope dispatch;
  // The list is emptied before the first Unhook, so handlers that run meanwhile see a group
  // without members.
  const std::vector<Member> leaving = std::move(members_);
  // A moved-from vector has no guaranteed content, so it is cleared explicitly.
  members_.clear();
  for (const Member& member : leaving) Unhook(member, true);
  // Must follow the Unhook calls: they release a member's capture only while tracking_ is still
  // set, and this call clears it.
  StopTrackingWhenEmpty();
}

void RMultiTrinket::OnMemberDestroyed(ZQValue trinket) {
  // The cast back to ZQTrinket comes first and the conversion to ZQScriptObject second, because a
  // base can lie at another address than the whole object and the stored identity is the base's.
  const void* identity = static_cast<const ZQScriptObject*>(reinterpret_cast<ZQTrinket*>(trinket));
  // The member is on its way out: it is only unlinked, never destroyed a second time.
  std::erase_if(members_, [identity](const Member& member) { return member.identity == identity; });
  StopTrackingWhenEmpty();
  // The joint box may have shrunk with the lost member, which gives the remaining ones a different
  // range to move in.
  FitDragLimits();
}

void RMultiTrinket::StopTrackingWhenEmpty() {
  // Leaves the cursor alone unless tracking had hidden it, so each hide is matched by one show.
  if (!tracking_ || !LiveMembers().empty()) return;
  tracking_ = false;
  ShowCurrentCursor();
}

RAnimation* RMultiTrinket::AddAnimation(int32_t id, bool takes_tag, int32_t x, int32_t y, int32_t z) {
  // Both coordinates have to be at least 1 for either to count: (10, 0) uses the stored position
  // for x as well as y.
  const bool placed = x >= 1 && y >= 1;
  RAnimation* made = RAnimation::Load(id, placed ? x : kEmbeddedPosition, placed ? y : kEmbeddedPosition,
                                      ZQTrinketStage::CurrentStage());
  if (!made) return nullptr;
  // Weak references to both sides show after the script callout whether each still exists; the raw
  // pointers could not tell.
  const ZQWeak<RAnimation> animation(made);
  const ZQWeak<RMultiTrinket> self(this);
  made->LoadSounds(-1);
  // The class's init handler is script code, which may drop either of them.
  BindScriptClass(made, RAnimation::kClassName);
  if (!animation || !self) {
    // Covers both cases: if only the group died, the new animation is destroyed here rather than
    // left without an owner.
    DestroyObject(animation.Get());
    return nullptr;
  }
  // The depth is set before joining because Hook reads Z() to update the group's lowest z.
  made->SetZ(z);
  // The animation is passed as owned, so AddMember disposes of it itself when it refuses, and no
  // cleanup is needed here.
  if (!AddMember(made, takes_tag, true, true)) return nullptr;
  // Returned through the weak reference, so the caller gets null if joining led to the animation's
  // end.
  return animation.Get();
}

RText* RMultiTrinket::AddText(const char* text, int32_t x, int32_t y, int32_t font_id, int32_t color) {
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (!stage) return nullptr;
  // The colour keeps its low 16 bits: 65535 from a script becomes -1, the same bit pattern. Null
  // text becomes an empty string.
  auto* made = new RText(text ? text : "", ZQPoint(x, y), nullptr, static_cast<int16_t>(color), 1, stage);
  const ZQWeak<RText> label(made);
  const ZQWeak<RMultiTrinket> self(this);
  BindScriptClass(made, RText::kClassName);
  if (!label || !self) {
    DestroyObject(label.Get());
    return nullptr;
  }
  if (font_id != 0) made->SetFontById(font_id);
  // Texts join without taking the tag, so ShowAll gives them the group's id but leaves their tag
  // as it is.
  if (!AddMember(made, false, true, true)) return nullptr;
  return label.Get();
}

void RMultiTrinket::Hook(const Member& member) {
  if (RMultiTrinket* group = member.group.Get()) {
    for (int slot = 0; slot < kHandlerSlots; ++slot) {
      const auto handler_slot = static_cast<HandlerSlot>(slot);
      // Only the press, release and move slots carry the child. Forward uses it to leave the
      // dragged member out of the walk on a move and on a release; the other slots pass null.
      const bool knows_child = slot == kMouseDown || slot == kMouseUp || slot == kMouseMove;
      const Forwarder forwarder(this, handler_slot, knows_child ? group : nullptr);
      // The Forwarder lives for one loop pass, so the slot keeps a clone of it.
      group->SetHandler(handler_slot, &forwarder);
    }
    // The nested group hands these settings on to its own members and remembers them for later
    // ones.
    group->SetCursorObjects(grab_cursor_, hover_cursor_);
    group->SetMovable(movable_);
    group->SetTouchy(touchy_);
    // Returns before the depth step at the end, so a nested group's members do not lower this
    // group's lowest z.
    return;
  }
  ZQTrinket* trinket = member.trinket.Get();
  if (!trinket) return;
  const MemberRemoval removal(this);
  // Lets the group hear of a destruction that it did not start itself. Other trinket types have no
  // such hook here and drop out when LiveMembers next finds their reference empty.
  if (auto* animation = dynamic_cast<RAnimation*>(trinket)) animation->SetGroupRemovalHandler(&removal);
  if (auto* text = dynamic_cast<RText*>(trinket)) text->SetDestroyCallback(&removal);
  for (int slot = 0; slot < kHandlerSlots; ++slot) {
    const auto handler_slot = static_cast<HandlerSlot>(slot);
    const bool knows_child = slot == kMouseDown || slot == kMouseUp || slot == kMouseMove;
    const Forwarder forwarder(this, handler_slot, knows_child ? trinket : nullptr);
    trinket->SetHandler(kTrinketSlots[slot], &forwarder);
  }
  trinket->SetGrabCursor(grab_cursor_);
  trinket->SetHoverCursor(hover_cursor_);
  // Setting the cursors may have fired events that destroyed either one, so the remaining settings
  // are skipped then.
  if (trinket->IsGone() || IsGone()) return;
  trinket->SetMovable(movable_);
  trinket->SetTouchy(touchy_);
  // Zero stands for no depth recorded yet. Members joining at 5, 3 and 8 give 5, then 3, then
  // still 3. A leaving member does not raise the value again.
  if (lowest_z_ == 0 || trinket->Z() < lowest_z_) lowest_z_ = trinket->Z();
}

void RMultiTrinket::Unhook(const Member& member, bool destroy_owned) {
  if (RMultiTrinket* group = member.group.Get()) {
    for (int slot = 0; slot < kHandlerSlots; ++slot) group->SetHandler(static_cast<HandlerSlot>(slot), nullptr);
    // Id 0 picks the engine default for both cursors, and the nested group passes them on to its
    // members.
    group->SetCursors(0, 0);
    if (member.owned && destroy_owned) DestroyObject(group);
    return;
  }
  ZQTrinket* trinket = member.trinket.Get();
  if (!trinket) return;
  // The removal callbacks are cleared before anything is destroyed below; otherwise the
  // destruction would report back into OnMemberDestroyed for a member that has already left.
  if (auto* animation = dynamic_cast<RAnimation*>(trinket)) animation->SetGroupRemovalHandler(nullptr);
  if (auto* text = dynamic_cast<RText*>(trinket)) text->SetDestroyCallback(nullptr);
  for (ZQTrinketHandler slot : kTrinketSlots) trinket->SetHandler(slot, nullptr);
  // A member that leaves while the group tracks lets go of the mouse it took.
  if (tracking_ && trinket->IsCaptured()) trinket->SetCapture(false);
  // The limits set by FitMembersWithin depend on the group's joint box and would hold a lone
  // trinket to the wrong range.
  FreeMoveLimits(*trinket);
  trinket->SetGrabCursor(ZQTrinket::DefaultGrabCursor());
  trinket->SetHoverCursor(ZQTrinket::DefaultHoverCursor());
  // Destruction comes last, because every step before it still calls into the trinket.
  if (member.owned && destroy_owned) DestroyObject(trinket);
}

// ---- Forwarders ----

bool RMultiTrinket::TakesDoubleClick() const {
  // A stored handler counts only if it says it may act, so a Forwarder to an outer group that
  // ignores double clicks does not count.
  const ZQFunctor* handler = handlers_[kDoubleClick].Get();
  return (handler && handler->MayAct()) || HandlesScriptEvent("dblClick");
}

void RMultiTrinket::HandlerOrEvent(HandlerSlot slot, const char* event) {
  // A native handler that ran replaces the script event. An empty name marks slots that have no
  // script event, such as key and mouse move.
  if (handlers_[slot].Invoke() || !*event) return;
  FireScriptEvent(event);
}

void RMultiTrinket::Forward(HandlerSlot slot, ZQScriptObject* child) {
  // Handlers may destroy the child or this group. While the scope is open their memory stays, so
  // the child pointer can still be asked whether it is gone.
  ZQDispatchScope dispatch;
  switch (slot) {
    // The point is stored before the handler runs: it is the start from which the first move is
    // measured, and the handler can already read it from LastPoint.
    case kMouseDown: last_point_ = GetEventMousePosition(); return HandlerOrEvent(kMouseDown, "mouseDown");
    // The release ends the drag, so leftovers of shortened steps are dropped and do not leak into
    // the next one. The member that got the event is left out, as in the drag.
    case kMouseUp: ClearMoveRemainders(child); return HandlerOrEvent(kMouseUp, "mouseUp");
    case kMouseMove: {
      const ZQPoint point = GetEventMousePosition();
      // The step is the distance since the last event: from (100, 50) to (107, 48) it is 7 and -2.
      int32_t dx = point.X() - last_point_.X();
      int32_t dy = point.Y() - last_point_.Y();
      // The stage drags the member that got the event; the others follow,
      // each limited, and a step one of them shortened stays short for the rest.
      DragOthersBy(dx, dy, child);
      // The pointer's real position is kept even when limits shortened the step.
      last_point_ = point;
      // Null when the event came from a nested group, so the bounds test below applies to direct
      // trinkets only.
      auto* dragged = dynamic_cast<ZQTrinket*>(child);
      if (tracking_ && dragged && !dragged->IsGone()) {
        // The edges count as inside: a pointer exactly at Right() is still in bounds. Beyond them
        // "outOfBound" is fired and the native move handler is not run for this event.
        const ZQRect& limits = *dragged->MoveLimits();
        if (point.X() < limits.Left() || point.X() > limits.Right() || point.Y() < limits.Top() ||
            point.Y() > limits.Bottom()) {
          FireScriptEvent("outOfBound");
          return;
        }
      }
      return HandlerOrEvent(kMouseMove, "");
    }
    case kDoubleClick: last_point_ = GetEventMousePosition(); return HandlerOrEvent(kDoubleClick, "dblClick");
    case kKey: return HandlerOrEvent(kKey, "");
    case kFlyOn: return HandlerOrEvent(kFlyOn, "flyOn");
    case kFlyOff: return HandlerOrEvent(kFlyOff, "flyOff");
    // This is the count, not a slot; it is listed so that the switch names every enumerator.
    case kHandlerSlots: return;
  }
}

void RMultiTrinket::SetHandler(HandlerSlot slot, const ZQFunctor* handler) {
  // The enum is int-based and callers cast loop counters to it, so the range is checked before
  // indexing the array.
  if (slot >= 0 && slot < kHandlerSlots) handlers_[slot].Set(handler);
}

// ---- Group-wide operations ----

void RMultiTrinket::DragOthersBy(int32_t& dx, int32_t& dy, const void* dragged) {
  for (const Member& member : LiveMembers()) {
    // Skips the member the stage drags already. For a trinket in a nested group, the inner group
    // has first moved its own other members and then forwarded itself as the child, so here the
    // whole inner group is skipped and nothing moves twice.
    if (member.identity == dragged) continue;
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->MoveBy(dx, dy);
    // Null as the dragged one makes all members of the nested group follow.
    if (RMultiTrinket* group = member.group.Get()) group->DragOthersBy(dx, dy, nullptr);
  }
}

// Unlike DragOthersBy this leaves nobody out. The step is passed by reference here too, so the
// walk shares a single pair of values.
void RMultiTrinket::MoveMembersBy(int32_t& dx, int32_t& dy) {
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->MoveBy(dx, dy);
    if (RMultiTrinket* group = member.group.Get()) group->MoveMembersBy(dx, dy);
  }
}

void RMultiTrinket::MoveBy(int32_t dx, int32_t dy) {
  // The limits switch is not tied to one trinket, so its former state is saved and put back rather
  // than simply turned on. With limits active, a member near its edge would shorten the step for
  // those after it and pull the group apart.
  const bool limits = MoveLimitsEnabled();
  SetMoveLimitsEnabled(false);
  MoveMembersBy(dx, dy);
  SetMoveLimitsEnabled(limits);
}

void RMultiTrinket::MoveTo(int32_t x, int32_t y) {
  const ZQRegion region = Region();
  // Without a region there is no corner to measure from, so an empty group stays put.
  if (IsEmptyRegion(region)) return;
  const ZQRect box = region.Bounds();
  // The shift is the target minus the current corner: with the box's left at 40 and x at 100,
  // every member moves by 60. The negation is done in 64 bits because the lowest 32-bit value has
  // no positive counterpart.
  MoveBy(ZQSaturatedSum(x, -int64_t{box.Left()}), ZQSaturatedSum(y, -int64_t{box.Top()}));
}

void RMultiTrinket::ClearMoveRemainders(const void* except) {
  for (const Member& member : LiveMembers()) {
    // A skipped nested group has already cleared its other members in its own Forward before
    // passing the release on.
    if (member.identity == except) continue;
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->ClearMoveRemainder();
    if (RMultiTrinket* group = member.group.Get()) group->ClearMoveRemainders(nullptr);
  }
}

void RMultiTrinket::HideAll() {
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetVisible(0);
    if (RMultiTrinket* group = member.group.Get()) group->HideAll();
  }
}

void RMultiTrinket::ShowAll() {
  const std::vector<Member> members = LiveMembers();
  for (const Member& member : members) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetVisible(1);
    if (RMultiTrinket* group = member.group.Get()) group->ShowAll();
  }
  // Ids and tags are 32 bits: they carry handles, not pointers.
  const int32_t handle = ObjectHandle(this);
  // Ids are given in a second pass, after everything is visible. Nested groups are skipped because
  // their own ShowAll has marked their members with the inner group's handle and tag.
  for (const Member& member : members) {
    ZQTrinket* trinket = member.trinket.Get();
    if (!trinket) continue;
    trinket->SetId(handle);
    // A tag of 0 counts as none and leaves the trinket's own tag in place.
    if (member.takes_tag && tag_ != 0) trinket->SetTag(tag_);
  }
}

void RMultiTrinket::Pause() {
  for (const Member& member : LiveMembers()) {
    ZQTrinket* trinket = member.trinket.Get();
    // Only animations have something to stop; texts and other trinkets are passed over.
    if (IsAnimationMember(trinket)) static_cast<ZQAnimation*>(trinket)->Stop();
    if (RMultiTrinket* group = member.group.Get()) group->Pause();
  }
}

void RMultiTrinket::Resume() {
  for (const Member& member : LiveMembers()) {
    ZQTrinket* trinket = member.trinket.Get();
    if (IsAnimationMember(trinket)) static_cast<ZQAnimation*>(trinket)->Resume();
    if (RMultiTrinket* group = member.group.Get()) group->Resume();
  }
}

void RMultiTrinket::SetMovable(int32_t movable) {
  // Remembered as well as applied, because Hook gives the flag to members that join later.
  movable_ = movable != 0;
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetMovable(movable);
    if (RMultiTrinket* group = member.group.Get()) group->SetMovable(movable);
  }
}

void RMultiTrinket::SetTouchy(int32_t touchy) {
  touchy_ = touchy != 0;
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetTouchy(touchy);
    if (RMultiTrinket* group = member.group.Get()) group->SetTouchy(touchy);
  }
}

void RMultiTrinket::SetCursors(int32_t grab_id, int32_t hover_id) {
  auto cursor = [](int32_t id, ZQCursor* current, ZQCursor* engine_default) {
    // The two ids are resolved separately. Without a cursor service a nonzero id changes nothing
    // and the current cursor stays.
    if (id == 0) return engine_default;
    return Services().cursor_by_id ? ServedCursor(id) : current;
  };
  SetCursorObjects(cursor(grab_id, grab_cursor_, ZQTrinket::DefaultGrabCursor()),
                   cursor(hover_id, hover_cursor_, ZQTrinket::DefaultHoverCursor()));
}

void RMultiTrinket::SetCursorObjects(ZQCursor* grab, ZQCursor* hover) {
  ZQDispatchScope dispatch;
  grab_cursor_ = grab ? grab : ZQTrinket::DefaultGrabCursor();
  hover_cursor_ = hover ? hover : ZQTrinket::DefaultHoverCursor();
  // Both passes use one snapshot. A member lost to a hover event in the first pass yields null in
  // the second and is skipped.
  const std::vector<Member> members = LiveMembers();
  for (const Member& member : members) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetGrabCursor(grab_cursor_);
  }
  for (const Member& member : members) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetHoverCursor(hover_cursor_);
    // Nested groups get both cursors at once, in this second pass.
    if (RMultiTrinket* group = member.group.Get()) group->SetCursorObjects(grab_cursor_, hover_cursor_);
  }
}

ZQRegion RMultiTrinket::Region() {
  // Starts from an empty region because Unite needs something to add to; this is also the result
  // for a group without members.
  ZQRegion region(0, 0, 0, 0);
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) region.Unite(trinket->Region());
    if (RMultiTrinket* group = member.group.Get()) region.Unite(group->Region());
  }
  return region;
}

int32_t RMultiTrinket::X() {
  const ZQRegion region = Region();
  return IsEmptyRegion(region) ? 0 : region.Bounds().Left();
}

int32_t RMultiTrinket::Y() {
  const ZQRegion region = Region();
  return IsEmptyRegion(region) ? 0 : region.Bounds().Top();
}

void RMultiTrinket::FitDragLimits() {
  const ZQRegion region = Region();
  // With nothing to enclose, the members' present limits are kept.
  if (IsEmptyRegion(region)) return;
  FitMembersWithin(region.Bounds());
}

void RMultiTrinket::FitMembersWithin(const ZQRect& box) {
  for (const Member& member : LiveMembers()) {
    // Inner members are fitted to the outermost box handed down, not to their own group's, since
    // the whole outer group has to stay on the stage.
    if (RMultiTrinket* group = member.group.Get()) group->FitMembersWithin(box);
    ZQTrinket* trinket = member.trinket.Get();
    const ZQCanvas* canvas = trinket ? trinket->StageCanvas() : nullptr;
    if (!canvas) continue;
    const ZQRect& bounds = trinket->Bounds();
    // Each limit is the member's edge when the whole box touches that side of the stage. On a
    // canvas 640 wide, with the box from 100 to 300 and a member from 150 to 200, the limits are
    // 50 and 540: 100 to the left or 340 to the right brings the box to the edge.
    trinket->SetMoveLimits(ZQRect(ZQSaturatedSum(bounds.Left(), -int64_t{box.Left()}),
                                  ZQSaturatedSum(bounds.Top(), -int64_t{box.Top()}),
                                  ZQSaturate(int64_t{canvas->Width()} - box.Right() + bounds.Right()),
                                  ZQSaturate(int64_t{canvas->Height()} - box.Bottom() + bounds.Bottom())));
  }
}

void RMultiTrinket::SetLowestZ(int32_t z) {
  // Computed in 64 bits because the distance between two depths can exceed 32. With a lowest z of
  // 3 and members at 3 and 8, asking for 10 gives 7 and moves them to 10 and 15.
  const int64_t dz = int64_t{z} - lowest_z_;
  lowest_z_ = z;
  RaiseMembersZ(dz);
}

void RMultiTrinket::RaiseMembersZ(int64_t dz) {
  // Depths at the ends of the range stay there.
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetZ(ZQSaturatedSum(trinket->Z(), dz));
    if (RMultiTrinket* group = member.group.Get()) {
      // Keeps the nested group's own record in step with its members; 0 means none recorded and
      // stays so.
      if (group->lowest_z_ != 0) group->lowest_z_ = ZQSaturatedSum(group->lowest_z_, dz);
      group->RaiseMembersZ(dz);
    }
  }
}

void RMultiTrinket::SetTracking(bool on) {
  // Acts on a change only, so setting the same state twice does not hide or show the cursor a
  // second time.
  if (on != tracking_) {
    SetMembersCapture(on);
    if (on) {
      HideCurrentCursor();
    } else {
      ShowCurrentCursor();
    }
  }
  tracking_ = on;
}

void RMultiTrinket::SetMembersCapture(bool take) {
  for (const Member& member : LiveMembers()) {
    if (ZQTrinket* trinket = member.trinket.Get()) trinket->SetCapture(take);
    // Only the capture reaches nested members; the nested group's own tracking flag stays as it
    // was.
    if (RMultiTrinket* group = member.group.Get()) group->SetMembersCapture(take);
  }
}

// ---- Frames ----

void RMultiTrinket::StepFrames() {
  ZQDispatchScope dispatch;
  for (const Member& member : LiveMembers()) {
    if (RMultiTrinket* group = member.group.Get()) group->StepFrames();
    ZQTrinket* trinket = member.trinket.Get();
    if (!IsAnimationMember(trinket)) continue;
    auto* animation = static_cast<ZQAnimation*>(trinket);
    animation->GoToFrame(animation->FrameNumber() + 1, false);
    auto* game_animation = dynamic_cast<RAnimation*>(animation);
    // Changing the frame may have ended the animation, so it is checked before it is notified.
    if (game_animation && !game_animation->IsGone() && game_animation->FrameNotificationValue() != 0) {
      game_animation->OnFrame();
    }
    // A frame change or notification can destroy the group, and the rest of the copied list is
    // then left alone.
    if (IsGone()) return;
  }
}

void RMultiTrinket::RewindFrames() {
  for (const Member& member : LiveMembers()) {
    if (RMultiTrinket* group = member.group.Get()) group->RewindFrames();
    ZQTrinket* trinket = member.trinket.Get();
    // Goes to frame 1 without the notification that StepFrames gives.
    if (IsAnimationMember(trinket)) static_cast<ZQAnimation*>(trinket)->GoToFrame(1, false);
  }
}

void RMultiTrinket::SetDrawDirection(int32_t direction) {
  for (const Member& member : LiveMembers()) {
    if (RMultiTrinket* group = member.group.Get()) group->SetDrawDirection(direction);
    ZQTrinket* trinket = member.trinket.Get();
    // The direction is cut to its low 8 bits on the way to each animation, so 257 would arrive as
    // 1.
    if (IsAnimationMember(trinket))
      static_cast<ZQAnimation*>(trinket)->SetDrawDirection(static_cast<uint8_t>(direction));
  }
}

// ---- Script members ----

void RMultiTrinket::RegisterMembers() {
  ZQScriptMembers<RMultiTrinket> members(*this);
  // These names have to match the strings that Forward and HandlerOrEvent fire.
  members.Event("mouseUp").Event("mouseDown").Event("dblClick").Event("flyOn").Event("flyOff").Event("outOfBound");
  members
      .Method("addTrinket",
              [](RMultiTrinket& group, const AddMemberArgs& args) {
                // Objects added by a script are not owned: removing them from the group leaves
                // them alive, unlike those made by "addAO" and "addText".
                group.AddMember(args.object, args.takes_tag != 0, false, true);
              })
      .Method("addAO",
              [](RMultiTrinket& group, const AddAnimationArgs& args) {
                group.AddAnimation(args.id, args.takes_tag != 0, args.at.x, args.at.y, args.z);
              })
      .Method("addText",
              [](RMultiTrinket& group, const AddTextArgs& args) {
                group.AddText(args.text.c_str(), args.at.x, args.at.y, args.font_id, args.color);
              })
      .Method("remove", [](RMultiTrinket& group, const NamedObjectArgs& args) { group.RemoveMember(args.object); })
      .Method("removeAll", [](RMultiTrinket& group) { group.RemoveAll(); })
      .Method("hide", [](RMultiTrinket& group) { group.HideAll(); })
      .Method("show", [](RMultiTrinket& group) { group.ShowAll(); })
      .Method("pause", [](RMultiTrinket& group) { group.Pause(); })
      .Method("resume", [](RMultiTrinket& group) { group.Resume(); })
      .Method("move", [](RMultiTrinket& group, const ScriptPointArgs& by) { group.MoveBy(by.x, by.y); })
      // Tracking is on unless the text starts with "0".
      .WriteOnlyProperty("tracking", [](RMultiTrinket& group, const char* text) { group.SetTracking(*text != '0'); })
      .WriteOnlyProperty("movable", &RMultiTrinket::SetMovable)
      .WriteOnlyProperty("touchy", &RMultiTrinket::SetTouchy)
      // One value: the hover cursor; two: the grab cursor, then the hover cursor.
      .WriteOnlyProperty("cursor",
                         [](RMultiTrinket& group, const ScriptValuesArgs& args) {
                           const std::vector<int32_t> ids = args.values.Integers();
                           // A single value also puts the grab cursor back to the engine default,
                           // because it is passed as 0.
                           if (ids.size() == 1) return group.SetCursors(0, ids[0]);
                           group.SetCursors(ids[0], ids[1]);
                         })
      // One value: the number; two: a handle of the object of the variable named first.
      .WriteOnlyProperty("tag",
                         [](RMultiTrinket& group, const ScriptValuesArgs& args) {
                           const std::vector<std::string>& values = args.values.texts;
                           if (values.size() == 1) return group.SetTag(script_numbers::ReadInteger(values[0]));
                           // The second value only selects this reading and is not used itself.
                           // The tag is 32 bits wide, so it takes the object's handle and not its
                           // address.
                           group.SetTag(ObjectHandle(ZQScriptVariableTable::Get().FindObject(values[0], false)));
                         })
      .Property(
          "userData", [](RMultiTrinket& group, const char* text) { group.user_data_ = text; },
          [](RMultiTrinket& group) { return group.user_data_ ? *group.user_data_ : std::string("0"); })
      .WriteOnlyProperty("moveTo",
                         [](RMultiTrinket& group, const ScriptValuesArgs& args) {
                           const std::vector<int32_t> point = args.values.Integers();
                           // With fewer than two numbers the assignment is ignored and the group
                           // stays where it is.
                           if (point.size() >= 2) group.MoveTo(point[0], point[1]);
                         })
      .WriteOnlyProperty("z", &RMultiTrinket::SetLowestZ)
      .ReadOnlyProperty("x", &RMultiTrinket::X)
      .ReadOnlyProperty("y", &RMultiTrinket::Y);
}

void RegisterGroupClass() {
  RegisterScriptClass(&group_class, RMultiTrinket::kClassName, []() -> ZQScriptObject* { return new RMultiTrinket; });
}

// Takes the same record that RegisterGroupClass handed in, which identifies the class to remove.
void UnregisterGroupClass() { UnregisterScriptClass(&group_class); }
