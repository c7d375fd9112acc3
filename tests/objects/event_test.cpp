// REvent on the headless stage: keys and background clicks while it runs,
// the quit request (a dialog takes it first, a movie turns it into
// "spaceBar"), the inactivity time-out on the fake clock, Ctrl with a letter,
// several REvents going in any order with the hooks they found put back, and
// new ones taking the hooks again after a scene change.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/script/dialog.h"
#include "engine/script/stage.h"
#include "game/objects/event.h"
#include "host/input_events.h"
#include "host/message.h"
#include "host/window_constants.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/call_function.h"
#include "tests/support/lend_service.h"

namespace {

using Lines = std::vector<std::string>;

class EventTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // The hooks the game has before any REvent: each logs what it got.
    const CallFunction quit([this] { events_.push_back("game quit"); });
    const CallFunction key([this] { events_.push_back("game key"); });
    app_->SetQuitHook(&quit);
    Stage().SetKeyDownHook(&key);
    Stage().Backdrop()->SetIgnoreFlags(kBackdropIgnoresMouseDown);
    LendService(&ZQServices::pause_movie, [] { return movie_playing; });
    movie_playing = false;
  }

  REvent* MakeEvent(const std::string& name) {
    auto* event = static_cast<REvent*>(CreateScriptObject(REvent::kClassName));
    Hold(name, event);
    Log(event, name,
        {"quit", "chooseESC", "mouseDown", "keyPressed", "spaceBar", "leftArrow", "rightArrow", "timeOutEvent"});
    return event;
  }
  void Drop(const std::string& name) { DestroyObject(ZQScriptVariableTable::Get().FindObject(name, true)); }

  static inline bool movie_playing = false;
};

