/*
 * Exercises the window layer without a real display: geometry, painting, activation, input and
 * destruction. Input enters through the Deliver functions, which send some messages to the window
 * procedure at once and queue others. The recording procedure notes both kinds in the shared list
 * `seen`, while Drain plays the message loop and returns just what came through the queue.
 * Comparing the two tells a sent message from a queued one. Tests clear `seen` after their
 * preparations, so that the expected lists hold the messages of the step under test.
 */
#include "host/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"

namespace {

// One call of the window procedure. The window pointer may outlive its window, so it serves for
// comparison and must not be followed.
struct Seen {
  host::Window* window;
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

// Every message the test windows' procedure saw, sent or dispatched.
std::vector<Seen> seen;
// Zero leaves the answer to the default procedure; any other value is returned in its place. SetUp
// puts it back to zero so that one test's answer does not reach the next.
intptr_t mouse_activate_answer = 0;

intptr_t RecordingProcedure(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // Recorded before the message is passed on, so messages sent from within the default procedure
  // come after the one that caused them.
  seen.push_back({window, message, wparam, lparam});
  if (message == host::kWmMouseActivate && mouse_activate_answer) return mouse_activate_answer;
  return host::DefWindowProc(window, message, wparam, lparam);
}

class WindowTest : public HeadlessTest {
 protected:
  // A class name that is already taken is refused, so these registrations also need the previous
  // test to have left no classes behind.
  void SetUp() override {
    HeadlessTest::SetUp();
    seen.clear();
    mouse_activate_answer = 0;
    host::WindowClass plain{"Plain", RecordingProcedure, 0, nullptr, nullptr};
    host::WindowClass clicks{"Clicks", RecordingProcedure, host::kCsDoubleClicks, nullptr, nullptr};
    ASSERT_TRUE(host::RegisterWindowClass(plain));
    ASSERT_TRUE(host::RegisterWindowClass(clicks));
  }

  // A frameless window at the screen's origin: its client coordinates equal screen coordinates,
  // which keeps the expected numbers simple. It stays hidden until a test shows it.
  host::Window* TopLevel(const char* class_name = "Clicks") {
    return host::CreateWindow(class_name, "top", host::kWsPopup | host::kWsClipChildren, {0, 0, 640, 480}, nullptr);
  }
  // The rectangle holds edges, not a size, and is relative to the parent's client area: {100, 50,
  // 300, 250} is 200 by 200. Children start hidden unless `extra` says otherwise.
  host::Window* Child(host::Window* parent, host::IntRect rect, uint32_t extra = 0, const char* class_name = "Clicks") {
    return host::CreateWindow(class_name, "", host::kWsChild | host::kWsClipSiblings | extra, rect, parent);
  }

  // Dispatches queued messages until none is left, as a message loop would.
  std::vector<host::Message> Drain() {
    std::vector<host::Message> taken;
    host::Message message;
    // Dispatching is what ends this loop when a paint is due: a window that is not painted would
    // be asked to paint again and again. Translating comes first, so that a key's character is
    // queued before the key itself is handled.
    while (host::TakeMessage(message)) {
      taken.push_back(message);
      host::TranslateMessage(message);
      host::DispatchMessage(message);
    }
    return taken;
  }

