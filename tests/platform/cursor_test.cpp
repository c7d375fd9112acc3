/*
 * Checks how cursors are loaded, made current, hidden and shown, against the simulated host of a
 * headless run. A ZQCursor holds a host handle, Select makes it the current cursor, and the tests
 * compare that with what host::ShownCursor and the host's show counter report. Window canvases
 * reach the same current cursor through SetCursor, mouse moves and application activation. The
 * current cursor, the show counter and the installed resources are shared by the whole process, so
 * each test starts and ends by resetting them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/module_state.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/window_child.h"
#include "host/cursor.h"
#include "host/input_events.h"
#include "host/resource_image.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "resources/program_resources.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/res_image_writer.h"

namespace {

// Counts the notifications a cursor gets.
class CountingCursor : public ZQCursor {
 public:
  using ZQCursor::ZQCursor;
  // Counts and then forwards, so the host still shows the cursor. The three notification overrides
  // below only count and do not call the base class.
  void Apply(ZQWndCanvas* canvas) override {
    ++applied;
    ZQCursor::Apply(canvas);
  }
  void OnDeselect() override { ++deselected; }
  void OnWindowActivate() override { ++activated; }
  void OnWindowDeactivate() override { ++deactivated; }
  int applied = 0;
  int deselected = 0;
  int activated = 0;
  int deactivated = 0;
};

class CursorTest : public HeadlessTest {
 protected:
  // The resource image has two cursor groups. Group 7 names image 2, which is there, and group 8
  // names image 99, which is not, so loading 8 finds the group and fails one step later than an id
  // with no group.
  void SetUp() override {
    HeadlessTest::SetUp();
    host::ResetCursorState();
    ResetPlatformState();
    const std::vector<uint8_t> image = TestCursorImage();
    resources_ = WriteResImage({{host::kResGroupCursor, 7, TestCursorGroup(2, static_cast<uint32_t>(image.size()))},
                                {host::kResCursor, 2, image},
                                {host::kResGroupCursor, 8, TestCursorGroup(99, 10)}});
    host::InstallProgramResources(resources_);
  }
  // The child window goes before the application it lives in. The embedded resources are put back
  // before the next test, because the image in resources_ dies with this fixture.
  void TearDown() override {
    child_.reset();
    app_.reset();
    ResetPlatformState();
    host::InstallProgramResources(EmbeddedProgramResources());
    host::ResetCursorState();
    HeadlessTest::TearDown();
  }
  // An application with one active child window.
  ZQWndCanvas& ActiveWindow() {
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    child_ = MakeOwned<ZQWindowChild>(ZQRect(100, 100, 200, 200), kFramePlain, true);
    child_->Activate();
    return *child_->Canvas();
  }

  // Has to last for the whole test, since host code reads cursors from it until TearDown installs
  // the embedded resources again.
  std::vector<uint8_t> resources_;
  std::unique_ptr<ZQApplication> app_;
  ZQOwned<ZQWindowChild> child_;
};

}  // namespace

TEST_F(CursorTest, SystemCursorsOpenNoResource) {
  struct Case {
    int16_t id;
    host::SystemCursorShape shape;
  };
  // Negative ids choose a system shape and are kept as the cursor's id; they are not looked up in
  // the program's resources.
  for (const Case& c : {Case{-3, host::SystemCursorShape::kIBeam}, Case{-7, host::SystemCursorShape::kArrow},
                        Case{-2, host::SystemCursorShape::kWait}, Case{-4, host::SystemCursorShape::kCross}}) {
    ZQCursor cursor(c.id, nullptr);
    EXPECT_EQ(cursor.Id(), c.id);
    ASSERT_TRUE(cursor.Handle()->IsSystem());
    EXPECT_EQ(cursor.Handle()->Shape(), c.shape) << c.id;
  }
  // No resource block was opened for any of the four. A default-made cursor reports id -1, the
  // same id a failed load gives.
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 0);
  EXPECT_EQ(ZQCursor().Id(), -1);
}

TEST_F(CursorTest, ResourceCursorsLoadTheirImageAndHotSpot) {
  ZQCursor cursor(7, nullptr);
  EXPECT_EQ(cursor.Id(), 7);
  ASSERT_FALSE(cursor.Handle()->IsSystem());
  EXPECT_EQ(cursor.Handle()->HotSpot(), (host::IntPoint{3, 5}));
  const host::IconImage& image = *cursor.Handle()->Image();
  ASSERT_EQ(image.width, 16);
  // Alpha is in the top byte, so the shift by 24 below leaves just the alpha of the last pixel in
  // the row.
  EXPECT_EQ(image.pixels[0], 0xFF000000u);  // opaque black
  EXPECT_EQ(image.pixels[15] >> 24, 0u);    // transparent
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 1);

  // A missing resource, and a group whose image is missing, give the arrow with id -1.
  for (int16_t id : {int16_t{3}, int16_t{8}}) {
    ZQCursor missing(id, nullptr);
    EXPECT_EQ(missing.Id(), -1) << id;
    EXPECT_TRUE(missing.Handle()->IsSystem());
  }
  // Still the one block of cursor 7: the failed loads left none of their own behind, not even id
  // 8, whose group does exist.
  EXPECT_EQ(ZQResourceModule::Default()->Blocks().Count(), 1);
}

TEST_F(CursorTest, CurrentCursorAndItsDestruction) {
  EXPECT_EQ(GetCurrentCursor(), nullptr);
  // Held by pointer so that it can be destroyed in mid-test, while it is the current cursor.
  auto first = std::make_unique<CountingCursor>(-3, nullptr);
  CountingCursor second(-4, nullptr);
  first->Select(nullptr);
  EXPECT_EQ(GetCurrentCursor(), first.get());
  EXPECT_EQ(first->applied, 1);
  first->Select(nullptr);  // already current: nothing
  EXPECT_EQ(first->applied, 1);
  second.Select(nullptr);
  EXPECT_EQ(first->deselected, 1);
  EXPECT_EQ(host::ShownCursor(), second.Handle());
  // Made current again so that the reset below destroys the current cursor and not one that was
  // already replaced.
  first->Select(nullptr);
  first.reset();
  EXPECT_EQ(GetCurrentCursor(), nullptr);
  EXPECT_EQ(CurrentCursorOrDefault(), DefaultCursor());
}

// The counter moves by one with each host call, so three hides take it from 0 to -3. One
// SetSystemCursorVisible(true) brings it straight to 0, and from 2 one call with false brings it
// straight to -1. Repeating the call changes nothing.
TEST_F(CursorTest, TheShowCounterIsForcedToZeroOrMinusOne) {
  for (int i = 0; i < 3; ++i) host::ShowCursor(false);
  EXPECT_EQ(host::CursorShowCount(), -3);
  SetSystemCursorVisible(true);
  EXPECT_EQ(host::CursorShowCount(), 0);
  for (int i = 0; i < 2; ++i) host::ShowCursor(true);
  SetSystemCursorVisible(false);
  EXPECT_EQ(host::CursorShowCount(), -1);
  SetSystemCursorVisible(false);
  EXPECT_EQ(host::CursorShowCount(), -1);
}

TEST_F(CursorTest, HidingTheCurrentCursorDoesNotCount) {
  ZQCursor cursor(-3, nullptr);
  cursor.Select(nullptr);
  HideCurrentCursor();
  // A second hide must leave the counter at -1, or the single ShowCurrentCursor below would only
  // reach -1 and the cursor would stay invisible.
  HideCurrentCursor();
  EXPECT_TRUE(IsCurrentCursorHidden());
  EXPECT_EQ(host::CursorShowCount(), -1);
  EXPECT_FALSE(host::IsCursorVisible());
  ShowCurrentCursor();
  EXPECT_FALSE(IsCurrentCursorHidden());
  EXPECT_EQ(host::CursorShowCount(), 0);
  EXPECT_TRUE(host::IsCursorVisible());
  // Applying a cursor while hidden keeps it hidden.
  HideCurrentCursor();
  cursor.Apply(nullptr);
  EXPECT_EQ(host::CursorShowCount(), -1);
}

TEST_F(CursorTest, AWindowCanvasSelectsItsCursorOnce) {
  ZQWndCanvas& canvas = ActiveWindow();
  CountingCursor cursor(-3, nullptr);
  canvas.SetCursor(&cursor);
  EXPECT_EQ(canvas.Cursor(), &cursor);
  EXPECT_EQ(GetCurrentCursor(), &cursor);
  EXPECT_EQ(cursor.applied, 1);
  EXPECT_EQ(host::ShownCursor(), cursor.Handle());
  // Setting the cursor the canvas already has must not apply it again, so the count stays at 1.
  canvas.SetCursor(&cursor);
  EXPECT_EQ(cursor.applied, 1);

  // Clearing it on the active window's canvas makes the default cursor current.
  canvas.SetCursor(nullptr);
  EXPECT_EQ(canvas.Cursor(), nullptr);
  // GetCurrentCursor gives null here although the host shows the default cursor's handle: the
  // default stands in without being reported as current.
  EXPECT_EQ(GetCurrentCursor(), nullptr);
  EXPECT_EQ(cursor.deselected, 1);
  EXPECT_EQ(host::ShownCursor(), DefaultCursor()->Handle());
}

TEST_F(CursorTest, ADestroyedCursorLeavesTheCanvasesThatHeldIt) {
  ZQWndCanvas& canvas = ActiveWindow();
  auto cursor = std::make_unique<ZQCursor>(7, nullptr);
  canvas.SetCursor(cursor.get());
  cursor.reset();
  // The canvas held a plain pointer to the cursor, so the destructor has to clear it there as well
  // as in the current cursor.
  EXPECT_EQ(canvas.Cursor(), nullptr);
  EXPECT_EQ(GetCurrentCursor(), nullptr);
  EXPECT_NE(host::ShownCursor(), nullptr);
}

TEST_F(CursorTest, TheMouseOverTheActiveWindowShowsItsCanvasCursor) {
  ZQWndCanvas& canvas = ActiveWindow();
  ZQCursor cursor(-4, nullptr);
  canvas.SetCursor(&cursor);
  // Takes the shown cursor away behind the canvas's back, so that only the mouse move can bring it
  // back.
  host::SetCursor(nullptr);
  host::DeliverMouseMove({150, 150});
  EXPECT_EQ(host::ShownCursor(), cursor.Handle());
  canvas.SetCursor(nullptr);
  host::SetCursor(nullptr);
  host::DeliverMouseMove({20, 20});  // over the application window: the active window has no cursor
  EXPECT_EQ(host::ShownCursor(), DefaultCursor()->Handle());
}

TEST_F(CursorTest, TheCursorShowsWhileTheProgramIsInTheBackground) {
  ActiveWindow();
  CountingCursor cursor(-3, nullptr);
  cursor.Select(child_->Canvas());
  app_->OnActivateApp();
  HideCurrentCursor();
  EXPECT_EQ(host::CursorShowCount(), -1);
  // Taken just before the switch and compared with "greater than", because one switch may notify
  // the cursor more than once. The modal calls further down must notify it exactly once.
  const int deactivations = cursor.deactivated;
  app_->OnDeactivateApp();
  EXPECT_EQ(host::CursorShowCount(), 0);
  EXPECT_GT(cursor.deactivated, deactivations);
  const int activations = cursor.activated;
  app_->OnActivateApp();
  // The hidden state outlived the time in the background: the counter went from -1 to 0 on leaving
  // and back to -1 on return, without another HideCurrentCursor.
  EXPECT_EQ(host::CursorShowCount(), -1);
  EXPECT_GT(cursor.activated, activations);
  // System modal loops tell the cursor too.
  const int deactivated_before = cursor.deactivated, activated_before = cursor.activated;
  app_->BeginModal();
  EXPECT_EQ(cursor.deactivated, deactivated_before + 1);
  app_->EndModal();
  EXPECT_EQ(cursor.activated, activated_before + 1);
}