TEST_F(EventTest, KeysAndClicksReachTheScriptWhileItRuns) {
  REvent* event = MakeEvent("ev");
  Key(' ');
  Down(100, 100);
  EXPECT_TRUE(TakeEvents().empty()) << "made not running";

  event->CallScriptMethod("start");
  const std::vector<std::pair<uintptr_t, const char*>> cases = {
      {' ', "ev spaceBar"},   {kKeyLeft, "ev leftArrow"},   {kKeyRight, "ev rightArrow"}, {kKeyEscape, "ev chooseESC"},
      {'a', "ev keyPressed"}, {kKeyEnter, "ev keyPressed"}, {kKeyUp, "ev keyPressed"}};
  for (const auto& [key, fired] : cases) {
    Key(key);
    EXPECT_EQ(TakeEvents(), Lines{fired}) << key;
  }
  Down(120, 80);
  EXPECT_EQ(TakeEvents(), Lines{"ev mouseDown"});
  EXPECT_EQ(Get(*event, "cursorX") + "," + Get(*event, "cursorY"), "120,80");

  // Esc while the left button is held fires nothing.
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  Key(kKeyEscape);
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(Get(*event, "key"), "Esc");

  event->CallScriptMethod("pause");
  Key('a');
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(EventTest, TheQuitRequestGoesToTheScriptUnlessADialogIsUp) {
  MakeEvent("ev");
  app_->QuitRequested();
  EXPECT_EQ(TakeEvents(), Lines{"ev quit"}) << "taken also while not running";

  movie_playing = true;
  app_->QuitRequested();
  EXPECT_EQ(TakeEvents(), Lines{"ev spaceBar"}) << "a movie on the stage is skipped instead";
  movie_playing = false;

  ZQTrinketDialog::Register();
  ZQScriptObject* dialog = CreateScriptObject("ZQTrinketDialog", {"100", "100", "300", "200"});
  ASSERT_NE(dialog, nullptr);
  app_->QuitRequested();
  EXPECT_TRUE(TakeEvents().empty()) << "the dialog's answer comes first";
  DestroyObject(dialog);
  ZQTrinketDialog::Unregister();
}

TEST_F(EventTest, KeyNamesAndCtrlWithALetterReadTheSameTwice) {
  REvent* event = MakeEvent("ev");
  event->CallScriptMethod("start");
  const std::vector<std::pair<uintptr_t, const char*>> names = {{kKeyBackspace, "Backspace"},
                                                                {kKeyEnter, "Enter"},
                                                                {kKeyPageDown, "PageDown"},
                                                                {kKeyF1, "F1"},
                                                                {kKeyF12, "F12"},
                                                                {'x', "x"}};
  for (const auto& [key, name] : names) {
    Key(key);
    EXPECT_EQ(Get(*event, "key"), name);
  }
  Key(1);  // Ctrl+A arrives as the control character 1
  host::NoteKeyMessageTaken(host::kWmKeyDown, host::kVkControl);
  EXPECT_EQ(Get(*event, "key"), "Ctrl-A");
  EXPECT_EQ(Get(*event, "key"), "Ctrl-A") << "reading leaves the stored key as it was";
  Key('a');
  EXPECT_EQ(Get(*event, "key"), "Ctrl-a") << "only control characters become letters";
  host::NoteKeyMessageTaken(host::kWmKeyUp, host::kVkControl);
  Key(1);
  EXPECT_EQ(Get(*event, "key"), "\x01");
}

TEST_F(EventTest, TheTimeOutRepeatsAndCountsFromTheLastActivity) {
  REvent* event = MakeEvent("ev");
  const int tasks = app_->IdleTasks().Count();
  Set(*event, "timeOut", {"5000"});
  event->CallScriptMethod("start");
  Passes(499);  // 4990 ms
  EXPECT_TRUE(TakeEvents().empty());
  Passes(2);
  EXPECT_EQ(TakeEvents(), Lines{"ev timeOutEvent"});
  Key('a');
  TakeEvents();
  Passes(499);
  EXPECT_TRUE(TakeEvents().empty()) << "a key starts the count again";
  Passes(2);
  EXPECT_EQ(TakeEvents(), Lines{"ev timeOutEvent"});

  // Paused for 10 s, then started: counted from the start.
  event->CallScriptMethod("pause");
  Passes(1000);
  EXPECT_TRUE(TakeEvents().empty());
  event->CallScriptMethod("start");
  Passes(499);
  EXPECT_TRUE(TakeEvents().empty());
  Passes(2);
  EXPECT_EQ(TakeEvents(), Lines{"ev timeOutEvent"});

  // A second value changes the period of the one task; 0 removes it.
  Set(*event, "timeOut", {"1000"});
  EXPECT_EQ(app_->IdleTasks().Count(), tasks + 1);
  Passes(101);
  EXPECT_EQ(TakeEvents(), Lines{"ev timeOutEvent"});
  Set(*event, "timeOut", {"0"});
  EXPECT_EQ(app_->IdleTasks().Count(), tasks);
  Passes(300);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(EventTest, REventsGoInAnyOrderAndTheGameGetsItsHooksBack) {
  for (const bool newer_first : {false, true}) {
    SCOPED_TRACE(newer_first ? "newer first" : "older first");
    MakeEvent("a")->CallScriptMethod("start");
    MakeEvent("b")->CallScriptMethod("start");
    Key(' ');
    EXPECT_EQ(TakeEvents(), Lines{"b spaceBar"}) << "the newest gets the input";
    Drop(newer_first ? "b" : "a");
    Key(' ');
    EXPECT_EQ(TakeEvents(), Lines{newer_first ? "a spaceBar" : "b spaceBar"});
    Drop(newer_first ? "a" : "b");
    EXPECT_EQ(REvent::Top(), nullptr);

    Key('k');
    Down(50, 50);
    app_->QuitRequested();
    EXPECT_EQ(TakeEvents(), (Lines{"game key", "game quit"}));
    EXPECT_TRUE(Stage().Backdrop()->IgnoreFlags() & kBackdropIgnoresMouseDown) << "clicks ignored again";
  }
}

// A scene change takes the backdrop's click hook away (and the stage's going
// to black makes it ignore clicks); each new REvent takes the hooks again,
// and the older one under it keeps them when it goes.
TEST_F(EventTest, EachNewREventTakesTheBackgroundClicksAfterASceneChange) {
  const std::pair<const char*, std::function<void(ZQBackdrop&)>> changes[] = {
      {"a scene loaded", [](ZQBackdrop& backdrop) { backdrop.SetMouseDownHandler(nullptr); }},
      {"the stage gone to black", [](ZQBackdrop& backdrop) { backdrop.SetIgnoreFlags(kBackdropIgnoresMouseDown); }},
  };
  for (const auto& [what, change] : changes) {
    MakeEvent("a")->CallScriptMethod("start");
    change(*Stage().Backdrop());
    Down(40, 40);
    EXPECT_TRUE(TakeEvents().empty()) << what;
    MakeEvent("b")->CallScriptMethod("start");
    Down(50, 50);
    EXPECT_EQ(TakeEvents(), Lines{"b mouseDown"}) << what;
    Drop("b");
    Down(60, 60);
    EXPECT_EQ(TakeEvents(), Lines{"a mouseDown"}) << what << ": the one under it keeps them";
    Drop("a");
  }
}

TEST_F(EventTest, AnREventDroppedByItsOwnHandlersIsDeletedAfterThem) {
  const int tasks = app_->IdleTasks().Count();
  const std::vector<std::pair<const char*, std::function<void()>>> rows = {
      {"ev quit", [this] { app_->QuitRequested(); }},
      {"ev keyPressed", [this] { Key('q'); }},
      // From the REvent's own idle task, which the drop removes.
      {"ev timeOutEvent", [this] { Passes(15); }}};
  for (const auto& [event_name, fire] : rows) {
    SCOPED_TRACE(event_name);
    REvent* event = MakeEvent("ev");
    Set(*event, "timeOut", {"100"});
    event->CallScriptMethod("start");
    after_event_ = [this](const std::string&) { Drop("ev"); };
    fire();
    after_event_ = nullptr;
    EXPECT_EQ(TakeEvents(), Lines{event_name});
    EXPECT_EQ(REvent::Top(), nullptr);
    EXPECT_EQ(app_->IdleTasks().Count(), tasks) << "the time-out's task went with it";
    app_->QuitRequested();
    EXPECT_EQ(TakeEvents(), Lines{"game quit"});
  }
}

}  // namespace
