// RHotSpot (an invisible click area with an outline, a cursor and user data)
// and RList (which of its groups a circle or a rectangle touches).
#include <gtest/gtest.h>

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "game/objects/group.h"
#include "game/objects/hot_spot.h"
#include "game/objects/object_list.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/lend_service.h"

namespace {

using Lines = std::vector<std::string>;

// Runs short scripts that make hot spots, groups and lists, gives them loop passes so that the
// objects exist, and then looks the objects up by variable name. Hot spots are checked by clicking
// at their edges and by reading pixels of the offscreen canvas after a tick. Lists are checked
// both by direct calls and through the script method, which leaves its answer in the RESULT
// variable and in the "index" property.
class HotSpotListTest : public ObjectsTest {};

TEST_F(HotSpotListTest, AHotSpotIsAClickAreaThatDrawsOnlyItsOutline) {
  Start("spot=RHotSpot 100 100 140 120 5\nwait");
  Passes(3);
  auto* spot = Named<RHotSpot>("spot");
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->Bounds(), ZQRect(100, 100, 140, 120));
  EXPECT_EQ(spot->Z(), 5);
  EXPECT_FALSE(spot->IsMovable());
  Log(spot, "spot", {"mouseDown"});
  Down(139, 119);
  Up(139, 119);
  Down(140, 110);
  Up(140, 110);
  EXPECT_EQ(TakeEvents(), Lines{"spot mouseDown"}) << "right and bottom are outside";

  ZQMemCanvas& canvas = *Stage().OffscreenCanvas();
  Tick();
  // Until it is outlined, the hot spot leaves the backdrop's pixel as it was.
  EXPECT_EQ(canvas.Pixels().PixelAt(100, 100), PatternBackdrop::PixelAt(100, 100));
  Set(*spot, "outlined", {"1"});
  EXPECT_EQ(Get(*spot, "outlined"), "1");
  Tick();
  const uint32_t outline = canvas.Pixels().PixelAt(100, 100);
  // The canvas holds palette indexes, so the index must be looked up before its colour can be
  // judged. Only the high byte of each component is compared.
  const ZQColor red = canvas.GetPaletteEntry(static_cast<int32_t>(outline));
  EXPECT_EQ(red.Red() >> 8, 255);
  EXPECT_EQ(red.Green() >> 8, 0);
  EXPECT_EQ(red.Blue() >> 8, 0);
  EXPECT_EQ(canvas.Pixels().PixelAt(139, 119), outline) << "the frame's last pixels lie inside the bounds";
  EXPECT_EQ(canvas.Pixels().PixelAt(120, 110), PatternBackdrop::PixelAt(120, 110)) << "nothing inside";
  Set(*spot, "outlined", {"0"});
  Tick();
  // Switching the outline off must also bring the backdrop back where the frame was drawn.
  EXPECT_EQ(canvas.Pixels().PixelAt(100, 100), PatternBackdrop::PixelAt(100, 100));

  EXPECT_EQ(Get(*spot, "userData"), "0");
  Set(*spot, "userData", {"door"});
  EXPECT_EQ(Get(*spot, "userData"), "door");
}

TEST_F(HotSpotListTest, SetCursorNeedsTheHookAndElseKeepsTheCursor) {
  // Static, so that the lambda below can return its address without a capture.
  static ZQCursor door_cursor;
  auto* spot = new RHotSpot(ZQRect(0, 0, 10, 10), 0, &Stage());
  BindScriptClass(spot, RHotSpot::kClassName);
  ZQCursor* before = spot->HoverCursor();
  // No cursor service is lent yet, so the id can't be turned into a cursor: the hover cursor stays
  // and no chosen cursor is recorded.
  spot->CallScriptMethod("setCursor", {"1005"});
  EXPECT_EQ(spot->HoverCursor(), before);
  EXPECT_EQ(spot->ChosenCursor(), nullptr);
  LendService(&ZQServices::cursor_by_id, [](int16_t id) { return id == 1005 ? &door_cursor : nullptr; });
  spot->CallScriptMethod("setCursor", {"1005"});
  EXPECT_EQ(spot->HoverCursor(), &door_cursor);
  EXPECT_EQ(spot->ChosenCursor(), &door_cursor);
  // This hot spot was never held under a name, so the test destroys it itself.
  DestroyObject(spot);
}

