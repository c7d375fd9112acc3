#pragma once
// RMultiTrinket, the script class "RMultiTrinket": several display objects
// (animations, texts, other trinkets, inner groups) handled as a unit. One
// call moves, shows, hides, pauses or drags them all, sets all their
// cursors or tests them all for a hit; an input event on any one of them
// comes out as an event of the group ("mouseDown", "mouseUp", "dblClick",
// "flyOn", "flyOff", "outOfBound"). Being a script object and no trinket, it
// has no place on a stage and no picture. Motion paths and characters
// derive from it.
//
// Members. Joining, a member's input handlers become the group's forwarders,
// it takes the group's cursors and its movable and touchy flags, and its z
// counts for the group's lowest z. A nested group forwards to this group in
// the same way; every group-wide operation reaches the members of nested
// groups through the nested group itself. Leaving, a member gets its handlers
// cleared, the whole stage as move limits and the engine default cursors;
// an owned member (made by the group) is destroyed then.
//
// Lifetime. Members are held weakly: one destroyed by anyone simply drops out
// of every walk. An RAnimation or RText member leaves at once when it is
// destroyed (its group-removal handler or destroy callback), only unlinked,
// never destroyed a second time, and the drag limits of the rest are fitted
// again. A group that is destroyed or emptied lets go of the mouse and shows
// the cursor again when tracking had taken them. Group events may destroy
// the group or its members; the group checks after each callout.
//
// For native owners (characters, paths, activities): AddMember and
// RemoveMember with the flags below; the seven native handlers
// (Set...Handler) replace the events the group would fire, and are run
// without argument; StepFrames, RewindFrames and SetDrawDirection act on the
// members whose script class is "ZQAnimation" or "RAnimation".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/geometry.h"
#include "engine/platform/lifetime.h"
#include "engine/script/callback_slot.h"
#include "engine/script/object.h"

class RAnimation;
class RText;
class ZQCursor;
class ZQTrinket;

