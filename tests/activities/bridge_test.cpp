// The bridge as a player lays its planks with the mouse: a bridge of three
// places in a row (the plank animation's entries 40 pixels apart), planks
// waiting at start points down the right of the stage, dates under the
// places, and a log of the bridge's events ("filledSlot" with its RESULT).
#include "game/activities/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/text.h"
#include "engine/script/variable.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "tests/activities/activities_fixture.h"

namespace {

constexpr int16_t kPlanks = 30;
constexpr int16_t kDates = 32;
// Start points at (400, 200), (400, 240) ... one each 40 pixels down.
constexpr int16_t kStarts = 31;
constexpr int16_t kTwoStarts = 33;
// One start point lies on place 2.
constexpr int16_t kStartOnAPlace = 34;

class BridgeTest : public ActivitiesTest {
 protected:
  void SetUp() override {
    ActivitiesTest::SetUp();
    // Places (100, 100), (140, 100), (180, 100), each 30 by 10.
    AddResource(kPlanks, BlockAseq(30, 10, 120, {Show(0), Show(0, 40), Show(0, 80)}, ZQPoint(100, 100)));
    AddResource(kStarts,
                BlockAseq(8, 8, 121, {Show(0), Show(0, 0, 40), Show(0, 0, 80), Show(0, 0, 120)}, ZQPoint(400, 200)));
    AddResource(kTwoStarts, BlockAseq(8, 8, 121, {Show(0), Show(0, 0, 40)}, ZQPoint(400, 200)));
    AddResource(kStartOnAPlace,
                BlockAseq(8, 8, 121, {Show(0), Show(0, 0, 40), Show(0, -220, -105)}, ZQPoint(400, 200)));
    // Date backgrounds under the places.
    AddResource(kDates, BlockAseq(30, 8, 122, {Show(0), Show(0, 40), Show(0, 80)}, ZQPoint(100, 115)));
    after_event_ = [this](const std::string& entry) {
      if (entry == "b filledSlot") {
        events_.back() += " " + ZQScriptVariableTable::Get().At(ZQScriptVariableTable::kResult)->Text();
      }
    };
  }

  // A bridge made by its factory as a script makes it, with its start points, held by the variable "ponte".
  Bridge& MakeBridge(const char* answers, int16_t starts = kStarts, const std::string& name = "ponte") {
    ZQScriptObject* object = CreateScriptObject(Bridge::kClassName, {"30", "32", "20", answers});
    EXPECT_NE(object, nullptr);
    BindScriptClass(object, Bridge::kClassName);
    Hold(name, object);
    Log(object, "b", {"plankSelected", "plankLaid", "filledSlot", "completedProblem", "incompletedProblem"});
    const std::string id = std::to_string(starts);
    Set(*object, "locations", {id.c_str()});
    return *static_cast<Bridge*>(object);
  }
  void AddPlanks(Bridge& bridge, const char* labels, const char* count) {
    bridge.CallScriptMethod("addDistractors", {labels, count});
  }

