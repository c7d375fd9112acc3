// RMultiTrinket: z bookkeeping, cursors, drag limits and dragging, tracking,
// group events, nested groups, members destroyed by anyone, and its script
// members.
#include <gtest/gtest.h>

#include "engine/platform/cursor.h"
#include "engine/script/text.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "game/objects/object_handles.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/lend_service.h"
#include "tests/support/nfnt_test_font.h"

namespace {

using Lines = std::vector<std::string>;
using Objects = std::vector<ZQScriptObject*>;

// Drives groups of trinkets through C++ calls and through their script properties and methods,
// then checks what became of each member: its z, cursors, position, drag limits, id and capture.
// Down, Move and Up play the mouse on a test stage, and the events chosen with Log are read back
// with TakeEvents. Drag limits depend on the positions of all members together, so many expected
// rectangles follow from the members' common bounding box. Several tests destroy members behind
// the group's back and then make the group walk over its members again.
ZQPoint TopLeft(const ZQTrinket* trinket) { return ZQPoint(trinket->Bounds().Left(), trinket->Bounds().Top()); }

class GroupTest : public ObjectsTest {
 protected:
  // The group gets its script class before it is held under its name, so scripts and Set or Get
  // can reach it. The tracking test skips this helper and destroys its groups by hand.
  RMultiTrinket& MakeGroup(const std::string& name) {
    auto* group = new RMultiTrinket;
    BindScriptClass(group, RMultiTrinket::kClassName);
    Hold(name, group);
    return *group;
  }
};

TEST_F(GroupTest, ZRaisesEveryMemberByTheSameAmountNestedGroupsToo) {
  RMultiTrinket& group = MakeGroup("group");
  RMultiTrinket& inner = MakeGroup("inner");
  BoxTrinket* a = Box("A", ZQRect(0, 0, 10, 10), 40, 7);
  BoxTrinket* b = Box("B", ZQRect(0, 0, 10, 10), 40, 4);
  BoxTrinket* c = Box("C", ZQRect(0, 0, 10, 10), 40, 20);
  inner.AddMember(c, false, false, false);
  group.AddMember(a, false, false, false);
  group.AddMember(b, false, false, false);
  group.AddMember(&inner, false, false, false);
  EXPECT_EQ(group.LowestZ(), 4) << "the trinket members' lowest";
  // The group's z is its lowest trinket's, so the shift is 10 - 4 = 6: 7 becomes 13, 4 becomes 10,
  // and 20 in the nested group becomes 26.
  Set(group, "z", {"10"});
  EXPECT_EQ(a->Z(), 13);
  EXPECT_EQ(b->Z(), 10);
  EXPECT_EQ(c->Z(), 26) << "the nested group's members move by the same amount";
  EXPECT_EQ(inner.LowestZ(), 26);

  // To the ends of the range: the members keep their distances, and stop at the ends.
  Set(group, "z", {"-2147483648"});
  // The shift from 10 down to -2147483648 is itself too large for 32 bits, yet the distances 13 -
  // 10 = 3 and 26 - 10 = 16 must survive it.
  EXPECT_EQ(a->Z(), INT32_MIN + 3);
  EXPECT_EQ(b->Z(), INT32_MIN);
  EXPECT_EQ(c->Z(), INT32_MIN + 16);
  EXPECT_EQ(inner.LowestZ(), INT32_MIN + 16);
  Set(group, "z", {"2147483647"});
  // The way up is a shift of 4294967295, which would put A 3 above INT32_MAX. Both trinkets stop
  // at kHighestOrdinaryZ and lose their distance, while the nested group's own lowest z reads
  // INT32_MAX.
  EXPECT_EQ(a->Z(), kHighestOrdinaryZ);
  EXPECT_EQ(b->Z(), kHighestOrdinaryZ);
  EXPECT_EQ(inner.LowestZ(), INT32_MAX);
}

TEST_F(GroupTest, CursorTakesTheHoverCursorAloneOrTheGrabCursorFirst) {
  ZQCursor engine_grab, engine_hover, grab, hover;
  ZQTrinket::SetDefaultGrabCursor(&engine_grab);
  ZQTrinket::SetDefaultHoverCursor(&engine_hover);
  // The lambda below captures nothing, and it can use this array only because the array is static.
  // The entries are filled in at run time because the cursors are locals.
  static ZQCursor* by_id[2];
  by_id[0] = &grab;
  by_id[1] = &hover;
  // Id 1001 gives entry 0 and 1002 entry 1. Any other id would index outside the array, so the
  // test must keep to these two.
  LendService(&ZQServices::cursor_by_id, [](int16_t id) { return by_id[id - 1001]; });
  RMultiTrinket& group = MakeGroup("group");
  BoxTrinket* a = Box("A", ZQRect(0, 0, 10, 10));
  group.AddMember(a, false, false, false);

  Set(group, "cursor", {"1002"});
  EXPECT_EQ(a->HoverCursor(), &hover);
  EXPECT_EQ(a->GrabCursor(), &engine_grab) << "one value: the grab cursor is the engine's";
  Set(group, "cursor", {"1001", "1002"});
  EXPECT_EQ(a->GrabCursor(), &grab);
  EXPECT_EQ(a->HoverCursor(), &hover);
  group.RemoveMember(a);
  EXPECT_EQ(a->GrabCursor(), &engine_grab) << "a member that leaves gets the engine's cursors back";
  EXPECT_EQ(a->HoverCursor(), &engine_hover);

  // The defaults are shared by all trinkets and point at cursors local to this test, so they must
  // be cleared before those go out of scope.
  ZQTrinket::SetDefaultGrabCursor(nullptr);
  ZQTrinket::SetDefaultHoverCursor(nullptr);
}

TEST_F(GroupTest, DragLimitsKeepTheWholeGroupOnTheStageAndFollowItsMembers) {
  RMultiTrinket& group = MakeGroup("group");
  RAnimation* a = MakeSprite(TestAseq({{Show(0), kEnd}}), 10, 10);  // 4 by 3
  BoxTrinket* b = Box("B", ZQRect(100, 100, 150, 150));
  BoxTrinket* outsider = Box("C", ZQRect(0, 0, 1, 1));
  group.AddMember(a, false, false, true);
  group.AddMember(b, false, false, true);
  // The members together span 10 to 150 both ways. The sprite's right edge is at 14 and its bottom
  // at 13, so it must stay 150 - 14 = 136 short of the stage's right and 150 - 13 = 137 short of
  // its bottom. B starts 100 - 10 = 90 in from the group's left and top.
  EXPECT_EQ(*a->MoveLimits(), ZQRect(0, 0, 640 - 136, 480 - 137));
  EXPECT_EQ(*b->MoveLimits(), ZQRect(90, 90, 640, 480));

  DestroyObject(a);
  EXPECT_EQ(group.Members(), Objects{b}) << "an animation that goes leaves its group";
  EXPECT_EQ(*b->MoveLimits(), ZQRect(0, 0, 640, 480)) << "and the rest are fitted again";

  // The last argument of AddMember asks for the refit. With false, B keeps limits that don't yet
  // allow for D.
  group.AddMember(Box("D", ZQRect(200, 100, 210, 110)), false, false, false);
  EXPECT_EQ(*b->MoveLimits(), ZQRect(0, 0, 640, 480)) << "added without refitting";
  group.RemoveMember(outsider);
  // D's right edge at 210 lies 60 beyond B's at 150, so only B's right limit shrinks.
  EXPECT_EQ(*b->MoveLimits(), ZQRect(0, 0, 640 - 60, 480)) << "removing a stranger still refits";
}

TEST_F(GroupTest, DraggingAMemberMovesTheOthersAndStopsTheWholeGroupAtTheStageEdge) {
  RMultiTrinket& group = MakeGroup("group");
  Log(&group, "group", {"mouseDown", "mouseUp", "outOfBound"});
  BoxTrinket* a = Box("A", ZQRect(100, 100, 150, 150));
  BoxTrinket* b = Box("B", ZQRect(300, 100, 350, 150));
  group.AddMember(a, false, false, true);
  group.AddMember(b, false, false, true);

  Down(120, 120);
  Move(220, 130);
  EXPECT_EQ(a->Bounds(), ZQRect(200, 110, 250, 160));
  EXPECT_EQ(b->Bounds(), ZQRect(400, 110, 450, 160));
  // From the press the pointer has gone 400 right, which would put B's right edge at 750. A may go
  // no further right than 640 - 200 = 440, so it stops at 390 to 440 and B at 590 to 640.
  Move(520, 130);
  EXPECT_EQ(b->Bounds().Right(), 640) << "the group stops whole at the edge";
  EXPECT_EQ(a->Bounds().Left(), 390) << "the dragged member stops with it";
  Up(520, 130);
  EXPECT_EQ(TakeEvents(), (Lines{"group mouseDown", "group mouseUp"}));
  // The last point is where the pointer was, not where the stopped group ended up.
  EXPECT_EQ(group.LastPoint(), ZQPoint(520, 130));

  // With tracking on, leaving the dragged member's limits fires "outOfBound"
  // instead of running the native mouse-move handler.
  bool moved = false;
  const CallFunction on_move([&moved] { moved = true; });
  group.SetMouseMoveHandler(&on_move);
  const CallFunction on_down([] {});
  group.SetMouseDownHandler(&on_down);
  group.FitDragLimits();
  // A now covers 390 to 440 across and 110 to 160 down, so this press lands on it.
  Down(400, 120);
  Move(410, 120);
  EXPECT_TRUE(moved);
  moved = false;
  Set(group, "tracking", {"1"});
  Move(20, 120);
  EXPECT_FALSE(moved);
  EXPECT_EQ(TakeEvents(), Lines{"group outOfBound"}) << "a native mouse-down handler takes the place of the event";
  EXPECT_EQ(group.LastPoint(), ZQPoint(20, 120));
  // Tracking captures a member and hides the cursor, as the next test shows, so it is switched off
  // before the test ends.
  Set(group, "tracking", {"0"});
}

TEST_F(GroupTest, TrackingEndsWhenTheGroupIsEmptiedOrDestroyed) {
  // Both ways of ending the tracking must leave the same state: no capture, no current trinket and
  // a visible cursor. The box is not owned by the group, so it can still be read after the group
  // is gone.
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "emptied");
    auto* group = new RMultiTrinket;
    BoxTrinket* a = Box("A", ZQRect(100, 100, 150, 150));
    group->AddMember(a, false, false, true);
    group->SetTracking(true);
    EXPECT_TRUE(a->IsCaptured());
    EXPECT_TRUE(IsCurrentCursorHidden());
    if (destroy) {
      DestroyObject(group);
    } else {
      group->RemoveAll();
      EXPECT_FALSE(group->IsTracking());
      DestroyObject(group);
    }
    EXPECT_FALSE(a->IsCaptured());
    EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
    EXPECT_FALSE(IsCurrentCursorHidden());
    // The box outlives its group in both passes and must go before the next pass makes another.
    DestroyObject(a);
  }
}

