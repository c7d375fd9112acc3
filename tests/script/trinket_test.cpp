/*
 * Checks how trinkets move within limits, stack by z, mark areas for repainting, answer script
 * members and carry mouse handlers. The tests place boxes on the fixture's stage, act on them and
 * compare the outcome, often as one short string, so that a failure shows the whole sequence at
 * once. Tests about repainting call Update first, which clears what the setup left pending.
 * Handler tests read stage_log, where the handlers append in the order they run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "tests/script/stage_fixture.h"

namespace {

std::string Rect(const ZQRect& r) {
  return std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," + std::to_string(r.Right()) + "," +
         std::to_string(r.Bottom());
}

// Bottom to top: "name:z".
std::string Order(ZQTrinketStage& stage) {
  // The cast below is unchecked, so it relies on the stage holding nothing but BoxTrinket objects,
  // as in the tests that call this.
  std::string order;
  stage.Trinkets().ForEach([&](ZQTrinket* trinket) {
    if (!order.empty()) order += " ";
    order += static_cast<BoxTrinket*>(trinket)->name + ":" + std::to_string(trinket->Z());
  });
  return order;
}

class TrinketTest : public StageTest {};

struct MoveCase {
  const char* name;
  ZQRect limits;
  ZQRect bounds;
  std::vector<std::pair<int32_t, int32_t>> moves;
  // Limits apply only while both flags are true: limits_on belongs to the one trinket, switch_on
  // to the engine as a whole.
  bool limits_on = true;
  bool switch_on = true;
  // After each move: "dx,dy>left,top" with the deltas the move gave back.
  const char* expected;
};

TEST_F(TrinketTest, ConstrainedMoves) {
  // The part of a move that the limit cuts off is remembered and must be worked off first. In the
  // first case the right edge goes from 630 to 640, so 50 yields 10 and leaves 40 over. Moving
  // back 30 yields 0 and leaves 10, moving back 20 then yields -10, and the last -5 passes whole.
  const MoveCase cases[] = {
      {"held at the right limit until the pointer comes back",
       ZQRect(0, 0, 640, 480),
       ZQRect(530, 10, 630, 60),
       {{50, 0}, {-30, 0}, {-20, 0}, {-5, 0}},
       true,
       true,
       "10,0>540,10 0,0>540,10 -10,0>530,10 -5,0>525,10"},
      {"held at the top-left corner",
       ZQRect(0, 0, 640, 480),
       ZQRect(10, 5, 60, 25),
       {{-30, -10}, {10, 0}, {15, 20}},
       true,
       true,
       "-10,-5>0,0 0,0>0,0 5,15>5,15"},
      {"limits narrower than the trinket hold that axis",
       ZQRect(100, 0, 150, 480),
       ZQRect(80, 0, 180, 40),
       {{10, 5}, {-200, 5}},
       true,
       true,
       "0,5>80,5 0,5>80,10"},
      {"limits without area hold both axes",
       ZQRect(0, 0, -1, -1),
       ZQRect(0, 0, 10, 10),
       {{3, 3}},
       true,
       true,
       "0,0>0,0"},
      {"a trinket exempt from limits moves freely",
       ZQRect(0, 0, 640, 480),
       ZQRect(530, 0, 630, 50),
       {{500, -90}},
       false,
       true,
       "500,-90>1030,-90"},
      {"the engine switch off lets every move through",
       ZQRect(0, 0, 640, 480),
       ZQRect(530, 0, 630, 50),
       {{500, 0}},
       true,
       false,
       "500,0>1030,0"},
  };
  for (const MoveCase& c : cases) {
    BoxTrinket* box = Box("A", c.bounds);
    box->SetMoveLimits(c.limits);
    box->SetLimitsOn(c.limits_on);
    SetMoveLimitsEnabled(c.switch_on);
    std::string result;
    // The pair is copied for each move, so MoveBy can write the deltas it really applied into dx
    // and dy without touching the table.
    for (auto [dx, dy] : c.moves) {
      box->MoveBy(dx, dy);
      if (!result.empty()) result += " ";
      result += std::to_string(dx) + "," + std::to_string(dy) + ">" + std::to_string(box->X()) + "," +
                std::to_string(box->Y());
    }
    EXPECT_EQ(result, c.expected) << c.name;
    // Goes back on before the box is destroyed, so that nothing after a case runs with the limits
    // switched off.
    SetMoveLimitsEnabled(true);
    DestroyObject(box);
  }
}

struct OrderCase {
  const char* name;
  std::function<void(BoxTrinket& a, BoxTrinket& b, BoxTrinket& c)> change;
  const char* order;  // bottom to top
};

TEST_F(TrinketTest, DepthAndOrder) {
  const OrderCase cases[] = {
      {"the newest of equal z is on top", [](BoxTrinket&, BoxTrinket&, BoxTrinket&) {}, "A:0 B:0 C:0"},
      {"a z change puts the trinket on top of its new group",
       [](BoxTrinket& a, BoxTrinket&, BoxTrinket&) {
         // A starts at the bottom of the z 0 group. Leaving for 5 and returning to 0 puts it
         // behind B and C in the list, which means on top of them.
         a.SetZ(5);
         a.SetZ(0);
       },
       "B:0 C:0 A:0"},
      {"z above the ordinary range is stored as its top",
       [](BoxTrinket& a, BoxTrinket&, BoxTrinket&) { a.SetZ(40000); }, "B:0 C:0 A:32764"},
      {"top layers leave the stage's range to ordinary trinkets",
       [](BoxTrinket&, BoxTrinket& b, BoxTrinket& c) {
         // B now sits at 32767, yet BringToFront gives C only 1: it goes one above the highest
         // ordinary trinket, A at 0, and doesn't count the cursor layer.
         b.SetTopLayer(kTopLayerCursor);
         c.BringToFront();
       },
       "A:0 C:1 B:32767"},
      {"an unknown layer changes nothing", [](BoxTrinket& a, BoxTrinket&, BoxTrinket&) { a.SetTopLayer(3); },
       "A:0 B:0 C:0"},
      {"send to back goes below the lowest z", [](BoxTrinket&, BoxTrinket&, BoxTrinket& c) { c.SendToBack(); },
       "C:-1 A:0 B:0"},
      {"send to back at the bottom of the range stays there",
       [](BoxTrinket& a, BoxTrinket&, BoxTrinket& c) {
         // There is no value below INT32_MIN, so C gets the same z as A instead of wrapping round
         // to a large positive one. As the later arrival in that group it lies over A.
         a.SetZ(INT32_MIN);
         c.SendToBack();
       },
       "A:-2147483648 C:-2147483648 B:0"},
      {"the script property z", [](BoxTrinket& a, BoxTrinket&, BoxTrinket&) { a.SetScriptProperty("z", "2"); },
       "B:0 C:0 A:2"},
  };
  for (const OrderCase& c : cases) {
    // A new stage for each case means that Order lists only the three boxes made below, all
    // starting at z 0.
    MakeStage(ZQRect(0, 0, 640, 480));
    BoxTrinket* a = Box("A", ZQRect(0, 0, 10, 10));
    BoxTrinket* b = Box("B", ZQRect(0, 0, 10, 10));
    // The third box is held in d because c already names the current case.
    BoxTrinket* d = Box("C", ZQRect(0, 0, 10, 10));
    c.change(*a, *b, *d);
    EXPECT_EQ(Order(Stage()), c.order) << c.name;
  }
}

TEST_F(TrinketTest, TheTopmostOfEqualZIsFoundFirst) {
  BoxTrinket* older = Box("older", ZQRect(0, 0, 50, 50));
  BoxTrinket* newer = Box("newer", ZQRect(20, 20, 70, 70));
  // The point (30, 30) lies inside both boxes, so only the stacking order decides which one is
  // found.
  EXPECT_EQ(Stage().TrinketAt(ZQPoint(30, 30)), newer);
  older->SetZ(1);
  EXPECT_EQ(Stage().TrinketAt(ZQPoint(30, 30)), older);
  // Below the lowest drawn z a trinket is neither found nor drawn.
  older->SetZ(-32768);
  // The point (10, 10) lies inside older alone, so newer can't be found in its place and hide the
  // result.
  EXPECT_EQ(Stage().TrinketAt(ZQPoint(10, 10)), nullptr);
}

struct SameValueCase {
  const char* name;
  int32_t attribute;
  int32_t value;
  int32_t second_value;
};

TEST_F(TrinketTest, SettingAnAttributeToItsValueLeavesNothingPending) {
  // Each row sets what the box already has: x 30, y 40, z 3 and visible. The last row asks for z
  // 50000, which is stored as 32764, so its box starts there and the comparison has to be made
  // after clamping.
  const SameValueCase cases[] = {
      {"x", kAttributeX, 30, 0},
      {"y", kAttributeY, 40, 0},
      {"position", kAttributePosition, 30, 40},
      {"z", kAttributeZ, 3, 0},
      {"visible", kAttributeVisible, 1, 0},
      {"z clamped to its stored top", kAttributeZ, 50000, 0},
  };
  for (const SameValueCase& c : cases) {
    BoxTrinket* box = Box("A", ZQRect(30, 40, 60, 70), 40, c.attribute == kAttributeZ && c.value > 40000 ? 32764 : 3);
    // Adding the box leaves work pending. Drawing it now means that anything dirty afterwards
    // comes from SetAttribute.
    Stage().Update();
    ASSERT_FALSE(Stage().IsDirty()) << c.name;
    box->SetAttribute(c.attribute, c.value, c.second_value);
    EXPECT_FALSE(Stage().IsDirty()) << c.name;
    EXPECT_TRUE(IsEmptyRegion(Stage().PendingRegion(0))) << c.name;
    EXPECT_EQ(box->UpdateState(0), kUpdateClean) << c.name;
    DestroyObject(box);
    // Draws away the area the destroyed box left, so the next row starts from a clean stage.
    Stage().Update();
  }
}

TEST_F(TrinketTest, MovesAndVisibility) {
  BoxTrinket* box = Box("A", ZQRect(30, 40, 60, 70));
  Stage().Update();
  box->SetScriptProperty("x", "100");
  EXPECT_EQ(Rect(box->Bounds()), "100,40,130,70");
  EXPECT_EQ(Stage().PendingRegion(0).Bounds(), ZQRect(30, 40, 60, 70)) << "the old area is repainted";
  // The new place isn't in the pending region: the box covers it by being redrawn whole.
  EXPECT_EQ(box->UpdateState(0), kUpdateWhole);
  Stage().Update();

  // A hidden trinket changes nothing on the stage; showing it draws it
  // whole, over its area repainted from the backdrop up.
  box->Hide();
  // Repaints the area the box left when it was hidden. Without this the stage would still be dirty
  // from Hide, and the check after MoveTo would prove nothing.
  Stage().Update();
  box->MoveTo(0, 0);
  EXPECT_FALSE(Stage().IsDirty());
  box->Show();
  EXPECT_EQ(box->UpdateState(0), kUpdateWhole);
  EXPECT_EQ(Stage().PendingRegion(0).Bounds(), ZQRect(0, 0, 30, 30));

  // A trinket without bounds keeps them when moved.
  BoxTrinket* empty = Box("E", ZQRect::kEmpty);
  empty->MoveTo(5, 5);
  EXPECT_EQ(empty->Bounds(), ZQRect::kEmpty);
  Stage().Update();
  // After the partial updates above, the canvas must equal the stage's full composition, which
  // would show a stale or missed area.
  EXPECT_TRUE(CanvasMatchesComposition(Stage()));
}

TEST_F(TrinketTest, ScriptMembers) {
  BoxTrinket* box = Box("A", ZQRect(10, 20, 110, 70));
  box->SetScriptProperty("y", "25");
  box->SetScriptProperty("tag", "77");
  box->CallScriptMethod("place", {"40", "50"});
  // The place call replaces both x and the y of 25 set before it. The size of 100 by 50 stays, so
  // the right edge is 140 and the bottom 100.
  EXPECT_EQ(Rect(box->Bounds()), "40,50,140,100");
  box->SetMoveLimits(ZQRect(0, 0, 150, 480));
  box->CallScriptMethod("offset", {"30", "-10"});
  // The right edge is at 140 and the limit at 150, so 30 is cut to 10 and left becomes 50. The
  // vertical -10 fits and applies in full.
  EXPECT_EQ(Rect(box->Bounds()), "50,40,150,90") << "offset is limited";
  EXPECT_STREQ(box->GetScriptProperty("x"), "50");
  EXPECT_STREQ(box->GetScriptProperty("tag"), "77");
  EXPECT_STREQ(box->GetScriptProperty("width"), "100");
  // The size can be read but not set here: the call returns 0 and height still reads 50.
  EXPECT_EQ(box->SetScriptProperty("height", "5"), 0);
  EXPECT_STREQ(box->GetScriptProperty("height"), "50");
  box->SetScriptProperty("visible", "0");
  box->SetScriptProperty("movable", "0");
  box->SetScriptProperty("touchy", "0");
  EXPECT_STREQ(box->GetScriptProperty("visible"), "0");
  EXPECT_STREQ(box->GetScriptProperty("movable"), "0");
  EXPECT_STREQ(box->GetScriptProperty("touchy"), "0");
  std::string args;
  box->WriteArgs(args);
  EXPECT_EQ(args, "50 40 150 90");
}

// A handler that replaces itself and then still reads its own text.
class SelfReplacingHandler : public ZQFunctor {
 public:
  SelfReplacingHandler(ZQTrinket* trinket, std::string text) : trinket_(trinket), text_(std::move(text)) {}
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    // This object dies when Invoke returns, so the trinket has to keep a clone of it and not the
    // pointer it is given.
    const SelfReplacingHandler next(trinket_, text_ + "+");
    trinket_->SetMouseUpHandler(&next);
    // Reads a member after the handler was replaced. If SetMouseUpHandler deleted the running
    // handler at once, this would read freed memory.
    stage_log.push_back(text_);
  }
  ZQFunctor* Clone() const override { return new SelfReplacingHandler(*this); }

 private:
  ZQTrinket* trinket_;
  std::string text_;
};

TEST_F(TrinketTest, AHandlerMayReplaceItselfWhileItRuns) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  const SelfReplacingHandler handler(box, "first");
  box->SetMouseUpHandler(&handler);
  box->MouseUp();
  box->MouseUp();
  // The first release logs "first" and installs "first+". The second logs that and installs
  // "first++", which is never run.
  EXPECT_EQ(stage_log, (std::vector<std::string>{"first", "first+"}));
}

// A handler target that isn't a trinket, so copying a trinket gives no reason to point the handler
// elsewhere.
class NameLogger {
 public:
  void Log() { stage_log.push_back("logger"); }
};

TEST_F(TrinketTest, ACopysHandlersServeTheCopy) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 10, 10));
  // Bound to the box itself, so Clone must bind the copy's handler to the copy. The handler bound
  // to logger must keep its target.
  const ZQMemberBinder<BoxTrinket> own(box, &BoxTrinket::LogName);
  box->SetMouseDownHandler(&own);
  NameLogger logger;
  const ZQMemberBinder<NameLogger> other(&logger, &NameLogger::Log);
  box->SetMouseUpHandler(&other);
  box->SetCapture(true);

  auto* copy = static_cast<BoxTrinket*>(box->Clone());
  EXPECT_FALSE(copy->IsCaptured()) << "the copy holds no mouse";
  EXPECT_EQ(Stage().CurrentTrinket(), box);
  copy->MouseDown();
  copy->MouseUp();
  box->MouseDown();
  // The copy logs its own name, A', then reaches the shared logger. The original still logs A, so
  // cloning didn't redirect its handler.
  EXPECT_EQ(stage_log, (std::vector<std::string>{"A'", "logger", "A"}));
  EXPECT_EQ(Order(Stage()), "A:0 A':0") << "the copy joins the stage on top of its z group";
}

}  // namespace