  // Drags plank i by its picture so that its top left corner comes to (x, y).
  void DragPlank(Bridge& bridge, size_t i, int x, int y) {
    const ZQRect from = bridge.PlankPicture(i)->Bounds();
    Drag(from.Left() + 3, from.Top() + 5, x + 3, y + 5);
  }
  static std::string TopLeft(const ZQTrinket* trinket) {
    if (!trinket) return "gone";
    return std::to_string(trinket->Bounds().Left()) + "," + std::to_string(trinket->Bounds().Top());
  }
};

TEST_F(BridgeTest, PlacesComeFromThePlankAnimationAndAnswersRunBackwards) {
  Bridge& bridge = MakeBridge("ignored @3@ @1@ @2@ @extra@");
  ASSERT_EQ(bridge.Places().size(), 3u);
  EXPECT_EQ(bridge.Places()[0], ZQRect(100, 100, 130, 110));
  EXPECT_EQ(bridge.Places()[2], ZQRect(180, 100, 210, 110));
  EXPECT_EQ(bridge.Answers(), (std::vector<std::string>{"3", "1", "2"})) << "one answer a place";
  ASSERT_EQ(bridge.StartPoints().size(), 4u);
  EXPECT_EQ(bridge.StartPoints()[3], ZQPoint(400, 320));

  // Place 0 expects the last answer, 2; place 2 the first, 3.
  AddPlanks(bridge, "@1@@2@@3@", "3");
  ASSERT_EQ(bridge.PlankCount(), 3u);
  EXPECT_EQ(bridge.PlankLabel(1)->Text(), "2");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(1)), "400,240");
  EXPECT_EQ(TopLeft(bridge.PlankLabel(1)), "412,241") << "the label centred on its plank";
  DragPlank(bridge, 1, 100, 100);
  DragPlank(bridge, 0, 140, 100);
  DragPlank(bridge, 2, 180, 100);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b plankSelected", "b plankLaid", "b plankSelected", "b plankLaid",
                                                    "b plankSelected", "b plankLaid", "b filledSlot 0",
                                                    "b filledSlot 1", "b filledSlot 2", "b completedProblem"}));
  EXPECT_EQ(TopLeft(bridge.PlankPicture(1)), "100,100");
  EXPECT_EQ(TopLeft(bridge.PlankLabel(1)), "112,101");
  // Right planks stay: they no longer take the mouse.
  Drag(183, 105, 403, 305);
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "180,100");
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(BridgeTest, ADropLandsOnTheFirstFreePlaceItOverlapsOrGoesBack) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  AddPlanks(bridge, "@1@@2@@3@@4@", "4");
  // Over places 0 and 1: laid at place 0's corner.
  DragPlank(bridge, 0, 125, 102);
  EXPECT_EQ(TopLeft(bridge.PlankPicture(0)), "100,100");
  EXPECT_EQ(bridge.PlaceOf(0), 0u);
  // The same spot again: place 0 is taken, place 1 is free.
  DragPlank(bridge, 1, 125, 102);
  EXPECT_EQ(TopLeft(bridge.PlankPicture(1)), "140,100");
  // On place 0 alone, which is taken: back to the start point.
  DragPlank(bridge, 2, 100, 100);
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "400,280");
  EXPECT_EQ(TopLeft(bridge.PlankLabel(2)), "412,281");
  EXPECT_FALSE(bridge.PlaceOf(2));
  // Over no place: back too.
  DragPlank(bridge, 3, 300, 300);
  EXPECT_EQ(TopLeft(bridge.PlankPicture(3)), "400,320");
  EXPECT_EQ(bridge.LaidCount(), 2);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b plankSelected", "b plankLaid", "b plankSelected", "b plankLaid",
                                                    "b plankSelected", "b plankSelected"}));
}

TEST_F(BridgeTest, TheCheckRunsOnceWhenEveryPlaceHoldsAPlank) {
  Bridge& bridge = MakeBridge("@3@ @2@ @1@");
  AddPlanks(bridge, "@1@@2@@3@", "3");
  DragPlank(bridge, 0, 100, 100);
  DragPlank(bridge, 1, 140, 100);
  EXPECT_EQ(bridge.LaidCount(), 2);
  // Picked up, the count falls; laid again, it rises; no check yet.
  Press(143, 105);
  EXPECT_EQ(bridge.LaidCount(), 1);
  MoveMouse(150, 140);
  MoveMouse(143, 105);
  Release(143, 105);
  EXPECT_EQ(bridge.LaidCount(), 2);
  DragPlank(bridge, 2, 180, 100);
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "b completedProblem"), 1);
  EXPECT_EQ(events.back(), "b completedProblem");
  EXPECT_EQ(std::count(events.begin(), events.end(), "b plankLaid"), 4);
}