TEST_F(GroupTest, AnEmptyGroupReadsZeroAndANestedGroupActsWithItsOuterGroup) {
  RMultiTrinket& outer = MakeGroup("outer");
  RMultiTrinket& inner = MakeGroup("inner");
  EXPECT_EQ(Get(outer, "x"), "0");
  EXPECT_EQ(Get(outer, "y"), "0");
  EXPECT_EQ(Get(outer, "userData"), "0");
  // With no members there is no corner to move from, and the call must simply do nothing.
  outer.MoveTo(10, 10);
  Log(&outer, "outer", {"mouseDown"});
  Log(&inner, "inner", {"mouseDown"});
  BoxTrinket* a = Box("A", ZQRect(100, 100, 110, 110));
  BoxTrinket* b = Box("B", ZQRect(200, 50, 220, 60));
  inner.AddMember(b, true, false, true);
  outer.AddMember(a, true, false, true);
  EXPECT_TRUE(outer.AddMember(&inner, false, false, true));
  // The inner group already sits in the outer one. Accepting this would close a ring, and a walk
  // that goes down into nested groups, as HideAll does, would never end.
  EXPECT_FALSE(inner.AddMember(&outer, false, false, true)) << "a group never holds itself";
  EXPECT_FALSE(outer.AddMember(&outer, false, false, true));
  EXPECT_FALSE(outer.AddMember(nullptr, false, false, true));

  // The group's corner is the smallest left and the smallest top, here 100 from A and 50 from B.
  // Moving it to 0, 0 shifts everything by -100 and -50.
  Set(outer, "moveTo", {"0", "0"});
  EXPECT_EQ(TopLeft(a), ZQPoint(0, 50));
  EXPECT_EQ(TopLeft(b), ZQPoint(100, 0));
  EXPECT_EQ(Get(outer, "x"), "0");
  // The outer group now spans 0 to 120 across and 0 to 60 down. B's bottom is at 10, so its lower
  // limit is 480 - 50 = 430.
  EXPECT_EQ(*b->MoveLimits(), ZQRect(100, 0, 640, 430)) << "fitted within the outer group";
  Set(outer, "tag", {"42"});
  Set(inner, "tag", {"outer", "ignored"});
  outer.HideAll();
  EXPECT_FALSE(b->IsVisible());
  outer.ShowAll();
  EXPECT_TRUE(b->IsVisible());
  // The id leads to the group that holds the trinket directly: B's gives the inner group, although
  // that sits in the outer one.
  EXPECT_EQ(ObjectFromHandle(a->Id()), &outer);
  EXPECT_EQ(a->Tag(), 42);
  EXPECT_EQ(ObjectFromHandle(b->Id()), &inner);
  EXPECT_EQ(ObjectFromHandle(b->Tag()), &outer) << "a tag that names an object holds its handle";
  outer.SetTouchy(0);
  EXPECT_FALSE(b->IsTouchy());
  outer.SetTouchy(1);

  // B now covers 100 to 120 across and 0 to 10 down, so the press hits a member of the inner
  // group. Both groups log "mouseDown", but only the outer one may fire it.
  Down(105, 5);
  Up(105, 5);
  EXPECT_EQ(TakeEvents(), Lines{"outer mouseDown"}) << "the nested group hands its members' events on";
  EXPECT_EQ(outer.LastPoint(), ZQPoint(105, 5));
}

