/*
 * Drives application windows with simulated keys, clicks and window messages, and checks which
 * notifications come out and in which order. Each test builds the application with App, adds
 * recording children with Child where it needs them, and often passes steps to Run, the first of
 * which empties the shared log `events` so that setup noise is not compared. Hooks bound to
 * LogHook write into the same log as the children, so the order between application hooks and
 * window notifications can be checked too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/menu_bar.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/platform/window_fixture.h"

namespace {

using ApplicationWindowTest = WindowFixture;

// A key as the display delivers it.
void Key(uint32_t virtual_key, uint8_t scan_code, bool down, uint32_t character = 0, bool repeat = false) {
  // The third field is fixed at false, so a key that needs it true, as the left arrow does in the
  // table below, goes to host::DeliverKey directly. Note that this helper takes the character
  // before the repeat flag, while the stroke holds them the other way round.
  host::DeliverKey({virtual_key, scan_code, false, down, repeat, character});
}

// The bound value is a pointer to text and is read when the hook fires, so it must still be valid
// then. The string literals used here live as long as the program.
void LogHook(ZQValue what) { events.push_back(reinterpret_cast<const char*>(what)); }

void InstallModalHooks(ZQApplication& app) {
  app.SetModalBeginHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("modal begin"))));
  app.SetModalEndHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("modal end"))));
}

TEST_F(ApplicationWindowTest, KeysReachTheActiveWindowAsEngineCodesWithOneReleaseEach) {
  struct Case {
    const char* name;
    std::vector<host::KeyStroke> keys;
    std::vector<std::string> seen;
  };
  // A release arrives with character 0, yet it must be logged with the code of its press: 'a' goes
  // down as 61 and comes up as 61, in hexadecimal. The window therefore can't work the release out
  // from its own character. Enter gets an engine code although it carries character 13, while Ctrl
  // and Shift by themselves log nothing.
  const Case cases[] = {
      {"holding the left arrow",
       {{host::kVkLeft, 75, true, true, false, 0},
        {host::kVkLeft, 75, true, true, true, 0},
        {host::kVkLeft, 75, true, true, true, 0},
        {host::kVkLeft, 75, true, false, false, 0}},
       {"A key down E809", "A key down E809", "A key down E809", "A key up E809"}},
      {"a letter",
       {{'A', 30, false, true, false, 'a'}, {'A', 30, false, false, false, 0}},
       {"A key down 61", "A key up 61"}},
      {"Ctrl+A",
       {{host::kVkControl, 29, false, true, false, 0},
        {'A', 30, false, true, false, 1},
        {'A', 30, false, false, false, 0},
        {host::kVkControl, 29, false, false, false, 0}},
       {"A key down 1", "A key up 1"}},
      {"an accented letter (Mac Roman)",
       {{'E', 18, false, true, false, 0x8E}, {'E', 18, false, false, false, 0}},
       {"A key down 8E", "A key up 8E"}},
      {"Enter",
       {{host::kVkReturn, 28, false, true, false, 13}, {host::kVkReturn, 28, false, false, false, 0}},
       {"A key down E802", "A key up E802"}},
      {"F5",
       {{host::kVkF1 + 4, 63, false, true, false, 0}, {host::kVkF1 + 4, 63, false, false, false, 0}},
       {"A key down E813", "A key up E813"}},
      {"a key that types nothing",
       {{host::kVkShift, 42, false, true, false, 0}, {host::kVkShift, 42, false, false, false, 0}},
       {}},
  };
  App();
  Child("A")->Activate();
  for (const Case& c : cases) {
    // Clearing inside the first step also drops what the previous case left behind, since the
    // application and child A are shared by all cases.
    Run({[] { events.clear(); },
         [&] {
           for (const auto& key : c.keys) host::DeliverKey(key);
         }});
    EXPECT_EQ(events, c.seen) << c.name;
  }
}

TEST_F(ApplicationWindowTest, CtrlF4ClosesTheActiveWindow) {
  App();
  Child("A", ZQRect(100, 100, 300, 250), kFrameCaptioned)->Activate();
  Run({[] { events.clear(); },
       [] {
         Key(host::kVkControl, 29, true);
         Key(host::kVkF4, 62, true);
         Key(host::kVkF4, 62, false);
         Key(host::kVkControl, 29, false);
       }});
  // The close must be the only entry: F4 used with Ctrl held may not reach the window as a key as
  // well, neither on its press nor on its release.
  EXPECT_EQ(events, (std::vector<std::string>{"A close"}));
}

TEST_F(ApplicationWindowTest, DeactivationPausesAndActivationResumes) {
  ZQApplication& app = App();
  RecordingChild* a = Child("A");
  a->Activate();
  app.SetActivateHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("resume"))));
  app.SetDeactivateHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("pause"))));
  // The activation changes below are made directly and not through Run, so the log is emptied
  // here, after Activate and the hook setup.
  events.clear();
  host::SetApplicationActive(false);
  EXPECT_FALSE(a->IsFlaggedActive());
  EXPECT_TRUE(app.IsInBackground());
  host::SetApplicationActive(true);
  EXPECT_TRUE(a->IsFlaggedActive());
  // The order is mirrored: the child is deactivated before the pause hook runs, and the resume
  // hook runs before the child is activated again.
  EXPECT_EQ(events, (std::vector<std::string>{"A deactivate", "pause", "resume", "A activate"}));
}

TEST_F(ApplicationWindowTest, APressOnTheCaptionRunsTheModalHooksAroundIt) {
  ZQApplication& app = App(kDisplayFramedWindow);
  InstallModalHooks(app);
  Child("A")->Activate();
  Run({[] { events.clear(); },
       [] {
         Click({200, 10});
       },  // the caption of the framed window
       [] {
         Click({200, 10}, host::MouseButton::kRight);
         Click({200, 10}, host::MouseButton::kMiddle);
       }});
  // One pair for three clicks: the left press opens and closes the modal state, the right and
  // middle presses on the same spot add nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"modal begin", "modal end"}));
  EXPECT_FALSE(app.IsInModalLoop());
}

TEST_F(ApplicationWindowTest, AltSpaceOpensTheSystemMenuOnlyWhereThereIsOneAndOtherwiseIsAKey) {
  for (int mode : {kDisplayScreen, kDisplayFramedWindow}) {
    SCOPED_TRACE(mode);
    // Both modes run in one test, so the fixture is emptied by hand: children first, then the
    // application, then a fresh display for the next App call.
    children_.clear();
    app_.reset();
    host::UseHeadlessDisplay();
    ZQApplication& app = App(mode);
    InstallModalHooks(app);
    Child("A")->Activate();
    Run({[] { events.clear(); },
         [] {
           Key(host::kVkMenu, 56, true);
           Key(host::kVkSpace, 57, true, ' ');
           Key(host::kVkSpace, 57, false);
           Key(host::kVkMenu, 56, false);
         }});
    // In mode 2 the character goes to the window as a key; only framed windows have a menu to open.
    std::vector<std::string> expected = {"A key down 20", "A key up 20"};
    // With a menu to open, the space is used up by it, so neither its press nor its release may
    // appear as a key.
    if (mode == kDisplayFramedWindow) expected = {"modal begin", "modal end"};
    EXPECT_EQ(events, expected);
  }
}

TEST_F(ApplicationWindowTest, AltF4AsksToQuit) {
  ZQApplication& app = App();
  app.SetQuitHook(Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("quit asked"))));
  // The releases come in a later step than the press, and the log must still hold one request
  // only.
  Run({[] { events.clear(); },
       [] {
         Key(host::kVkMenu, 56, true);
         Key(host::kVkF4, 62, true);
       },
       [] {
         Key(host::kVkF4, 62, false);
         Key(host::kVkMenu, 56, false);
       }});
  EXPECT_EQ(events, (std::vector<std::string>{"quit asked"}));
}

TEST_F(ApplicationWindowTest, ACommandReachesTheDefaultProcedure) {
  ZQApplication& app = App(kDisplayFramedWindow);
  EXPECT_EQ(host::SendMessage(app.Window(), host::kWmCommand, 100, 0), 0);
  Run();
  ASSERT_NE(host::GetMenu(app.Window()), nullptr);
  // The framed window has a menu even before one is added to its bar; it exists but holds no
  // items.
  EXPECT_EQ(host::GetMenu(app.Window())->Count(), 0);
}

TEST_F(ApplicationWindowTest, CommandsAndMenuInitialisationGoThroughTheMenuBar) {
  // A pull-down menu that takes command 100.
  struct TestMenu : ZQMenu {
    bool TakeCommand(uint32_t command) override {
      // Logging before answering shows refused offers too, which is how the test sees how far a
      // command travelled.
      events.push_back("offered " + std::to_string(command));
      return command == 100;
    }
    void UpdateItems() override { events.push_back("update"); }
  };
  ZQApplication& app = App(kDisplayFramedWindow);
  app.MenuBar()->AddMenu(new TestMenu);
  app.MenuBar()->AddMenu(new TestMenu);
  host::SendMessage(app.Window(), host::kWmCommand, 100, 0);
  host::SendMessage(app.Window(), host::kWmCommand, 0x10000 | 7, 0);  // the high word is the notification
  host::SendMessage(app.Window(), host::kWmInitMenu, 0, 0);
  // Command 100 is taken by the first menu, so the second is not offered it. Command 7 is refused
  // by the first and goes on to the second, hence two entries. The menu initialisation updates
  // both.
  EXPECT_EQ(events, (std::vector<std::string>{"offered 100", "offered 7", "offered 7", "update", "update"}));
}

TEST_F(ApplicationWindowTest, TheExclusiveScreenRunsNoMoveOrSizeHooks) {
  for (const int mode : {kDisplayFramedWindow, kDisplayExclusive}) {
    SCOPED_TRACE(mode);
    events.clear();
    // The request has to be made before App builds the application. The assertion on the mode then
    // matters because an empty log would prove nothing if another mode had been chosen.
    SetDirectDrawRequested(mode == kDisplayExclusive);
    ZQApplication& app = App(mode);
    ASSERT_EQ(app.DisplayMode(), mode);
    app.SetHook(ZQAppHook::kMoved, Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("moved"))));
    app.SetHook(ZQAppHook::kSizeChanged, Pass(ZQFunctionBinder(LogHook, reinterpret_cast<ZQValue>("size changed"))));
    host::SendMessage(app.Window(), host::kWmMove, 0, 0);
    host::SendMessage(app.Window(), host::kWmSize, 0, 0);
    const std::vector<std::string> hooks{"moved", "size changed"};
    EXPECT_EQ(events, mode == kDisplayExclusive ? std::vector<std::string>{} : hooks);
    // Each pass needs an application of its own, built after the request has been set for its
    // mode.
    app_.reset();
  }
}

TEST_F(ApplicationWindowTest, AMaximisedChildCoversTheClientAreaWhenTheWindowIsResized) {
  ZQApplication& app = App(kDisplayFramedWindow);
  RecordingChild* a = Child("A", ZQRect(10, 10, 100, 100), kFrameCaptionedResizable);
  a->Activate();
  host::SendMessage(a->Window(), host::kWmSysCommand, host::kScMaximize, 0);
  EXPECT_TRUE(host::IsMaximized(a->Window()));
  // The side frames lie outside the application's client area, the caption inside.
  host::IntRect client = host::GetClientRect(app.Window());
  // The frame reaches 4 pixels past the client area on each side: a client area of 492 by 370
  // would give (-4, -4, 496, 374).
  EXPECT_EQ(a->GetFrameRect(), ZQRect(-4, -4, client.right + 4, client.bottom + 4));
  host::MoveWindow(app.Window(), {0, 0, 500, 400}, true);
  EXPECT_EQ(app.WindowRect(), ZQRect(0, 0, 500, 400));
  // The client area has changed with the window, so it is read again before the same 4 pixel rule
  // is applied.
  client = host::GetClientRect(app.Window());
  EXPECT_EQ(a->GetFrameRect(), ZQRect(-4, -4, client.right + 4, client.bottom + 4));
}

TEST_F(ApplicationWindowTest, ScreenModesKeepTheirWindowWhereItIs) {
  ZQApplication& app = App(kDisplayScreen);
  host::MoveWindow(app.Window(), {10, 10, 200, 200}, true);
  // The move is requested but must have no effect: the window still covers the 640 by 480 screen
  // from its origin.
  EXPECT_EQ(host::GetWindowRect(app.Window()), (host::IntRect{0, 0, 640, 480}));
}

}  // namespace