TEST_F(BridgeTest, APlankWaitingOverAPlaceIsNotLaidThere) {
  Bridge& bridge = MakeBridge("@2@ @1@ @3@", kStartOnAPlace);
  AddPlanks(bridge, "@1@@2@@3@", "3");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "180,95") << "its start point overlaps place 2";
  EXPECT_EQ(bridge.LaidCount(), 0);
  // Picked up from its start point, it was lying on no place: the count stays.
  Press(183, 97);
  EXPECT_EQ(bridge.LaidCount(), 0);
  MoveMouse(103, 102);
  Release(103, 102);
  EXPECT_EQ(bridge.LaidCount(), 1);
  DragPlank(bridge, 0, 140, 100);
  DragPlank(bridge, 1, 180, 100);
  EXPECT_EQ(bridge.LaidCount(), 3);
  EXPECT_EQ(TakeEvents().back(), "b completedProblem") << "the check ran when the third plank was laid";
}

TEST_F(BridgeTest, AMixedCheckFixesTheRightPlanksAndSendsTheWrongOnesBack) {
  Bridge& bridge = MakeBridge("@3@ @2@ @1@");
  AddPlanks(bridge, "@1@@2@@3@", "3");
  DragPlank(bridge, 0, 100, 100);  // right
  DragPlank(bridge, 2, 140, 100);  // wrong: place 1 wants b
  DragPlank(bridge, 1, 180, 100);  // wrong: place 2 wants c
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"b plankSelected", "b plankLaid", "b plankSelected", "b plankLaid",
                                      "b plankSelected", "b plankLaid", "b filledSlot 0", "b incompletedProblem"}));
  EXPECT_EQ(TopLeft(bridge.PlankPicture(0)), "100,100");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "400,280");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(1)), "400,240");
  EXPECT_EQ(bridge.LaidCount(), 1);
  EXPECT_EQ(bridge.PlankGroup(0)->IsTouchy(), false);
  EXPECT_EQ(bridge.PlankGroup(0)->IsMovable(), false);
  // Once right, the check passes: the right plank is reported again with the rest.
  DragPlank(bridge, 1, 140, 100);
  DragPlank(bridge, 2, 180, 100);
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::vector<std::string>(events.end() - 4, events.end()),
            (std::vector<std::string>{"b filledSlot 0", "b filledSlot 1", "b filledSlot 2", "b completedProblem"}));
}

TEST_F(BridgeTest, APlaceWithoutAnAnswerIsNeverRight) {
  // Two answers for three places: places 2 and 1 have them, place 0 has none.
  Bridge& bridge = MakeBridge("@2@ @1@");
  AddPlanks(bridge, "@1@@2@@3@", "3");
  DragPlank(bridge, 2, 100, 100);
  DragPlank(bridge, 0, 140, 100);
  DragPlank(bridge, 1, 180, 100);
  const std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"b filledSlot 1", "b filledSlot 2", "b incompletedProblem"}));
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "400,280");
}

TEST_F(BridgeTest, PlanksAreAsManyAsTheirLabelsAndStartPointsAllow) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  AddPlanks(bridge, "@1@@2@@3@@4@", "6");
  EXPECT_EQ(bridge.PlankCount(), 4u) << "four labels";
  Bridge& two = MakeBridge("@1@ @2@ @3@", kTwoStarts, "outra");
  AddPlanks(two, "@1@@2@@3@", "3");
  EXPECT_EQ(two.PlankCount(), 2u) << "two start points";
  AddPlanks(two, "@9@", "1");
  EXPECT_EQ(two.PlankCount(), 2u) << "no start point left";
  AddPlanks(two, "@8@", "-4");
  EXPECT_EQ(two.PlankCount(), 2u);
}

