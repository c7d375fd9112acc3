/*
 * Tests child windows through host messages and input, comparing the recorded events with exact
 * lists, so that their order counts as much as their content. A test creates the application
 * before its child windows, which live on it, and then shows or activates them. Mouse input that
 * must pass through the loop goes into steps for Run, while direct calls and sent messages act at
 * once. Events left over from the setup are cleared before the action under test. Logged positions
 * are client coordinates, so they can be negative or lie beyond the window's size.
 */
#include "engine/platform/window_child.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/platform/window_fixture.h"

namespace {

using WindowChildTest = WindowFixture;

TEST_F(WindowChildTest, TheLastActivatedWindowIsOnTopAndItsDestructionActivatesTheNext) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 200, 200));
  RecordingChild* b = Child("B", ZQRect(110, 100, 210, 200));
  EXPECT_TRUE(a->IsNotYetShown());
  EXPECT_FALSE(host::IsWindowVisible(a->Window()));
  a->Activate();
  b->Activate();
  EXPECT_EQ(GetActiveChildWindow(), b);
  EXPECT_EQ(TopToBottom(), (std::vector<std::string>{"B", "A"}));
  // The host's list puts the top window last, the reverse of TopToBottom.
  EXPECT_EQ(host::ChildWindows(app_->Window()), (std::vector<host::Window*>{a->Window(), b->Window()}));
  EXPECT_EQ(events, (std::vector<std::string>{"A activate", "A deactivate", "B activate"}));

  events.clear();
  // Destroying B logs nothing for B itself; only the activation of A, the next window down, is
  // recorded.
  Destroy(b);
  EXPECT_EQ(GetActiveChildWindow(), a);
  EXPECT_TRUE(a->IsFlaggedActive());
  EXPECT_EQ(events, (std::vector<std::string>{"A activate"}));
}

TEST_F(WindowChildTest, ShowingAWindowBesideAnActiveOneLeavesTheActiveOneAlone) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 200, 200));
  RecordingChild* b = Child("B", ZQRect(110, 100, 210, 200));
  a->Show();  // nothing is active: showing activates
  // A is active by now, so B becomes visible without an activation event or the active flag.
  b->Show();
  EXPECT_EQ(GetActiveChildWindow(), a);
  EXPECT_TRUE(host::IsWindowVisible(b->Window()));
  EXPECT_FALSE(b->IsFlaggedActive());
  EXPECT_EQ(events, (std::vector<std::string>{"A activate"}));
}

