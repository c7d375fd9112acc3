/*
 * Feeds mouse and key messages to a stage of box trinkets and compares, entry by entry, who
 * received what and in which order. The boxes, the backdrop hooks and the window hooks write to
 * one shared log, and Take hands over what has gathered there and empties it, so an expectation
 * covers the time since the last Take. A box runs its on_event function right after logging the
 * event, which lets a test move, capture or destroy a trinket in the middle of the stage's own
 * handling. The mouse position carries over from one message to the next, so the order of the
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "host/input_events.h"
#include "host/message.h"
#include "host/window_constants.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/call_function.h"

namespace {

using Log = std::vector<std::string>;

class StageInputTest : public StageTest {
 protected:
  // The hooks go onto the stage that exists at this moment, so the base must have made it first. A
  // test that replaces the stage through MakeStage has to install both sets of hooks again.
  void SetUp() override {
    StageTest::SetUp();
    LogBackdropHooks();
    LogWindowHooks();
  }
  // What happened since the last call.
  Log Take() {
    // Swapping with an empty log returns the entries and clears the shared log in one step.
    Log taken;
    taken.swap(stage_log);
    return taken;
  }
};

TEST_F(StageInputTest, TheNewestOfEqualZTakesTheClick) {
  Box("A", ZQRect(0, 0, 50, 50));
  Box("B", ZQRect(20, 20, 70, 70));
  Click(30, 30);
  // Both boxes have z 0 and contain 30,30, so the newer B wins. Its "flyOn" comes last because
  // hover is looked for only once the press has ended.
  EXPECT_EQ(Take(), (Log{"B mouseDown", "B mouseUp", "B flyOn"}));
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr) << "a click without capture ends with its mouse up";
}

TEST_F(StageInputTest, EmptySpaceGoesToTheBackdropInsideTheViewAndElseToTheWindow) {
  // The canvas is larger than the view, so 150,150 lies on the canvas and still counts as outside:
  // what decides is the 100 by 100 client rectangle.
  MakeStage(ZQRect(0, 0, 100, 100), 300, 300);
  LogBackdropHooks();
  LogWindowHooks();
  BoxTrinket* deaf = Box("A", ZQRect(0, 0, 50, 50));
  deaf->SetFlags(kTrinketIgnoresMouseDown | kTrinketIgnoresMouseUp);
  Click(10, 10);
  EXPECT_EQ(Take(), (Log{"backdrop down 10,10", "backdrop up 10,10"})) << "flag 0x1: the trinket is not found";
  Click(150, 150);
  EXPECT_EQ(Take(), (Log{"window down", "window up"})) << "outside the visible area";
  // Only the down is refused here, so one click is split: the window gets the down and the
  // backdrop still gets the up.
  Stage().Backdrop()->SetIgnoreFlags(kBackdropIgnoresMouseDown);
  Click(60, 60);
  EXPECT_EQ(Take(), (Log{"window down", "backdrop up 60,60"}));
  Send(host::kWmLButtonDoubleClick, 70, 70);
  EXPECT_EQ(Take(), (Log{"backdrop double 70,70"}));
}

// A press that comes as a double click (quick and at the same place) on a
// trinket that can be dragged and takes no double click picks it up again;
// anything that takes a double click, or cannot be dragged, gets it.
TEST_F(StageInputTest, ASecondQuickPressDragsWhatTakesNoDoubleClick) {
  // One trinket setup with the log it must produce, fly events left out, and the bounds it must
  // end with.
  struct Case {
    const char* name;
    bool movable;
    bool script_handler;
    bool native_handler;
    Log log;
    ZQRect after;
  };
  // Grabbed at 20,20 and moved to 30,25, a dragged box shifts by 10,5, from 10,10,50,50 to
  // 20,15,60,55. Where the double click is taken, no drag starts, the bounds stay and the later
  // move and up reach the backdrop. In the last case the box takes the double click without a
  // handler for it, so that press leaves no entry.
  const Case cases[] = {
      {"movable, nothing for a double click",
       true,
       false,
       false,
       {"A mouseDown", "A mouseUp", "A mouseDown", "A mouseUp"},
       ZQRect(20, 15, 60, 55)},
      {"movable, a script handles dblClick",
       true,
       true,
       false,
       {"A mouseDown", "A mouseUp", "A dblClick", "backdrop move 30,25", "backdrop up 30,25"},
       ZQRect(10, 10, 50, 50)},
      {"movable, a native double-click handler",
       true,
       false,
       true,
       {"A mouseDown", "A mouseUp", "A native double", "backdrop move 30,25", "backdrop up 30,25"},
       ZQRect(10, 10, 50, 50)},
      {"not movable",
       false,
       false,
       false,
       {"A mouseDown", "backdrop up 20,20", "backdrop move 30,25", "backdrop up 30,25"},
       ZQRect(10, 10, 50, 50)},
  };
  for (const Case& c : cases) {
    BoxTrinket* box = Box("A", ZQRect(10, 10, 50, 50));
    box->SetMovable(c.movable ? 1 : 0);
    // A fixture box binds a handler to each event it logs, so the script handler has to be removed
    // before a box counts as taking no double click. The native case removes it too, which leaves
    // the native handler as the only taker.
    if (!c.script_handler) box->SetScriptEventHandler("dblClick", nullptr, nullptr);
    const CallFunction native([] { stage_log.push_back("A native double"); });
    if (c.native_handler) box->SetHandler(kHandlerDoubleClick, &native);
    Down(20, 20);
    Up(20, 20);
    Send(host::kWmLButtonDoubleClick, 20, 20);
    Move(30, 25);
    Up(30, 25);
    Log log = Take();
    // Hover is not what these cases compare, so its entries are dropped before the comparison.
    std::erase_if(log, [](const std::string& line) { return line.find("fly") != std::string::npos; });
    EXPECT_EQ(log, c.log) << c.name;
    EXPECT_EQ(box->Bounds(), c.after) << c.name;
    // The next case needs a clean start: no old box under its point, the mouse over empty space
    // and an empty log.
    DestroyObject(box);
    Move(300, 300);
    Take();
  }
}

TEST_F(StageInputTest, DraggingFollowsTheMouseWithinTheLimits) {
  BoxTrinket* box = Box("A", ZQRect(10, 10, 50, 50));
  box->SetMoveLimits(ZQRect(0, 0, 100, 100));
  // The grab point is 10,10 inside the box, and the box keeps that offset from the mouse: at 25,23
  // its corner is at 15,13.
  Down(20, 20);
  Move(25, 23);
  EXPECT_EQ(box->Bounds(), ZQRect(15, 13, 55, 53));
  // The mouse asks for a left edge of 115, but a box 40 wide within limits that end at 100 can go
  // no further than 60.
  Move(125, 23);
  EXPECT_EQ(box->Bounds(), ZQRect(60, 13, 100, 53)) << "held at the limit";
  // This asks for 90, still past 60. The offset from the first grab is kept, not taken anew at the
  // limit, so the box moves again only when the mouse is left of 70: at 65 the edge is 55.
  Move(100, 23);
  EXPECT_EQ(box->Bounds(), ZQRect(60, 13, 100, 53)) << "still beyond where it left the limits";
  Move(65, 23);
  EXPECT_EQ(box->Bounds(), ZQRect(55, 13, 95, 53)) << "back where the grab point left the limits";
  Up(65, 23);
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  Move(300, 300);
  // The moves of the drag are missing from the log because the box holds the mouse; the backdrop
  // hears of a move again only after the up.
  EXPECT_EQ(Take(), (Log{"A mouseDown", "A mouseUp", "A flyOn", "backdrop move 300,300", "A flyOff"}));
}

TEST_F(StageInputTest, ATrinketThatIsNeitherMovableNorCapturedGetsNoMouseUp) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 50, 50));
  // A box can be moved unless told otherwise, and that is what lets it hold the mouse between down
  // and up. Without it, even an up over the same box goes to the backdrop.
  box->DisableMoving();
  Click(10, 10);
  EXPECT_EQ(Take(), (Log{"A mouseDown", "backdrop up 10,10", "A flyOn"}));
}

TEST_F(StageInputTest, ACapturingTrinketGetsTheMouseUpAnywhere) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 50, 50));
  // The capture is taken inside the press itself, so it is in force before the first move arrives.
  box->on_event["mouseDown"] = [](BoxTrinket& self) { self.SetCapture(true); };
  Down(10, 10);
  Move(300, 300);
  Up(300, 300);
  EXPECT_EQ(Take(), (Log{"A mouseDown", "A mouseUp"}));
  EXPECT_EQ(Stage().CurrentTrinket(), box) << "a captured trinket stays current until it lets go";
  // Letting go in its own MouseUp still brings it its "mouseUp".
  struct Release : ZQFunctor {
    BoxTrinket* box;
    explicit Release(BoxTrinket* b) : box(b) {}
    void InvokeWith(ZQValue) override { Invoke(); }
    void Invoke() override { box->SetCapture(false); }
    ZQFunctor* Clone() const override { return new Release(*this); }
  } release(box);
  // The native handler runs before the script event. It ends the capture, and the stage must still
  // finish this mouse up for the same box.
  box->SetMouseUpHandler(&release);
  Up(300, 300);
  // The "flyOn" shows that the box is under the mouse: grabbed at 10,10 and dragged to 300,300,
  // its corner is now at 290,290. While it was captured, the first up brought no hover.
  EXPECT_EQ(Take(), (Log{"A mouseUp", "A flyOn"}));
  EXPECT_EQ(Stage().CurrentTrinket(), nullptr);
  EXPECT_FALSE(box->IsCaptured());
}

TEST_F(StageInputTest, HoverFliesOffTheOldTrinketAndOnTheNew) {
  ZQCursor cross(kCursorCross, nullptr);
  ZQCursor beam(kCursorIBeam, nullptr);
  BoxTrinket* a = Box("A", ZQRect(0, 0, 50, 50));
  BoxTrinket* b = Box("B", ZQRect(30, 0, 80, 50));
  a->SetHoverCursor(&cross);
  b->SetHoverCursor(&beam);
  Move(10, 10);
  // The point 40,10 lies in both boxes, and B is entered because it is the newer one. The old
  // trinket flies off before the new one flies on.
  Move(40, 10);
  EXPECT_EQ(Take(), (Log{"backdrop move 10,10", "A flyOn", "backdrop move 40,10", "A flyOff", "B flyOn"}))
      << "moves that no trinket holds reach the backdrop, over trinkets too";
  EXPECT_EQ(Stage().Canvas()->Cursor(), &beam);
  Move(10, 10);
  // The flag silences only B's own event. A still flies off, and B still becomes the hovered
  // trinket.
  b->SetFlags(kTrinketNoFlyOn);
  Move(40, 10);
  EXPECT_EQ(Take(), (Log{"backdrop move 10,10", "B flyOff", "A flyOn", "backdrop move 40,10", "A flyOff"}));
  EXPECT_EQ(Stage().Canvas()->Cursor(), &beam) << "the hover cursor shows without flyOn";
  // Hiding the hovered trinket forgets it without "flyOff".
  b->Hide();
  EXPECT_EQ(ZQTrinketStage::HoveredTrinket(), nullptr);
  // A also lies under 40,10, yet hiding B does not enter it: the log stays empty and no trinket is
  // hovered.
  EXPECT_EQ(Take(), Log{});
}

TEST_F(StageInputTest, HoverTrackingWaitsWhileAFlyHandlerRuns) {
  BoxTrinket* a = Box("A", ZQRect(0, 0, 50, 50));
  Box("B", ZQRect(100, 0, 150, 50));
  // Moving A away from under the mouse would fly it off at once.
  a->on_event["flyOn"] = [](BoxTrinket& self) { self.SetBounds(200, 200, 250, 250); };
  Move(10, 10);
  // The handler has moved A to 200,200 while the mouse is at 10,10. No "flyOff" follows and A
  // stays the hovered trinket, because the change made inside the handler does not start a second
  // search.
  EXPECT_EQ(Take(), (Log{"backdrop move 10,10", "A flyOn"}));
  EXPECT_EQ(ZQTrinketStage::HoveredTrinket(), a);
}

// While a hold lives (holds nest), trinkets made or moved under the mouse
// are not looked for; when the last hold ends, hover tracking runs once.
TEST_F(StageInputTest, HoverTrackingWaitsForTheLastHold) {
  ZQCursor cross(kCursorCross, nullptr);
  Move(10, 10);
  Take();
  {
    const ZQHoverHold outer;
    BoxTrinket* a = Box("A", ZQRect(0, 0, 50, 50));
    {
      const ZQHoverHold inner;
      a->SetHoverCursor(&cross);
      // Without the hold, B would be entered when it is made over 10,10 and left when it moves
      // away. Neither may show in the log.
      Box("B", ZQRect(0, 0, 20, 20))->SetBounds(100, 100, 120, 120);
    }
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(ZQTrinketStage::HoveredTrinket(), nullptr);
  }
  // The end of the inner hold did nothing because the outer one was still alive. The single search
  // at the end finds the stage as it is now, with only A under the mouse.
  EXPECT_EQ(Take(), Log{"A flyOn"});
  EXPECT_EQ(Stage().Canvas()->Cursor(), &cross);
}

TEST_F(StageInputTest, CursorsStayWhileTheStageDoesNotManageThem) {
  ZQCursor cross(kCursorCross, nullptr);
  BoxTrinket* box = Box("A", ZQRect(0, 0, 50, 50));
  box->SetHoverCursor(&cross);
  box->SetGrabCursor(&cross);
  Stage().SetManageCursors(false);
  // One click covers both cursors: the press would show the grab cursor and the hover after it the
  // hover cursor. The events themselves run as usual.
  Click(10, 10);
  EXPECT_EQ(Take(), (Log{"A mouseDown", "A mouseUp", "A flyOn"}));
  EXPECT_EQ(Stage().Canvas()->Cursor(), nullptr);
}

TEST_F(StageInputTest, KeysGoToTheFocusUnlessItIgnoresThem) {
  BoxTrinket* box = Box("A", ZQRect(0, 0, 50, 50));
  // The key handler logs the bare name, so an "A" in the log means that the box got the key.
  const ZQMemberBinder<BoxTrinket> key(box, &BoxTrinket::LogName);
  box->SetKeyHandler(&key);
  Key('a');
  ZQTrinketStage::SetKeyFocus(box);
  Key('b');
  box->SetFlags(kTrinketIgnoresKeys);
  Key('c');
  // The key 'a' goes to the window because nothing has the focus yet, and 'b' goes to the box. The
  // key 'c' is lost: a focused trinket that ignores keys does not pass them on to the window.
  EXPECT_EQ(Take(), (Log{"window key", "A"}));
  // Losing the focus runs the focus-lost handler; destruction loses it too.
  const ZQMemberBinder<BoxTrinket> lost(box, &BoxTrinket::LogName);
  box->SetFocusLostHandler(&lost);
  DestroyObject(box);
  EXPECT_EQ(ZQTrinketStage::KeyFocus(), nullptr);
  Key('d');
  EXPECT_EQ(Take(), (Log{"A", "window key"}));
}

TEST_F(StageInputTest, ATrinketDeletedByItsOwnHandlers) {
  BoxTrinket* by_script = Box("A", ZQRect(0, 0, 50, 50));
  by_script->on_event["mouseUp"] = [](BoxTrinket& self) { DestroyObject(&self); };
  Click(10, 10);
  // No "flyOn" follows the up, though the mouse is still where the box was: the stage must not go
  // on to hover a trinket that its own handler has destroyed.
  EXPECT_EQ(Take(), (Log{"A mouseDown", "A mouseUp"}));
  EXPECT_EQ(Stage().Trinkets().Count(), 0);
  Click(10, 10);
  EXPECT_EQ(Take(), (Log{"backdrop down 10,10", "backdrop up 10,10"}));

  // Destroyed by its native MouseUp, before "mouseUp" would be fired.
  BoxTrinket* by_native = Box("B", ZQRect(0, 0, 50, 50));
  struct Destroy : ZQFunctor {
    ZQTrinket* trinket;
    explicit Destroy(ZQTrinket* t) : trinket(t) {}
    void InvokeWith(ZQValue) override { Invoke(); }
    void Invoke() override { DestroyObject(trinket); }
    ZQFunctor* Clone() const override { return new Destroy(*this); }
  } destroy(by_native);
  // The native handler comes before the script event, so the stage has to notice between the two
  // that the trinket is gone.
  by_native->SetMouseUpHandler(&destroy);
  Click(10, 10);
  EXPECT_EQ(Take(), (Log{"B mouseDown"}));

  // Destroyed by "flyOff": the trinket entered next still flies on.
  BoxTrinket* c = Box("C", ZQRect(0, 0, 50, 50));
  Box("D", ZQRect(100, 0, 150, 50));
  c->on_event["flyOff"] = [](BoxTrinket& self) { DestroyObject(&self); };
  Move(10, 10);
  Move(110, 10);
  EXPECT_EQ(Take(), (Log{"backdrop move 10,10", "C flyOn", "backdrop move 110,10", "C flyOff", "D flyOn"}));
  // A, B and C have really been deleted by now, not just taken off the stage; D is the one left.
  EXPECT_EQ(BoxTrinket::alive, 1);
}

TEST_F(StageInputTest, APressedTrinketThatADialogStopsDoesNotSwallowTheNextClick) {
  BoxTrinket* a = Box("A", ZQRect(0, 0, 50, 50));
  // Flags set on the stage reach the trinkets already there, A included, and are also given to
  // those made later. The dialog therefore starts out standing still and must have the flags
  // cleared to take the mouse.
  a->on_event["mouseDown"] = [this](BoxTrinket&) {
    Stage().SetFlags(kTrinketStandStill);
    BoxTrinket* dialog = Box("D", ZQRect(200, 200, 300, 300));
    dialog->ClearFlags(kTrinketStandStill);
  };
  Down(10, 10);
  Up(10, 10);
  Click(250, 250);
  // A was pressed but now stands still, so the up at 10,10 passes to the backdrop. If A stayed the
  // current trinket, it would catch the click meant for D.
  EXPECT_EQ(Take(), (Log{"A mouseDown", "backdrop up 10,10", "D mouseDown", "D mouseUp", "D flyOn"}));
  EXPECT_EQ(a->MouseState(), kMouseFree);
}

// While a movie holds the window (the stage suspended) or the mouse is kept
// to a dialog's layer, only what lies in that layer or above takes the
// mouse: trinkets below, the backdrop's and the window's hooks get nothing,
// and a trinket below that held the mouse lets go.
TEST_F(StageInputTest, WhileAMovieOrADialogHoldsTheStageOnlyItsLayerTakesTheMouse) {
  BoxTrinket* box = Box("box", ZQRect(0, 0, 50, 50));
  BoxTrinket* movie = Box("movie", ZQRect(100, 0, 150, 50));
  movie->SetTopLayer(kTopLayerMovie);
  BoxTrinket* dialog = Box("dialog", ZQRect(200, 0, 250, 50));
  dialog->SetTopLayer(kTopLayerDialog);
  // Clicks once on each of the three boxes and once on empty space at 400,10, and returns only the
  // downs. Two patterns are needed because boxes log "mouseDown" while the backdrop and the window
  // log " down". The first Take drops what earlier steps left behind.
  const auto clicks = [this] {
    Take();
    for (int x : {10, 110, 210, 400}) Click(x, 10);
    Log downs;
    for (const std::string& entry : Take()) {
      if (entry.find("mouseDown") != std::string::npos || entry.find(" down") != std::string::npos) {
        downs.push_back(entry);
      }
    }
    return downs;
  };
  EXPECT_EQ(clicks(), (Log{"box mouseDown", "movie mouseDown", "dialog mouseDown", "backdrop down 400,10"}));
  // The box holds the mouse, as a pressed sprite button does, when the movie starts.
  box->SetCapture(true);
  Stage().Suspend();
  EXPECT_FALSE(box->IsCaptured()) << "a suspension takes the mouse from below the movie layer";
  EXPECT_EQ(clicks(), (Log{"movie mouseDown", "dialog mouseDown"})) << "suspended";
  Stage().Resume();
  // The suspension ended the first capture and resuming does not bring it back, so it is set anew
  // for the dialog part.
  box->SetCapture(true);
  Stage().RestrictMouse(kDialogLayerZ);
  EXPECT_FALSE(box->IsCaptured()) << "the dialog takes the mouse";
  EXPECT_EQ(clicks(), (Log{"dialog mouseDown"})) << "kept to the dialog's layer";
  Stage().UnrestrictMouse();
  EXPECT_EQ(clicks(), (Log{"box mouseDown", "movie mouseDown", "dialog mouseDown", "backdrop down 400,10"}));
}

// A class whose pressing must not bring it forward.
class Panel : public BoxTrinket {
 public:
  using BoxTrinket::BoxTrinket;
  // Covers only the re-sort that a press asks for. SetZ and SetTopLayer do not go through this
  // override, so they still change the panel's place.
  void Resort() override {}
};

TEST_F(StageInputTest, PressingBringsATrinketForwardUnlessItsClassSaysNo) {
  BoxTrinket* a = Box("A", ZQRect(0, 0, 50, 50));
  // The stage takes ownership of a trinket constructed on it, so the test does not delete the
  // panel.
  auto* panel = new Panel(&Stage(), "P", ZQRect(100, 0, 150, 50), 40);
  Box("C", ZQRect(0, 0, 200, 10));
  // The list starts as A, P, C. C reaches down only to y 10, so clicks at y 20 miss it. Pressing A
  // moves it to the end, and pressing the panel leaves the order alone.
  Click(10, 20);
  Click(110, 20);
  EXPECT_EQ(Stage().Trinkets().Last(), a);
  // A new depth or a top layer is still reached by the base re-sort.
  panel->SetZ(1);
  EXPECT_EQ(Stage().Trinkets().Last(), panel);
  a->SetZ(2);
  panel->SetTopLayer(kTopLayerDialog);
  EXPECT_EQ(Stage().Trinkets().Last(), panel);
}

TEST_F(StageInputTest, HoverAfterAnotherMessageUsesWhereTheMouseIs) {
  ZQCursor cross(kCursorCross, nullptr);
  BoxTrinket* far = Box("A", ZQRect(200, 200, 250, 250));
  // This box would be the one entered if a message without a point were read as 0,0.
  Box("origin", ZQRect(0, 0, 10, 10));
  host::DeliverMouseMove({210, 210});
  Key('x');  // the message being handled carries no point
  far->SetHoverCursor(&cross);
  EXPECT_EQ(ZQTrinketStage::HoveredTrinket(), far);
  EXPECT_EQ(Take(), (Log{"window key", "A flyOn"}));
}

TEST_F(StageInputTest, TheMoveHookSeesEveryMoveFirst) {
  struct Follower : ZQFunctor {
    void InvokeWith(ZQValue event) override {
      // The hook's argument is the address of the event record passed as a plain value, so it is
      // cast back before use.
      const auto* record = reinterpret_cast<const ZQStageEvent*>(event);
      stage_log.push_back("hook " + std::to_string(record->code) + " " + std::to_string(record->point.X()));
    }
    void Invoke() override {}
    ZQFunctor* Clone() const override { return new Follower(*this); }
  } follower;
  Stage().SetMoveHook(&follower);
  Stage().SetScroll(5, 0);
  Move(10, 10);
  // The window point 10 plus the scroll of 5 gives canvas x 15, in the hook and in the backdrop's
  // entry alike.
  EXPECT_EQ(Take(), (Log{"hook 3 15", "backdrop move 15,10"})) << "points are canvas points";
}

}  // namespace
