/*
 * Checks that one call, ResetPlatformState, returns the platform modules to their starting state.
 * Describe turns that state into one line of text, so a change in a module shows up as a changed
 * string. The first test gives a shared helper a table of changes, the describing function and the
 * reset. The second covers objects whose deletion waits for a dispatch to end.
 */
#include "engine/platform/module_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/print.h"
#include "engine/platform/search_path.h"
#include "engine/platform/sound.h"
#include "host/message.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/reset_cases.h"

namespace {

void MovePoint(ZQPoint& point) { point.Set(point.X() + 1, point.Y()); }

// An object that says when it is deleted.
class Counted : public ZQLifetime {
 public:
  explicit Counted(int& deleted) : deleted_(deleted) {}
  ~Counted() override { ++deleted_; }

 private:
  // Refers to the test's counter, which must outlive the object.
  int& deleted_;
};

// What the platform modules hold, one word group per module.
std::string Describe(const FakeWaveOut& device) {
  const ZQPrintOptions& print = GetPrintOptions();
  std::string text = "key " + std::to_string(GetEventKey());
  text += GetEventPointHook() ? " hooked" : " unhooked";
  text += GetCurrentCursor() ? " chosen" : " arrow";
  text += IsCurrentCursorHidden() ? " hidden" : " shown";
  text += GetCurrentMenuBar() ? " bar" : " no-bar";
  text += IsDirectDrawRequested() ? " exclusive" : " windowed";
  text += IsGdiForced() ? " gdi" : " any";
  text += " class '" + ApplicationClassName() + "'";
  // The print options read as defaults when all five fields have their starting value; one changed
  // field is enough for "print-set".
  text += print.landscape && print.fit_to_page && !print.centre && print.source == ZQRect::kEmpty &&
                  print.destination == ZQRect::kEmpty
              ? " print-defaults"
              : " print-set";
  // With no search folder the name comes back unchanged, as the starting text "path a.rsc" shows.
  text += " path " + ResolvePath("a.rsc");
  text += ZQDispatchScope::IsDispatching() ? " dispatching" : " idle";
  text += device.IsOpen() ? " sound-open" : " sound-closed";
  text += IsAudioPaused() ? " sound-paused" : " sound-running";
  return text;
}

class PlatformStateTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The reset runs while the headless host is up: after the base SetUp here, and before the base
    // TearDown below. State left by an earlier test thus cannot colour the starting description.
    ResetPlatformState();
  }
  void TearDown() override {
    ResetPlatformState();
    HeadlessTest::TearDown();
  }
};

TEST_F(PlatformStateTest, OneResetPutsEachModuleBackAsAtStart) {
  ZQCursor cursor;
  ZQMenuBar bar;
  // Held outside the cases because a scope local to the lambda would end with it, leaving no open
  // dispatch for the reset to undo.
  std::optional<ZQDispatchScope> scope;
  const ResetCase cases[] = {
      {"event",
       [] {
         host::Message key;
         key.wparam = 65;
         SetCurrentEvent(key);
       }},
      {"point hook", [] { SetEventPointHook(MovePoint); }},
      {"cursor", [&] { SetCurrentCursor(&cursor); }},
      {"hidden cursor", [] { HideCurrentCursor(); }},
      {"menu bar", [&] { SetCurrentMenuBar(&bar); }},
      {"display", [] { SetDirectDrawRequested(true); }},
      {"class name", [] { SetApplicationClassName("Other"); }},
      {"print", [] { SetPrintOptions(0, ZQRect(0, 0, 10, 10), 0, 1, ZQRect::kEmpty); }},
      {"search path", [] { AddSearchFolder("D:\\data"); }},
      {"dispatch", [&] { scope.emplace(); }},
      {"sound device kept open", [] { TestAudioDevice(1); }},
      {"sound device paused", [] { PauseAudio(); }},
  };
  FakeWaveOut device;
  const auto describe = [&] { return Describe(device); };
  const std::string start = describe();
  // Spelled out in full so that the reset is measured against known starting values, not merely
  // against whatever an earlier reset produced.
  EXPECT_EQ(start,
            "key 0 unhooked arrow shown no-bar windowed gdi class '' print-defaults path a.rsc idle sound-closed "
            "sound-running");
  ExpectEachChangeUndoneByTheReset(cases, describe, ResetPlatformState);
  // The scope object ends after the reset has already closed its dispatch. Its destructor must not
  // count down a second time, so the description has to stay the same.
  scope.reset();
  EXPECT_EQ(describe(), start);
}

TEST_F(PlatformStateTest, ObjectsAwaitingTheEndOfADispatchAreDeletedByTheReset) {
  int deleted = 0;
  {
    ZQDispatchScope scope;
    // Inside the scope the object is only queued for deletion, hence the count of 0.
    DestroyObject(new Counted(deleted));
    EXPECT_EQ(deleted, 0);
    // The reset deletes the queued object and ends the dispatch although the scope object still
    // exists; that scope's end must then find nothing left to do.
    ResetPlatformState();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(ZQDispatchScope::IsDispatching());
  }
  EXPECT_EQ(deleted, 1) << "the scope that ends after the reset deletes nothing twice";
}

}  // namespace