TEST_F(GroupTest, MembersDestroyedByAnyoneLeaveEveryWalk) {
  RMultiTrinket& group = MakeGroup("group");
  AddResource(5, TestAseq({{Show(0), Show(1), kLoop, kEnd}}, 10, {30, 40, 2}));
  RAnimation* owned = group.AddAnimation(5, false, 0, 7, 3);
  ASSERT_NE(owned, nullptr);
  // Only x was given as 0, yet the y of 7 is dropped as well: both coordinates come from the
  // resource's 30, 40.
  EXPECT_EQ(TopLeft(owned), ZQPoint(30, 40)) << "a position of 0 takes the stored one";
  EXPECT_EQ(owned->Z(), 3);
  EXPECT_STREQ(owned->ClassName(), "RAnimation");
  RAnimation* placed = group.AddAnimation(5, false, 7, 8, 3);
  EXPECT_EQ(TopLeft(placed), ZQPoint(7, 8));
  // No resource 6 was added, so nothing is made, and the member list checked below gains no entry.
  EXPECT_EQ(group.AddAnimation(6, false, 0, 0, 0), nullptr);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  group.AddMember(box, false, false, true);

  // An owned member destroyed by someone else is only unlinked, never destroyed twice.
  DestroyObject(owned);
  DestroyObject(box);
  EXPECT_EQ(group.Members(), Objects{placed});
  // These walks would touch destroyed objects if either had stayed in the list. The survivor goes
  // from 7, 8 to 12, 13.
  group.MoveBy(5, 5);
  group.Pause();
  EXPECT_EQ(TopLeft(placed), ZQPoint(12, 13));
  group.RemoveAll();
  EXPECT_EQ(Stage().Trinkets().Count(), 0) << "the owned member went with the group's removal";
}