  static std::vector<uint32_t> Numbers(const std::vector<host::Message>& messages) {
    std::vector<uint32_t> numbers;
    for (const auto& m : messages) numbers.push_back(m.message);
    return numbers;
  }
  // Compares pointers without following them, so it also works for a window that has been
  // destroyed.
  static std::vector<uint32_t> SeenNumbers(host::Window* window) {
    std::vector<uint32_t> numbers;
    for (const auto& s : seen) {
      if (s.window == window) numbers.push_back(s.message);
    }
    return numbers;
  }
};

// The thick frame takes 4 pixels on each side and the caption 19 more at the top. The 200 by 200
// window at (100, 50) therefore has a client area of 192 by 173 that starts at (104, 73).
TEST_F(WindowTest, FramesGiveClientAreasAndCoordinatesNest) {
  host::Window* top = TopLevel();
  host::Window* framed = Child(top, {100, 50, 300, 250}, host::kWsCaption | host::kWsThickFrame);
  host::Window* inner = Child(framed, {10, 10, 20, 20}, host::kWsBorder);

  host::IntRect insets = host::FrameInsets(framed->Style());
  EXPECT_EQ(insets.left, 4);
  EXPECT_EQ(insets.top, 4 + 19);
  EXPECT_EQ(host::GetClientRect(framed), (host::IntRect{0, 0, 200 - 8, 200 - 8 - 19}));
  EXPECT_EQ(host::ClientRectOnScreen(framed), (host::IntRect{104, 73, 296, 246}));
  // The inner window is placed from the client origin of its parent: 104 + 10 and 73 + 10. Its
  // border of 1 pixel moves its own client origin to (115, 84), which is (11, 11) seen from the
  // parent.
  EXPECT_EQ(host::GetWindowRect(inner), (host::IntRect{114, 83, 124, 93}));
  EXPECT_EQ(host::ClientToScreen(inner, {0, 0}), (host::IntPoint{115, 84}));
  EXPECT_EQ(host::MapWindowPoint(inner, framed, {0, 0}), (host::IntPoint{11, 11}));
  EXPECT_EQ(host::AdjustWindowRect({0, 0, 10, 10}, host::kWsBorder), (host::IntRect{-1, -1, 11, 11}));
}

TEST_F(WindowTest, HitTestingFollowsZOrderVisibilityAndFrames) {
  host::Window* top = TopLevel();
  host::Window* lower = Child(top, {0, 0, 100, 100});
  // Created later, so it lies above `lower`; the two share the square from (50, 50) to (100, 100),
  // where (60, 60) lies.
  host::Window* upper = Child(top, {50, 50, 150, 150}, host::kWsCaption);
  host::ShowWindow(top, host::kSwShow);
  host::ShowWindow(lower, host::kSwShowNa);
  EXPECT_EQ(host::WindowFromPoint({60, 60}), lower);  // the upper window is still hidden
  host::ShowWindow(upper, host::kSwShowNa);
  EXPECT_EQ(host::WindowFromPoint({60, 60}), upper);
  EXPECT_EQ(host::HitTest(upper, {60, 55}), host::kHtCaption);
  EXPECT_EQ(host::HitTest(upper, {60, 80}), host::kHtClient);
  EXPECT_EQ(host::HitTest(upper, {50, 80}), host::kHtBorder);
  EXPECT_EQ(host::WindowFromPoint({10, 10}), lower);
  EXPECT_EQ(host::WindowFromPoint({400, 400}), top);

  // The four zeros are ignored because of the two flags; just the stacking order changes.
  host::SetWindowPos(lower, host::ZOrder::Top(), 0, 0, 0, 0, host::kSwpNoMove | host::kSwpNoSize);
  // Children are listed from the bottom up, so the window brought to the top comes last.
  EXPECT_EQ(host::ChildWindows(top), (std::vector<host::Window*>{upper, lower}));
  EXPECT_EQ(host::WindowFromPoint({60, 60}), lower);
  host::SetWindowPos(lower, host::ZOrder::Below(upper), 0, 0, 0, 0, host::kSwpNoMove | host::kSwpNoSize);
  EXPECT_EQ(host::ChildWindows(top), (std::vector<host::Window*>{lower, upper}));

  // The parent clips its children away; siblings above clip those below.
  host::Region parent_area = host::VisibleRegion(top);
  EXPECT_FALSE(parent_area.ContainsPoint(10, 10));
  EXPECT_TRUE(parent_area.ContainsPoint(300, 300));
  host::Region lower_area = host::VisibleRegion(lower);
  EXPECT_TRUE(lower_area.ContainsPoint(10, 10));
  // The point lies inside both windows, and the upper one takes it away because Child gives its
  // windows the style that clips siblings.
  EXPECT_FALSE(lower_area.ContainsPoint(60, 60));
}

TEST_F(WindowTest, InvalidAreasArePaintedWhenNothingElseIsQueued) {
  host::Window* top = TopLevel();
  host::ShowWindow(top, host::kSwShow);
  // Showing the window leaves messages behind that would blur the expected lists.
  Drain();
  seen.clear();

  host::PostMessage(top, host::kWmUser);
  host::IntRect area{10, 10, 20, 20};
  host::InvalidateRect(top, &area, true);
  std::vector<host::Message> taken = Drain();
  EXPECT_EQ(Numbers(taken), (std::vector<uint32_t>{host::kWmUser, host::kWmPaint}));
  // The erase request is sent while the paint is being handled, so it is in `seen` but not among
  // the messages taken from the queue.
  EXPECT_EQ(SeenNumbers(top), (std::vector<uint32_t>{host::kWmUser, host::kWmPaint, host::kWmEraseBackground}));
  EXPECT_FALSE(host::GetUpdateRect(top, nullptr));

  // Hidden windows keep their update region until they show.
  host::ShowWindow(top, host::kSwHide);
  host::InvalidateRect(top, nullptr, false);
  EXPECT_TRUE(Drain().empty());
  host::ShowWindow(top, host::kSwShowNa);
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{host::kWmPaint}));
}