TEST_F(BridgeTest, MoreDistractorsTakeTheirOwnLabelsAndTheNextStartPoints) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  AddPlanks(bridge, "@1@@2@", "2");
  AddPlanks(bridge, "@3@@4@", "2");
  ASSERT_EQ(bridge.PlankCount(), 4u);
  EXPECT_EQ(bridge.PlankLabel(2)->Text(), "3");
  EXPECT_EQ(bridge.PlankLabel(3)->Text(), "4");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(2)), "400,280");
  EXPECT_EQ(TopLeft(bridge.PlankPicture(3)), "400,320");
}

TEST_F(BridgeTest, DatesLieUnderThePlacesInReverseOrder) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  bridge.CallScriptMethod("addDates", {"@1889@ @1822@ @1500@", "3"});
  ASSERT_EQ(bridge.DateCount(), 3u);
  EXPECT_EQ(bridge.DateLabel(0)->Text(), "1500");
  EXPECT_EQ(bridge.DateLabel(2)->Text(), "1889");
  EXPECT_EQ(TopLeft(bridge.DateBackground(1)), "140,115");
  EXPECT_EQ(bridge.DateLabel(1)->ColorIndex(), Bridge::kDateLabelColor);
  EXPECT_EQ(bridge.DateLabel(1)->IsTouchy(), 0);
  EXPECT_EQ(bridge.DateBackground(1)->IsTouchy(), 0);
  // Fewer dates than places: the rest show their backgrounds alone.
  Bridge& fewer = MakeBridge("@1@ @2@ @3@", kStarts, "outra");
  fewer.CallScriptMethod("addDates", {"@1822@ @1500@", "3"});
  ASSERT_EQ(fewer.DateCount(), 3u);
  EXPECT_EQ(fewer.DateLabel(0)->Text(), "1500");
  EXPECT_EQ(fewer.DateLabel(1)->Text(), "1822");
  EXPECT_EQ(fewer.DateLabel(2), nullptr);
  EXPECT_NE(fewer.DateBackground(2), nullptr);
}

TEST_F(BridgeTest, PriorityLayersEverything) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  AddPlanks(bridge, "@1@@2@", "2");
  bridge.CallScriptMethod("addDates", {"@1@@2@@3@", "3"});
  EXPECT_EQ(Get(bridge, "priority"), "10");
  EXPECT_EQ(bridge.DateBackground(0)->Z(), 2);
  EXPECT_EQ(bridge.DateLabel(0)->Z(), 3);
  EXPECT_EQ(bridge.PlankPicture(0)->Z(), 10);
  EXPECT_EQ(bridge.PlankLabel(0)->Z(), 11);
  // A plank being dragged rises above the rest.
  Press(403, 205);
  EXPECT_EQ(bridge.PlankPicture(0)->Z(), 12);
  EXPECT_EQ(bridge.PlankLabel(0)->Z(), 13);
  Release(403, 205);
  EXPECT_EQ(bridge.PlankPicture(0)->Z(), 10);
  // Two planks and three dates: each list is walked on its own.
  Set(bridge, "priority", {"20"});
  EXPECT_EQ(bridge.PlankPicture(1)->Z(), 20);
  EXPECT_EQ(bridge.PlankLabel(1)->Z(), 21);
  EXPECT_EQ(bridge.DateBackground(2)->Z(), 5);
  EXPECT_EQ(bridge.DateLabel(2)->Z(), 6);
}