TEST_F(GroupTest, TextMembersLeaveWhenDestroyedAndAreNeverDestroyedTwice) {
  // The stage's font, in which every character is 2 pixels of ink 3 apart.
  NfntFont blocks = TestNfntFont(255, 3, 1);
  for (int c = 'a'; c <= 'z'; ++c)
    blocks.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, {"##", "##", "##", ".."});
  ZQNFNTFont font(WriteNfnt(blocks, false));
  Stage().OffscreenCanvas()->SetFont(&font);
  Start("g=RMultiTrinket\nplay g addText \"hi\" 100 50 20 0\nplay g addText \"ho\" 300 50 20 0\nwait");
  Passes(5);
  auto* group = Named<RMultiTrinket>("g");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Members().size(), 2u);
  auto* hi = dynamic_cast<RText*>(group->Members()[0]);
  auto* ho = dynamic_cast<RText*>(group->Members()[1]);
  ASSERT_TRUE(hi && ho);
  EXPECT_STREQ(hi->ClassName(), "RText");
  EXPECT_EQ(hi->Text(), "hi") << "the script's quotes are dropped";
  EXPECT_EQ(hi->ColorIndex(), 20);
  const ZQRect& box = hi->Bounds();
  // The second letter starts 3 pixels after the first and has 2 pixels of ink: 3 + 2 = 5.
  EXPECT_EQ(box.Width(), 5);
  // An odd width has no whole middle pixel, so the halved sum may be off by one.
  EXPECT_NEAR((box.Left() + box.Right()) / 2, 100, 1) << "centred on its point";
  EXPECT_EQ(*ho->MoveLimits(), ZQRect(200, 0, 640, 480)) << "fitted within the group, 200 pixels right of the first";

  // An owned text destroyed by someone else only leaves; the rest is refitted.
  DestroyObject(hi);
  EXPECT_EQ(group->Members(), Objects{ho});
  EXPECT_EQ(ho->MoveLimits()->Left(), 0);
  group->RemoveAll();
  EXPECT_EQ(Stage().Trinkets().Count(), 0) << "the owned text went with the group's removal";
}