TEST_F(WindowTest, BeginPaintTakesTheUpdateRegionBeforeErasing) {
  host::Window* top = TopLevel();
  host::IntRect first{0, 0, 10, 10}, second{30, 30, 40, 40};
  host::InvalidateRect(top, &first, false);
  // One call that asks for erasing is enough for the whole update, although the first call did not
  // ask.
  host::InvalidateRect(top, &second, true);
  host::PaintInfo paint = host::BeginPaint(top);
  // The rectangle is the box around both squares, while the region keeps their exact shape: (20,
  // 20) is inside the box but in neither square.
  EXPECT_EQ(paint.rect, (host::IntRect{0, 0, 40, 40}));
  EXPECT_TRUE(paint.region.ContainsPoint(5, 5));
  EXPECT_FALSE(paint.region.ContainsPoint(20, 20));
  EXPECT_FALSE(paint.erased);  // the recording procedure leaves erasing to the default, which erases nothing
  EXPECT_EQ(SeenNumbers(top), (std::vector<uint32_t>{host::kWmEraseBackground}));
  EXPECT_FALSE(host::GetUpdateRect(top, nullptr));
}

TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenAndDropsTheirMessages) {
  host::Window* top = TopLevel();
  host::Window* parent = Child(top, {0, 0, 100, 100});
  host::Window* child = Child(parent, {0, 0, 10, 10});
  host::Window* other = Child(top, {200, 200, 300, 300});
  host::PostMessage(child, host::kWmUser);
  host::PostMessage(other, host::kWmUser + 1);
  host::SetCapture(child);
  host::SetFocus(child);
  // Setting the focus sends messages of its own, which must not count as part of the destruction.
  seen.clear();

  host::DestroyWindow(parent);
  EXPECT_FALSE(host::IsWindow(parent));
  EXPECT_FALSE(host::IsWindow(child));
  EXPECT_EQ(host::GetCapture(), nullptr);
  EXPECT_EQ(host::GetFocus(), nullptr);
  // Destruction takes the focus away without telling the child: it sees the destroy message and no
  // loss of focus.
  EXPECT_EQ(SeenNumbers(parent), (std::vector<uint32_t>{host::kWmDestroy}));
  EXPECT_EQ(SeenNumbers(child), (std::vector<uint32_t>{host::kWmDestroy}));
  EXPECT_EQ(host::ChildWindows(top), (std::vector<host::Window*>{other}));
  std::vector<host::Message> taken = Drain();
  // The message posted to the child went with its window; the one for the sibling is still
  // delivered.
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].message, host::kWmUser + 1u);
  // Sending to a window that is gone is allowed and answers 0.
  EXPECT_EQ(host::SendMessage(child, host::kWmUser), 0);
}