TEST_F(WindowChildTest, MinimisingTheActiveWindowActivatesTheNextOneThatIsNotMinimised) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 200, 200), kFrameCaptioned);
  RecordingChild* b = Child("B", ZQRect(110, 100, 210, 200), kFrameCaptioned);
  RecordingChild* c = Child("C", ZQRect(120, 100, 220, 200), kFrameCaptioned);
  a->Activate();
  b->Activate();
  c->Activate();
  events.clear();
  // C reports the minimising before it loses activation, and only then is B activated. C also
  // drops to the bottom of the order, below A.
  host::SendMessage(c->Window(), host::kWmSysCommand, host::kScMinimize, 0);
  EXPECT_TRUE(host::IsMinimized(c->Window()));
  EXPECT_EQ(GetActiveChildWindow(), b);
  EXPECT_EQ(TopToBottom(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(events, (std::vector<std::string>{"C minimize", "C deactivate", "B activate"}));
  EXPECT_FALSE(app_->IsInModalLoop());

  // With B and A minimised beneath C, the lowest minimised window above C comes next.
  children_.clear();
  a = Child("A", ZQRect(100, 100, 200, 200), kFrameCaptioned);
  b = Child("B", ZQRect(110, 100, 210, 200), kFrameCaptioned);
  c = Child("C", ZQRect(120, 100, 220, 200), kFrameCaptioned);
  a->Activate();
  b->Activate();
  c->Activate();
  // B goes to the bottom first, giving C, A, B, and then A goes below it, giving C, B, A. Neither
  // was active, so C stays active.
  host::SendMessage(b->Window(), host::kWmSysCommand, host::kScMinimize, 0);
  host::SendMessage(a->Window(), host::kWmSysCommand, host::kScMinimize, 0);
  EXPECT_EQ(TopToBottom(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(GetActiveChildWindow(), c);
  // C sinks to the bottom, giving B, A, C. No window is left that is not minimised, so A, the
  // nearest above C, is activated and moves to the top: A, B, C.
  host::SendMessage(c->Window(), host::kWmSysCommand, host::kScMinimize, 0);
  EXPECT_EQ(GetActiveChildWindow(), a);
  EXPECT_EQ(TopToBottom(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(WindowChildTest, APressTakesTheCaptureAndTheReleaseReachesThePressedWindowOnce) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 300, 250));
  a->Activate();
  bool captured_after_press = false;
  // The capture is read in a second step because the press is handled only after the first step
  // has returned to the loop.
  Run({[] {
         events.clear();
         host::DeliverMouseMove({150, 120});
         host::DeliverMouseButton(host::MouseButton::kLeft, true);
       },
       [&] {
         captured_after_press = HoldsMouseCapture() && host::GetCapture() == a->Window();
         host::DeliverMouseMove({500, 400});  // far outside the window
         host::DeliverMouseButton(host::MouseButton::kLeft, false);
       }});
  EXPECT_TRUE(captured_after_press);
  EXPECT_FALSE(HoldsMouseCapture());
  EXPECT_EQ(host::GetCapture(), nullptr);
  // A's client area starts at (100, 100), so the press at (150, 120) is 50,20. The release at
  // (500, 400) is 400,300, still measured from A because A holds the capture.
  EXPECT_EQ(events, (std::vector<std::string>{"A mouse down 50,20", "A mouse up 400,300"}));

  // A release without a press is dropped, wherever it happens.
  events.clear();
  // One release falls on A and the other on the application window.
  Run({[] {
    host::DeliverMouseMove({150, 120});
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
    host::DeliverMouseMove({500, 400});
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
  }});
  EXPECT_TRUE(events.empty());
}

TEST_F(WindowChildTest, OnlyTheLeftButtonReachesTheEngine) {
  App();
  RecordingChild* a = Child("A");
  a->Activate();
  Run({[] { events.clear(); },
       [&] {
         // These two clicks land on A itself, the press further down on the application window
         // outside it.
         Click({150, 120}, host::MouseButton::kRight);
         Click({150, 120}, host::MouseButton::kMiddle);
         host::DeliverMouseMove({500, 400});  // on the application window
         host::DeliverMouseButton(host::MouseButton::kRight, true);
       }});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(HoldsMouseCapture());
  // The last step left the right button down, so it is lifted here.
  host::DeliverMouseButton(host::MouseButton::kRight, false);
}

TEST_F(WindowChildTest, AClickOnAnInactiveWindowActivatesItBeforeItGetsThePress) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 200, 200));
  RecordingChild* b = Child("B", ZQRect(300, 100, 400, 200));
  a->Activate();
  // Show leaves B inactive because A is already active, which is the state the click needs.
  b->Show();
  Run({[] { events.clear(); }, [&] { Click({310, 110}); }});
  EXPECT_EQ(GetActiveChildWindow(), b);
  // The click at (310, 110) is 10,10 in B, whose client area starts at (300, 100). The press that
  // activates B is also delivered to it.
  EXPECT_EQ(events, (std::vector<std::string>{"A deactivate", "B activate", "B mouse down 10,10", "B mouse up 10,10"}));
}

TEST_F(WindowChildTest, QuickSecondClicksAreDoubleClicks) {
  App();
  RecordingChild* a = Child("A");
  a->Activate();
  Run({[] { events.clear(); },
       [&] {
         Click({150, 120});
         // The second click comes 200 clock units later and one pixel away, and still counts as
         // the same spot. Its press is reported as a double click in place of a mouse down, while
         // its release stays an ordinary mouse up.
         host::AdvanceFakeClock(200);
         Click({151, 121});
       }});
  EXPECT_EQ(events, (std::vector<std::string>{"A mouse down 50,20", "A mouse up 50,20", "A double click 51,21",
                                              "A mouse up 51,21"}));
}