// Priorities at the ends of the range: the depths are held there, never
// wrapped round, so that labels stay over their planks and a dragged plank
// over the resting ones; at the top the labels still show on their planks.
TEST_F(BridgeTest, PrioritiesAtTheEndsOfTheRangeKeepTheLayersInOrder) {
  for (const char* priority : {"2147483647", "2147483646", "-2147483648", "-2147483647"}) {
    Bridge& bridge = MakeBridge("@1@ @2@ @3@", kStarts, std::string("ponte") + priority);
    AddPlanks(bridge, "@1@@2@", "2");
    bridge.CallScriptMethod("addDates", {"@1@@2@@3@", "3"});
    Set(bridge, "priority", {priority});
    EXPECT_EQ(Get(bridge, "priority"), priority);
    EXPECT_GE(bridge.PlankLabel(0)->Z(), bridge.PlankPicture(0)->Z()) << priority;
    EXPECT_GE(bridge.DateLabel(0)->Z(), bridge.DateBackground(0)->Z()) << priority;
    Press(403, 205);
    EXPECT_GE(bridge.PlankPicture(0)->Z(), bridge.PlankPicture(1)->Z()) << priority << ": the dragged plank";
    EXPECT_GE(bridge.PlankLabel(0)->Z(), bridge.PlankPicture(0)->Z()) << priority << ": the dragged plank";
    Release(403, 205);
    if (priority[0] != '-') {
      Frame();
      const std::vector<std::string> label = InkRows(*Stage().OffscreenCanvas(), bridge.PlankLabel(1)->Bounds(),
                                                     static_cast<uint8_t>(Bridge::kPlankLabelColor));
      EXPECT_TRUE(std::any_of(label.begin(), label.end(),
                              [](const std::string& row) { return row.find('#') != std::string::npos; }))
          << priority << ": the label shows on its plank";
    }
    DestroyObject(&bridge);
  }
}

TEST_F(BridgeTest, TheBridgeDroppedInItsEventFiresNothingMore) {
  Bridge& bridge = MakeBridge("@3@ @2@ @1@");
  AddPlanks(bridge, "@1@@2@@3@", "3");
  const ZQWeak<ZQTrinket> plank(bridge.PlankPicture(2));
  after_event_ = [this](const std::string& entry) {
    if (entry == "b filledSlot") ZQScriptVariableTable::Get().ReleaseObject(Named("ponte"), true);
  };
  DragPlank(bridge, 0, 100, 100);
  DragPlank(bridge, 1, 140, 100);
  DragPlank(bridge, 2, 180, 100);
  EXPECT_EQ(TakeEvents().back(), "b filledSlot");
  EXPECT_EQ(Named("ponte"), nullptr);
  EXPECT_FALSE(plank) << "its planks went with it";
  Frame();
}

TEST_F(BridgeTest, DroppedWhileAPlankIsPickedUp) {
  Bridge& bridge = MakeBridge("@1@ @2@ @3@");
  AddPlanks(bridge, "@1@@2@@3@", "3");
  after_event_ = [this](const std::string& entry) {
    if (entry == "b plankSelected") ZQScriptVariableTable::Get().ReleaseObject(Named("ponte"), true);
  };
  Press(403, 205);
  MoveMouse(200, 200);
  Release(200, 200);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b plankSelected"}));
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  Frame();
}

TEST_F(BridgeTest, AScriptPlaysTheBridge) {
  Start(
      "ponte=Bridge 30 32 20 \"@3@ @2@ @1@\"\n"
      "set ponte locations 31\n"
      "play ponte addDistractors \"@1@@2@@3@\" 3\n"
      "play ponte addDates \"@1822@ @1500@\" 3\n"
      "set ponte filledSlot onslot\n"
      "set ponte completedProblem onfim\n"
      "say pronto\n"
      "wait\n"
      "procedure onslot\n"
      "[\n"
      "  say RESULT\n"
      "]\n"
      "procedure onfim\n"
      "[\n"
      "  say fim\n"
      "]\n");
  Passes(20);
  ASSERT_EQ(said_, (std::vector<std::string>{"pronto"}));
  auto* bridge = Named<Bridge>("ponte");
  ASSERT_NE(bridge, nullptr);
  DragPlank(*bridge, 0, 100, 100);
  DragPlank(*bridge, 1, 140, 100);
  DragPlank(*bridge, 2, 180, 100);
  EXPECT_EQ(said_, (std::vector<std::string>{"pronto", "0", "1", "2", "fim"}));
}

}  // namespace