TEST_F(WindowTest, ShowingATopLevelWindowActivatesTheProgram) {
  host::Window* top = TopLevel();
  host::ShowWindow(top, host::kSwShow);
  EXPECT_TRUE(host::IsApplicationActive());
  EXPECT_EQ(host::GetActiveWindow(), top);
  EXPECT_EQ(host::GetFocus(), top);
  // The list was not cleared after creation, so this also shows that creating a window sends
  // nothing to its procedure.
  EXPECT_EQ(SeenNumbers(top),
            (std::vector<uint32_t>{host::kWmActivateApp, host::kWmNcActivate, host::kWmActivate, host::kWmSetFocus}));
  EXPECT_TRUE(Display().IsShown());
  EXPECT_EQ(Display().Title(), "top");

  seen.clear();
  host::SetApplicationActive(false);
  EXPECT_EQ(SeenNumbers(top),
            (std::vector<uint32_t>{host::kWmNcActivate, host::kWmActivate, host::kWmActivateApp, host::kWmKillFocus}));
  // The index counts in the unfiltered list, which works because this test has a single window.
  // The third message is the program's own activation message, with 0 for losing it; on the way
  // back it comes first, with 1.
  EXPECT_EQ(seen[2].wparam, 0u);
  EXPECT_FALSE(host::IsApplicationActive());
  seen.clear();
  host::SetApplicationActive(true);
  EXPECT_EQ(SeenNumbers(top),
            (std::vector<uint32_t>{host::kWmActivateApp, host::kWmNcActivate, host::kWmActivate, host::kWmSetFocus}));
  EXPECT_EQ(seen[0].wparam, 1u);
}

TEST_F(WindowTest, MousePressesAskForActivationAndArriveInClientCoordinates) {
  host::Window* top = TopLevel();
  host::Window* child = Child(top, {100, 100, 200, 200});
  host::ShowWindow(top, host::kSwShow);
  host::ShowWindow(child, host::kSwShowNa);
  Drain();
  seen.clear();

  host::DeliverMouseMove({150, 120});
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  // These are sent during delivery, before the queue is drained: one cursor request for the move,
  // then the activation question and another cursor request for the press.
  EXPECT_EQ(SeenNumbers(child),
            (std::vector<uint32_t>{host::kWmSetCursor, host::kWmMouseActivate, host::kWmSetCursor}));
  // The default procedure of a child asks its parent.
  EXPECT_EQ(SeenNumbers(top), (std::vector<uint32_t>{host::kWmSetCursor, host::kWmMouseActivate, host::kWmSetCursor}));
  std::vector<host::Message> taken = Drain();
  EXPECT_EQ(Numbers(taken), (std::vector<uint32_t>{host::kWmMouseMove, host::kWmLButtonDown}));
  EXPECT_EQ(taken[1].window, child);
  // The child starts at (100, 100), so the screen point (150, 120) becomes (50, 20).
  EXPECT_EQ(taken[1].lparam, host::PackPoint(50, 20));
  EXPECT_EQ(taken[1].wparam, uintptr_t{host::kMkLButton});

  // A procedure may eat the press.
  mouse_activate_answer = host::kMaNoActivateAndEat;
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
  // Long enough that the next press cannot count as the second half of a double click.
  host::AdvanceFakeClock(1000);
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{host::kWmLButtonUp}));
}

TEST_F(WindowTest, DoubleClicksNeedTimeDistanceWindowAndClassStyle) {
  struct Case {
    const char* name;
    uint32_t class_styles;
    uint32_t delay;
    host::IntPoint second_point;
    bool double_click;
  };
  // The limits are inclusive for time and distance: 500 ms and 2 pixels on each axis still count,
  // 501 ms or 3 pixels do not.
  const Case cases[] = {
      {"quick and near", host::kCsDoubleClicks, 500, {102, 98}, true},
      {"too late", host::kCsDoubleClicks, 501, {100, 100}, false},
      {"too far", host::kCsDoubleClicks, 100, {103, 100}, false},
      {"class without double clicks", 0, 100, {100, 100}, false},
  };
  for (const Case& c : cases) {
    // Each case starts afresh. Without this the name "Case" would still be registered in the
    // second round and be refused.
    host::UseHeadlessDisplay();
    ASSERT_TRUE(host::RegisterWindowClass({"Case", RecordingProcedure, c.class_styles, nullptr, nullptr}));
    host::Window* top = TopLevel("Case");
    host::ShowWindow(top, host::kSwShow);
    Drain();
    host::DeliverMouseMove({100, 100});
    host::DeliverMouseButton(host::MouseButton::kLeft, true);
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
    host::AdvanceFakeClock(c.delay);
    host::DeliverMouseMove(c.second_point);
    host::DeliverMouseButton(host::MouseButton::kLeft, true);
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
    std::vector<uint32_t> buttons;
    for (uint32_t n : Numbers(Drain())) {
      // Moves are left out because the cases differ in where the mouse goes, not in what is
      // tested.
      if (n != host::kWmMouseMove) buttons.push_back(n);
    }
    // A double click replaces the second press message; it does not come in addition to it.
    uint32_t second = c.double_click ? host::kWmLButtonDoubleClick : host::kWmLButtonDown;
    EXPECT_EQ(buttons, (std::vector<uint32_t>{host::kWmLButtonDown, host::kWmLButtonUp, second, host::kWmLButtonUp}))
        << c.name;
  }
}