TEST_F(WindowChildTest, ClicksOnTheApplicationWindowReachTheActiveWindowInItsCoordinates) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 300, 250));
  a->Activate();
  // The point lies outside A, above and to the left of it: 40 - 100 is -60 and 30 - 100 is -70.
  Run({[] { events.clear(); }, [&] { Click({40, 30}); }});
  EXPECT_EQ(events, (std::vector<std::string>{"A mouse down -60,-70", "A mouse up -60,-70"}));
}

TEST_F(WindowChildTest, UnderTheExclusiveScreenChildWindowsArePlainAndCoverTheApplicationWindow) {
  SetDirectDrawRequested(true);
  App(kDisplayExclusive);
  // The checks below mean something only if the exclusive screen was really obtained, so the test
  // stops here otherwise.
  ASSERT_TRUE(IsDirectDrawInUse());
  RecordingChild* a = Child("A", ZQRect(100, 100, 200, 200), kFrameCaptionedResizable);
  EXPECT_EQ(a->FrameStyle(), kFramePlain);
  // Both the requested rectangle and the captioned, resizable frame are overridden.
  EXPECT_EQ(a->GetFrameRect(), ZQRect(0, 0, 640, 480));
  EXPECT_EQ(host::GetClientRect(a->Window()), (host::IntRect{0, 0, 640, 480}));
}

TEST_F(WindowChildTest, FramesGoAroundTheClientRectangle) {
  App();
  RecordingChild* bordered = Child("A", ZQRect(100, 100, 200, 200), kFrameBordered);
  // The border adds one pixel on each side, 100 to 99 and 200 to 201, while the client area keeps
  // its 100 by 100.
  EXPECT_EQ(bordered->GetFrameRect(), ZQRect(99, 99, 201, 201));
  EXPECT_EQ(host::GetClientRect(bordered->Window()), (host::IntRect{0, 0, 100, 100}));
  RecordingChild* captioned = Child("B", ZQRect(100, 100, 200, 200), kFrameCaptioned);
  const host::Menu* menu = host::GetSystemMenu(captioned->Window(), false);
  ASSERT_EQ(menu->Count(), 7);
  EXPECT_EQ(menu->Items()[6].text, "&Close           Ctrl-F4");
  // A captioned window cannot be moved from its menu, but it can be minimised.
  EXPECT_TRUE(menu->FindCommand(host::kScMove)->flags & host::kMfGrayed);
  EXPECT_FALSE(menu->FindCommand(host::kScMinimize)->flags & host::kMfGrayed);
}

TEST_F(WindowChildTest, TheMousePositionIsInClientCoordinatesThroughThePointHook) {
  App();
  RecordingChild* a = Child("A", ZQRect(100, 100, 300, 250));
  host::DeliverMouseMove({130, 160});
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  ZQPoint point;
  uint32_t buttons = 0;
  // No loop runs here: position and buttons come from the current mouse state, not from an event.
  // 130 - 100 and 160 - 100 give (30, 60).
  a->GetMousePosition(point, &buttons);
  EXPECT_EQ(point, ZQPoint(30, 60));
  EXPECT_EQ(buttons, kMouseLeftDown);
  // The hook works on the point by reference and adds 5 to x, so 30 becomes 35. It is set
  // globally, so the previous one is kept and put back at the end.
  ZQEventPointHook previous = SetEventPointHook([](ZQPoint& p) { p.Set(p.X() + 5, p.Y()); });
  a->GetMousePosition(point, nullptr);
  EXPECT_EQ(point, ZQPoint(35, 60));
  SetEventPointHook(previous);
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
}

