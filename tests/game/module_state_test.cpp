/*
 * Proves that one ResetGameState undoes a change to any of the process-wide values listed here.
 * Describe turns those values into one line of text, each case changes one of them, and the helper
 * gets the cases, Describe and the reset to compare the line around each change. A new
 * process-wide value needs both a word in Describe and a case.
 */
#include "game/app/module_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/cursor.h"
#include "game/base/font_cache.h"
#include "game/base/system_checks.h"
#include "game/objects/timer.h"
#include "game/progress/player_roster.h"
#include "game/progress/progress_ledger.h"
#include "game/stage/pause_everything.h"
#include "game/stage/scene_cursor.h"
#include "game/stage/sound_commands.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/reset_cases.h"

namespace {

// The game's process-wide values, one word per value.
std::string Describe() {
  std::string text = SceneCursor() ? "scene-cursor" : "no-scene-cursor";
  text += MusicFlag() ? " music" : " no-music";
  text += " paused " + std::to_string(PauseDepth());
  text += ShowsPrintErrors() ? " print-errors" : " quiet-printing";
  text += AreTimersRunning() ? " timers" : " timers-stopped";
  text += " players " + std::to_string(Roster().Count());
  text += " locations " + std::to_string(Ledger().locations.size());
  text += " current " + std::to_string(Ledger().current);
  text += " fonts " + std::to_string(CachedFontCount());
  return text;
}

class GameStateTest : public HeadlessTest {
 protected:
  // The headless base comes up before this reset and goes down after the one in TearDown, so both
  // resets run with it in place.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetGameState();
  }
  void TearDown() override {
    ResetGameState();
    HeadlessTest::TearDown();
  }
};

TEST_F(GameStateTest, OneResetPutsTheGameAndTheLayersBelowBackAsAtStart) {
  ZQCursor cursor;
  const ResetCase cases[] = {
      {"scene cursor", [&] { SetSceneCursorObject(&cursor); }},
      {"music switch", [] { SetMusicFlag(false); }},
      {"pause of everything", [] { PauseEverything(false); }},
      {"print errors", [] { SetShowsPrintErrors(false); }},
      {"player list", [] { Roster().Add("Ann"); }},
      {"progress tables", [] { Ledger().locations.emplace_back(); }},
      {"current location", [] { Ledger().current = 0; }},
      {"font cache", [] { GetFontById(3500); }},
      {"objects layer below", [] { StopTimers(); }},
  };
  const std::string start = Describe();
  // Pinned in full, because a reset compared only with itself would accept a wrong start. Current
  // starts at -1, so the case above sets 0 to make a change.
  EXPECT_EQ(start, "no-scene-cursor music paused 0 print-errors timers players 0 locations 0 current -1 fonts 0");
  ExpectEachChangeUndoneByTheReset(cases, Describe, ResetGameState);
}

}  // namespace
