// What the plain host layer hands to the chosen display: the cursor state
// while the display is open, and message boxes, which fall back to stderr
// when the display cannot show them.
#include "host/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/cursor.h"
#include "host/headless_display.h"
#include "host/message_box.h"
#include "tests/support/headless_fixture.h"

namespace {

// Notes each call the host layer makes, in order, so a test can compare whole sequences.
class RecordingDisplay : public host::HeadlessDisplay {
 public:
  void ShowCursor(const host::Cursor* cursor, bool visible) override { cursors.emplace_back(cursor, visible); }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t) override {
    boxes.push_back(caption + ": " + text);
    // "No" differs from the "Yes" that the headless fallback gives for the same box, so the answer
    // tells which path was taken.
    return host::kIdNo;
  }

  std::vector<std::pair<const host::Cursor*, bool>> cursors;
  std::vector<std::string> boxes;
};

class DisplayChoiceTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    auto display = std::make_unique<RecordingDisplay>();
    // The backend takes ownership of the display; this plain pointer is for looking at its
    // records, and is not to be used once another display has been chosen.
    display_ = display.get();
    host::UseDisplayBackend(std::move(display));
  }
  void TearDown() override {
    // The cursor state is kept outside the display, since it can be set before one opens, so it is
    // cleared separately.
    host::ResetCursorState();
    HeadlessTest::TearDown();
  }

  RecordingDisplay* display_ = nullptr;
};

TEST_F(DisplayChoiceTest, TheOpenDisplayShowsTheCursorState) {
  const auto arrow = host::Cursor::FromSystem(host::SystemCursorShape::kArrow);
  host::SetCursor(arrow.get());
  EXPECT_TRUE(display_->cursors.empty()) << "nothing is shown before the display opens";

  host::OpenDisplay();
  host::ShowCursor(false);
  host::ShowCursor(true);
  host::SetCursor(nullptr);
  using Shown = std::pair<const host::Cursor*, bool>;
  // Opening adds no record of its own; the three entries come from the three calls after it. A
  // null cursor is reported as not visible although ShowCursor(true) was the last word on
  // visibility.
  EXPECT_EQ(display_->cursors, (std::vector<Shown>{{arrow.get(), false}, {arrow.get(), true}, {nullptr, false}}));

  host::SetCursor(arrow.get());
  display_->cursors.clear();
  {
    const auto gone = host::Cursor::FromSystem(host::SystemCursorShape::kWait);
    // The cursor dies at the closing brace while it is still the current one, which must produce
    // one more record, with null.
    host::SetCursor(gone.get());
  }
  EXPECT_EQ(display_->cursors.back(), (Shown{nullptr, false})) << "a shown cursor that dies is taken away";
}

TEST_F(DisplayChoiceTest, MessageBoxesGoToTheDisplayOrElseToStderr) {
  EXPECT_EQ(host::ShowMessageBox("Quit?", "Tamsel", host::kMbYesNo), host::kIdNo);
  EXPECT_EQ(display_->boxes, (std::vector<std::string>{"Tamsel: Quit?"}));

  // This replaces the recording display, so the same question now ends in stderr with the default
  // answer.
  host::UseHeadlessDisplay();  // shows no boxes
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::ShowMessageBox("Quit?", "Tamsel", host::kMbYesNo), host::kIdYes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tamsel: Quit?\n");
}

}  // namespace