TEST_F(WindowChildTest, AHookMayDestroyItsOwnWindow) {
  // Each case: the hook that destroys the window, and what fires it.
  struct Case {
    const char* what;
    ZQChildHook hook;
    bool doomed_is_active;
    std::function<void(ZQWindowChild& doomed, ZQWindowChild& other)> fire;
  };
  // Builds an action that sends one system command to the doomed window. The command is captured
  // by value because the inner lambda outlives this call.
  auto system_command = [](uint32_t command) {
    return [command](ZQWindowChild& doomed, ZQWindowChild&) {
      host::SendMessage(doomed.Window(), host::kWmSysCommand, command, 0);
    };
  };
  const Case cases[] = {
      {"maximize", ZQChildHook::kMaximize, true, system_command(host::kScMaximize)},
      {"restore", ZQChildHook::kRestore, true, system_command(host::kScRestore)},
      {"minimize", ZQChildHook::kMinimize, true, system_command(host::kScMinimize)},
      {"activate", ZQChildHook::kActivate, false, [](ZQWindowChild& doomed, ZQWindowChild&) { doomed.Activate(); }},
      {"deactivate", ZQChildHook::kDeactivate, true, [](ZQWindowChild&, ZQWindowChild& other) { other.Activate(); }},
      {"non-client press", ZQChildHook::kActivate, false,
       [](ZQWindowChild& doomed, ZQWindowChild&) {
         host::SendMessage(doomed.Window(), host::kWmNcLButtonDown, host::kHtCaption, host::PackPoint(250, 105));
       }},
  };
  // The hook destroys the window; its memory goes at once, or at the end of
  // the dispatch that fired the hook, as in the loop.
  struct Doom {
    // Does not own the window in the usual way: Run is what deletes it. The record lives outside
    // the window, so done can still be read after the window has gone.
    ZQWindowChild* window;
    bool done = false;
    void Run() {
      done = true;
      DestroyObject(window);
    }
  };
  for (const bool in_dispatch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (in_dispatch ? ", in a dispatch" : ", deleted at once"));
      App();
      RecordingChild* other = Child("other", ZQRect(100, 100, 200, 200));
      // Kept out of children_, because the hook destroys this window and a second owner would
      // delete it again.
      Doom doom{new ZQWindowChild(ZQRect(200, 100, 400, 300), kFrameCaptionedResizable, true)};
      ZQWindowChild& doomed = *doom.window;
      doomed.SetHook(c.hook, Pass(ZQMemberBinder(&doom, &Doom::Run)));
      // With the other window active, Show leaves the doomed one inactive, so each case chooses
      // its own starting state on the line after it.
      other->Activate();
      doomed.Show();
      if (c.doomed_is_active) doomed.Activate();
      {
        // The scope exists only for the in-dispatch round. It ends with this block, so a postponed
        // deletion has happened before the checks, and doomed must not be used after the block.
        std::optional<ZQDispatchScope> dispatch;
        if (in_dispatch) dispatch.emplace();
        c.fire(doomed, *other);
      }
      EXPECT_TRUE(doom.done);
      EXPECT_EQ(TopToBottom(), std::vector<std::string>{"other"});
      EXPECT_EQ(host::ChildWindows(app_->Window()), std::vector<host::Window*>{other->Window()});
      EXPECT_FALSE(app_->IsInModalLoop());
      // Activating the survivor shows that no reference to the destroyed window is left in the
      // activation state.
      other->Activate();
      EXPECT_EQ(GetActiveChildWindow(), other);
      EXPECT_TRUE(other->IsFlaggedActive());
      // Every case starts from a new application, with the old windows gone before it.
      children_.clear();
      app_.reset();
    }
  }
}

TEST_F(WindowChildTest, PaintingCallsThePaintHook) {
  App();
  RecordingChild* a = Child("A");
  int painted = 0;
  a->SetPaintHook(
      Pass(ZQFunctionBinder([](ZQValue n) { ++*reinterpret_cast<int*>(n); }, reinterpret_cast<ZQValue>(&painted))));
  a->Activate();
  // Without steps the loop ends as soon as no message is queued and no window needs painting, so
  // the first paint is handled before Run returns.
  Run();
  EXPECT_EQ(painted, 1);
  // A null rectangle invalidates the whole client area, which gives the second Run exactly one
  // more paint to handle.
  host::InvalidateRect(a->Window(), nullptr, true);
  Run();
  EXPECT_EQ(painted, 2);
}

}  // namespace
