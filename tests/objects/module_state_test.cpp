/*
 * Checks that ResetObjectsState puts back the process-wide values of the game objects: the pauses,
 * the running timers, the default cursors, the move limits and the handle numbers. The fixture
 * calls the reset before and after each test, because these values outlive a test. One test hands
 * a table of single changes to a shared check, with Describe's text as the measure; the other
 * watches the handle numbers begin again.
 */
#include "game/objects/module_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/cursor.h"
#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"
#include "game/objects/motion_paths.h"
#include "game/objects/object_handles.h"
#include "game/objects/timer.h"
#include "tests/script/test_objects.h"
#include "tests/support/reset_cases.h"

namespace {

// The class-wide values of the game objects, one word per value.
std::string Describe() {
  // A value left out of this text could change without the test noticing, so a new class-wide
  // value needs a word here and a row in the table.
  std::string text = ArePathsPaused() ? "paths-paused" : "paths";
  text += AreSimpleLinesPaused() ? " lines-paused" : " lines";
  text += AreFidgetsPaused() ? " fidgets-paused" : " fidgets";
  text += AreTimersRunning() ? " timers" : " timers-stopped";
  text += RAnimation::DefaultGrabCursor() ? " grab" : " no-grab";
  text += RAnimation::DefaultHoverCursor() ? " hover" : " no-hover";
  text += MoveLimitsEnabled() ? " limits" : " no-limits";
  return text;
}

class ObjectsStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetObjectsState(); }
  void TearDown() override { ResetObjectsState(); }
};

TEST_F(ObjectsStateTest, OneResetPutsTheObjectsAndTheLayersBelowBackAsAtStart) {
  ZQCursor cursor;
  const ResetCase cases[] = {
      {"paths", [] { PauseAllPaths(); }},
      {"simple lines", [] { PauseSimpleLines(); }},
      {"fidgets", [] { PauseFidgets(); }},
      {"timers", [] { StopTimers(); }},
      {"grab cursor", [&] { RAnimation::SetDefaultGrabCursor(&cursor); }},
      {"hover cursor", [&] { RAnimation::SetDefaultHoverCursor(&cursor); }},
      {"script layer below", [] { SetMoveLimitsEnabled(false); }},
  };
  const std::string start = Describe();
  // Pins the starting text itself; comparing with a start that was already off would prove
  // nothing.
  EXPECT_EQ(start, "paths lines fidgets timers no-grab no-hover limits");
  ExpectEachChangeUndoneByTheReset(cases, Describe, ResetObjectsState);
}

TEST_F(ObjectsStateTest, HandlesStartAtOneAgainAfterTheReset) {
  auto* first = new TestObject;
  auto* second = new TestObject;
  EXPECT_EQ(ObjectHandle(first), 1);
  EXPECT_EQ(ObjectHandle(second), 2);
  ResetObjectsState();
  EXPECT_EQ(ObjectFromHandle(1), nullptr) << "the handles given before are forgotten";
  // The second object is now the first to ask, so it gets 1. The reset forgets numbers, not
  // objects, which is why both are still destroyed below.
  EXPECT_EQ(ObjectHandle(second), 1);
  DestroyObject(first);
  DestroyObject(second);
}

}  // namespace