class RMultiTrinket : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RMultiTrinket";

  // The native handlers, in the order of their setters.
  enum HandlerSlot : int { kMouseDown, kMouseMove, kMouseUp, kDoubleClick, kKey, kFlyOn, kFlyOff, kHandlerSlots };

  // An empty group: movable and touchy, the engine default cursors.
  RMultiTrinket();

  // Groups are not copied.
  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override;

  // ---- Members ----
  // Adds a trinket or a nested group. Owned members are destroyed when they
  // leave; with `takes_tag` the member gets the group's tag when shown; with
  // `refit` the drag limits are fitted again. False (nothing added) for
  // anything else, for the group itself, and for a group that holds this one.
  bool AddMember(ZQScriptObject* child, bool takes_tag, bool owned, bool refit);
  // Takes the member out (destroying it when owned); the drag limits are fitted again, member or not.
  void RemoveMember(const ZQScriptObject* child);
  void RemoveAll();
  // An owned RAnimation of ASEQ resource `id` at (x, y) (at its stored
  // position unless both are 1 or more), bound to its script class, at depth
  // z; null when no resource gives it.
  RAnimation* AddAnimation(int32_t id, bool takes_tag, int32_t x, int32_t y, int32_t z);
  // An owned RText centred on (x, y) in the stage's font (or font `font_id`
  // of the font service when it is not 0), bound to its script class; null
  // without a stage.
  RText* AddText(const char* text, int32_t x, int32_t y, int32_t font_id, int32_t color);
  // The living members, trinkets and nested groups, in order.
  std::vector<ZQScriptObject*> Members();
  bool Contains(const ZQScriptObject* child);

  // ---- Group-wide operations ----
  void HideAll();
  // Shows every member, gives each the group's handle as its id and, to those
  // that take it, the group's tag (when it is not 0).
  void ShowAll();
  void Pause();
  void Resume();
  // Moves every member by the offset, ignoring move limits.
  void MoveBy(int32_t dx, int32_t dy);
  // Shifts all members so that their joint bounding box starts at (x, y).
  void MoveTo(int32_t x, int32_t y);
  void SetMovable(int32_t movable);
  void SetTouchy(int32_t touchy);
  bool IsMovable() const { return movable_; }
  bool IsTouchy() const { return touchy_; }
  // By id: 0 is the engine default, others come from the cursor service.
  void SetCursors(int32_t grab_id, int32_t hover_id);
  // Null is the engine default.
  void SetCursorObjects(ZQCursor* grab, ZQCursor* hover);
  ZQCursor* GrabCursor() const { return grab_cursor_; }
  ZQCursor* HoverCursor() const { return hover_cursor_; }
  // The union of the members' regions (set, and empty without members).
  ZQRegion Region();
  // Left and top of the region's bounding box; 0 for an empty region.
  int32_t X();
  int32_t Y();
  // Gives each member move limits that keep the whole group on the stage while any member is dragged.
  void FitDragLimits();
  // Sets the lowest member z to `z`, moving every member by the same amount.
  void SetLowestZ(int32_t z);
  int32_t LowestZ() const { return lowest_z_; }
  // On: every member takes the mouse and the cursor hides; off undoes it.
  void SetTracking(bool on);
  bool IsTracking() const { return tracking_; }
  void SetTag(int32_t tag) { tag_ = tag; }
  int32_t Tag() const { return tag_; }
  // The last mouse-down, double-click or drag point.
  const ZQPoint& LastPoint() const { return last_point_; }

  // ---- Frames of the animation members ----
  // Each goes to its next frame; an RAnimation with frame notification on is notified.
  void StepFrames();
  void RewindFrames();
  void SetDrawDirection(int32_t direction);

  // ---- Native handlers (clones kept; null clears) ----
  void SetHandler(HandlerSlot slot, const ZQFunctor* handler);
  void SetMouseDownHandler(const ZQFunctor* handler) { SetHandler(kMouseDown, handler); }
  void SetMouseMoveHandler(const ZQFunctor* handler) { SetHandler(kMouseMove, handler); }
  void SetMouseUpHandler(const ZQFunctor* handler) { SetHandler(kMouseUp, handler); }
  void SetDoubleClickHandler(const ZQFunctor* handler) { SetHandler(kDoubleClick, handler); }
  void SetKeyHandler(const ZQFunctor* handler) { SetHandler(kKey, handler); }
  void SetFlyOnHandler(const ZQFunctor* handler) { SetHandler(kFlyOn, handler); }
  void SetFlyOffHandler(const ZQFunctor* handler) { SetHandler(kFlyOff, handler); }
  // Whether a member's double click does anything: a native handler that may
  // act or a script's "dblClick" handler.
  bool TakesDoubleClick() const;

 protected:
  ~RMultiTrinket() override;
  // Empties the group.
  void OnDestroy() override;

 private:
  class Forwarder;
  class MemberRemoval;

  struct Member {
    const void* identity;  // the child's address, compared only
    ZQWeak<ZQTrinket> trinket;
    ZQWeak<RMultiTrinket> group;
    bool owned;
    bool takes_tag;
  };

  // The members still alive, as they are now: walks run over this copy, so
  // that handlers may change the group meanwhile.
  std::vector<Member> LiveMembers();
  // Whether `group` is a member here or in a nested group.
  bool HoldsGroup(const RMultiTrinket* group);
  void Hook(const Member& member);
  void Unhook(const Member& member, bool destroy_owned);
  // A member's destruction took it out of the group.
  void OnMemberDestroyed(ZQValue trinket);
  // Tracking ends when no member is left to hold the mouse.
  void StopTrackingWhenEmpty();
  // The group-wide parts that reach the members of nested groups.
  void DragOthersBy(int32_t& dx, int32_t& dy, const void* dragged);
  void MoveMembersBy(int32_t& dx, int32_t& dy);
  void ClearMoveRemainders(const void* except);
  void FitMembersWithin(const ZQRect& union_box);
  void RaiseMembersZ(int64_t dz);
  void SetMembersCapture(bool take);
  // The forwarders' bodies.
  void Forward(HandlerSlot slot, ZQScriptObject* child);
  // Runs the native handler, else fires the event (none for "").
  void HandlerOrEvent(HandlerSlot slot, const char* event);

  std::vector<Member> members_;
  ZQCallbackSlot handlers_[kHandlerSlots];
  ZQCursor* grab_cursor_;
  ZQCursor* hover_cursor_;
  ZQPoint last_point_;
  std::optional<std::string> user_data_;
  int32_t tag_ = 0;
  int32_t lowest_z_ = 0;
  bool movable_ = true;
  bool touchy_ = true;
  bool tracking_ = false;
};

// The script class "RMultiTrinket" (no factory arguments).
void RegisterGroupClass();
void UnregisterGroupClass();