TEST_F(GroupTest, ScriptsBuildGroupsByVariableNames) {
  AddResource(5, TestAseq({{Show(0), Show(1), kLoop, kEnd}}, 10, {30, 40, 2}));
  Start(
      "g=RMultiTrinket\na=RAnimation 5\nplay g addTrinket \"a\" 1\nplay g addAO 5 100 100 9 0\nplay g addTrinket "
      "nothing\n"
      "set g userData hello\nget g userData u\nget g x first\nplay g move 10 0\nget g x moved\nplay g pause\n"
      "play g remove \"a\"\nget g x left\nsay u first moved left\nwait");
  Passes(20);
  // The group's x is its leftmost member's: 30 from "a", then 40 after the move. Once "a" has
  // left, the animation made at 100 is read at 110.
  EXPECT_EQ(said_, Lines{"hello 30 40 110"});
  auto* group = Named<RMultiTrinket>("g");
  ASSERT_NE(group, nullptr);
  // The name "nothing" stands for no object and added no member, so only the animation made by
  // addAO is left.
  ASSERT_EQ(group->Members().size(), 1u);
  auto* made = static_cast<ZQAnimation*>(group->Members()[0]);
  EXPECT_EQ(made->Z(), 9);
  EXPECT_EQ(made->State(), kAnimationPaused) << "the group paused its animation";
  EXPECT_NE(Named<RAnimation>("a"), nullptr) << "removing a member that the group does not own keeps it";
}

}  // namespace