TEST_F(WindowTest, CaptureSendsTheMouseToItsWindowWhereverItIs) {
  host::Window* top = TopLevel();
  host::Window* child = Child(top, {100, 100, 200, 200});
  host::ShowWindow(top, host::kSwShow);
  host::ShowWindow(child, host::kSwShowNa);
  host::SetCapture(child);
  // The display has to be told of the capture as well as the window layer.
  EXPECT_TRUE(Display().IsMouseCaptured());
  Drain();
  host::DeliverMouseMove({20, 30});
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
  std::vector<host::Message> taken = Drain();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[1].window, child);
  EXPECT_EQ(taken[1].message, host::kWmLButtonUp);
  // Client coordinates may be negative under capture: 20 - 100 = -80 and 30 - 100 = -70.
  EXPECT_EQ(taken[1].lparam, host::PackPoint(-80, -70));
  host::ReleaseCapture();
  EXPECT_FALSE(Display().IsMouseCaptured());
}

TEST_F(WindowTest, PressesOnFramesBecomeNonClientMessages) {
  host::Window* top = TopLevel();
  host::Window* framed = Child(top, {100, 100, 200, 200}, host::kWsCaption);
  host::ShowWindow(top, host::kSwShow);
  host::ShowWindow(framed, host::kSwShowNa);
  Drain();
  // Five pixels below the window's top edge, which is inside the caption.
  host::DeliverMouseMove({150, 105});
  host::DeliverMouseButton(host::MouseButton::kRight, true);
  std::vector<host::Message> taken = Drain();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].message, host::kWmNcMouseMove);
  EXPECT_EQ(taken[1].message, host::kWmNcRButtonDown);
  // On a frame the first parameter holds the part that was hit, and the point stays in screen
  // coordinates instead of being moved to the client area.
  EXPECT_EQ(taken[1].wparam, uintptr_t{host::kHtCaption});
  EXPECT_EQ(taken[1].lparam, host::PackPoint(150, 105));
}

TEST_F(WindowTest, MouseMovesToOneWindowAreCoalesced) {
  host::Window* top = TopLevel();
  host::ShowWindow(top, host::kSwShow);
  Drain();
  host::DeliverMouseMove({1, 1});
  host::DeliverMouseMove({2, 2});
  // The press separates the moves: the first two merge into the later position (2, 2), but the
  // third may not merge across it, or the order of input would change.
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  host::DeliverMouseMove({3, 3});
  std::vector<host::Message> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<uint32_t>{host::kWmMouseMove, host::kWmLButtonDown, host::kWmMouseMove}));
  EXPECT_EQ(taken[0].lparam, host::PackPoint(2, 2));
}

TEST_F(WindowTest, TranslatedCharactersComeBeforeLaterInput) {
  host::Window* top = TopLevel();
  host::ShowWindow(top, host::kSwShow);
  Drain();
  host::DeliverKey({'A', 30, false, true, false, 'a'});
  // Press and release are both queued before anything is translated. The character must still come
  // between them, so it cannot simply be added at the end of the queue.
  host::DeliverKey({'A', 30, false, false, false, 0});
  std::vector<host::Message> taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<uint32_t>{host::kWmKeyDown, host::kWmChar, host::kWmKeyUp}));
  EXPECT_EQ(taken[1].wparam, uintptr_t{'a'});
  EXPECT_EQ(taken[1].lparam & host::kKeyScanCodeMask, intptr_t{30} << 16);
  EXPECT_EQ(taken[2].lparam & (host::kKeyWasDown | host::kKeyReleased), host::kKeyWasDown | host::kKeyReleased);

  // With Alt held keys are system keys and their characters system characters.
  host::DeliverKey({host::kVkMenu, 56, false, true, false, 0});
  host::DeliverKey({'X', 45, false, true, false, 'x'});
  taken = Drain();
  ASSERT_EQ(Numbers(taken), (std::vector<uint32_t>{host::kWmSysKeyDown, host::kWmSysKeyDown, host::kWmSysChar}));
  EXPECT_NE(taken[1].lparam & host::kKeyAltDown, 0);
}