TEST_F(HotSpotListTest, IsCollidedFindsTheFirstGroupThatACircleOrARectangleTouches) {
  Start("card.7=RMultiTrinket\na.b=RMultiTrinket\nplain=RMultiTrinket\nlist=RList\nwait");
  Passes(5);
  auto* list = Named<RList>("list");
  auto* card = Named<RMultiTrinket>("card.7");
  // "a.b" is a dotted name: the variable it stands for holds the group.
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  auto* dotted = dynamic_cast<RMultiTrinket*>(table.At(table.Resolve(table.Find("a.b")))->Object());
  auto* plain = Named<RMultiTrinket>("plain");
  ASSERT_TRUE(list && card && dotted && plain);
  card->AddMember(Box("card", ZQRect(115, 115, 125, 125)), false, false, false);
  dotted->AddMember(Box("dotted", ZQRect(300, 300, 310, 310)), false, false, false);
  plain->AddMember(Box("plain", ZQRect(0, 0, 10, 10)), false, false, false);
  // A trinket is no group: the test passes over it.
  list->Add(Box("thing", ZQRect(100, 100, 110, 110)));
  list->Add(card);
  list->Add(dotted);
  list->Add(plain);
  list->Add(nullptr);
  // The box, the three groups: four entries. The null pointer is not added.
  EXPECT_EQ(list->Total(), 4);

  // With d at 0, the values a and b are a circle's centre and c its diameter; otherwise the four
  // are left, top, right and bottom. Index 0 can mean no hit or a hit on a group without a number,
  // so both results are checked.
  struct Case {
    int32_t a, b, c, d;
    bool found;
    int32_t index;
  };
  // In the first row the card's nearest corner, 115, 115, is about 21.2 from the centre: outside
  // radius 20, inside radius 30. The plain box "thing" lies within that circle too, but must not
  // count as a hit.
  const Case cases[] = {
      {100, 100, 40, 0, false, 0},    // a circle of radius 20: the card lies in its box's corner only
      {100, 100, 60, 0, true, 7},     // radius 30 reaches it: "card.7"
      {100, 100, 140, 120, true, 7},  // a 40 by 20 rectangle
      {295, 295, 301, 301, true, 0},  // "a.b": no number after the dot
      {5, 5, 3, 0, true, 0},          // an odd diameter: radius 1
      {5, 5, 1, 0, false, 0},         // radius 0
      {5, 5, -10, 0, false, 0},       // a negative diameter
      {10, 10, 0, 5, false, 0},       // a rectangle turned inside out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c) + " " +
                 std::to_string(c.d));
    EXPECT_EQ(list->FindCollision(RList::CollisionArea(c.a, c.b, c.c, c.d)), c.found);
    EXPECT_EQ(list->Index(), c.index);
  }

  // Through the script member: RESULT and "index".
  list->CallScriptMethod("isCollided", {"100", "100", "60", "0"});
  EXPECT_EQ(ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)->Text(), "1");
  EXPECT_EQ(Get(*list, "index"), "7");
  // A circle of radius 5 far from every group. The miss must also reset the index, which still
  // holds 7 from the call before.
  list->CallScriptMethod("isCollided", {"600", "400", "10", "0"});
  EXPECT_EQ(ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)->Text(), "0");
  EXPECT_EQ(Get(*list, "index"), "0");
  EXPECT_NE(list->FindMember("collided", ZQScriptMember::kEvent), nullptr);
}

TEST_F(HotSpotListTest, AListHoldsDuplicatesAndForgetsWhatIsGone) {
  Start(
      "g=RMultiTrinket\nh=RMultiTrinket\nlist=RList\nplay list add \"g\"\nplay list add \"g\"\n"
      "play list add \"h\"\nplay list add \"nothing\"\nget list total before\nplay list remove \"g\"\n"
      "get list total after\nsay before after\ndrop h\nget list total left\nsay left\nwait");
  Passes(30);
  // Adding "g" twice and "h" once makes 3, and the unknown name adds nothing. One remove takes out
  // a single "g", leaving 2, and dropping "h" leaves 1 without any remove.
  EXPECT_EQ(said_, (Lines{"3 2", "1"}));
}

}  // namespace