TEST_F(WindowTest, RemovingMessagesByNumberRangeKeepsTheOthers) {
  host::Window* top = TopLevel();
  for (uint32_t n : std::vector<uint32_t>{host::kWmUser, host::kWmKeyDown, host::kWmMouseMove, host::kWmLButtonUp,
                                          host::kWmUser + 1}) {
    host::PostMessage(top, n);
  }
  // The lower bound belongs to the range: the mouse move goes, and so does the button release
  // above it. The key message and the user messages lie outside.
  host::RemoveMessages(host::kWmMouseMove, host::kWmMButtonDoubleClick);
  EXPECT_EQ(Numbers(Drain()), (std::vector<uint32_t>{host::kWmUser, host::kWmKeyDown, host::kWmUser + 1}));
}

TEST_F(WindowTest, MinimisingAndMaximisingAChildMovesItAndTellsIt) {
  host::Window* top = TopLevel();
  host::Window* child = Child(top, {100, 100, 200, 150}, host::kWsCaption | host::kWsThickFrame);
  host::ShowWindow(top, host::kSwShow);
  host::ShowWindow(child, host::kSwShowNa);
  seen.clear();

  host::ShowWindow(child, host::kSwShowMaximized);
  EXPECT_TRUE(host::IsMaximized(child));
  // Maximising fills the parent's 640 by 480 client area with the child's client width and pushes
  // the frame of 4 pixels over its edges. The caption stays in view, so the client area starts at
  // -4 + 4 + 19 = 19.
  EXPECT_EQ(host::GetWindowRect(child), (host::IntRect{-4, -4, 644, 484}));
  EXPECT_EQ(host::ClientRectOnScreen(child), (host::IntRect{0, 19, 640, 480}));
  // The size limits are asked for before the window moves.
  EXPECT_EQ(SeenNumbers(child), (std::vector<uint32_t>{host::kWmGetMinMaxInfo, host::kWmMove, host::kWmSize}));

  host::ShowWindow(child, host::kSwMinimize);
  EXPECT_TRUE(host::IsMinimized(child));
  EXPECT_EQ(host::GetWindowRect(child).bottom, 480 - 4);
  host::ShowWindow(child, host::kSwRestore);
  EXPECT_FALSE(host::IsMinimized(child));
  // Restoring goes back to the rectangle from before both changes, not to the maximised state that
  // came between.
  EXPECT_EQ(host::GetWindowRect(child), (host::IntRect{100, 100, 200, 150}));
}

TEST_F(WindowTest, SystemMenusRevertToTheStandardOne) {
  host::Window* top = TopLevel();
  host::Menu* menu = host::GetSystemMenu(top, false);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Count(), 7);
  EXPECT_TRUE(menu->DeleteCommand(host::kScMove));
  menu->Clear();
  // Asking again without reverting gives the window's changed menu, not a new standard one.
  EXPECT_EQ(host::GetSystemMenu(top, false)->Count(), 0);
  // Reverting returns no menu; the standard one comes with the next plain request.
  EXPECT_EQ(host::GetSystemMenu(top, true), nullptr);
  EXPECT_NE(host::GetSystemMenu(top, false)->FindCommand(host::kScMove), nullptr);
}

TEST_F(WindowTest, ClassesCannotBeRemovedWhileTheirWindowsExist) {
  host::Window* top = TopLevel("Plain");
  // Class names ignore case: "plain" collides with "Plain" here, and "PLAIN" removes it below.
  EXPECT_FALSE(host::RegisterWindowClass({"plain", RecordingProcedure, 0, nullptr, nullptr}));
  EXPECT_FALSE(host::UnregisterWindowClass("Plain"));
  host::DestroyWindow(top);
  EXPECT_TRUE(host::UnregisterWindowClass("PLAIN"));
  EXPECT_EQ(host::CreateWindow("Plain", "", 0, {}, nullptr), nullptr);
}

}  // namespace
