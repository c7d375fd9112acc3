/*
 * Checks that ResetScriptState puts settings shared across the script modules back to their
 * starting values. Describe turns those settings into one line of text, each case changes one of
 * them, and the helper receives the cases together with Describe and the reset. The fixture also
 * resets around each test, since the settings outlive a test object.
 */
#include "engine/script/module_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/reset_cases.h"

namespace {

// Only the address matters here: installed as a hook, it makes Describe print "set".
ZQIStream* NoStream(int16_t) { return nullptr; }
ZQIStream* LoadNothing(int16_t, std::string_view, int32_t) { return nullptr; }

// Reduces a pointer to a word, so the text does not depend on addresses that differ between runs.
std::string Pointer(const void* pointer) { return pointer ? "set" : "none"; }

// What the script modules hold that a test may change, one word group per value.
std::string Describe() {
  // Null when there is no argument to read, which is printed below as empty text.
  const char* argument = NextScriptArg();
  std::string text = "stage-cursor " + Pointer(ZQTrinketStage::StageDefaultCursor());
  text += " visible " + std::to_string(DefaultTrinketVisibility());
  text += MoveLimitsEnabled() ? " limits" : " no-limits";
  text += " grab " + Pointer(ZQTrinket::DefaultGrabCursor());
  text += " hover " + Pointer(ZQTrinket::DefaultHoverCursor());
  text += " loaders " + Pointer(reinterpret_cast<const void*>(ZQAnimation::GetLoaderHook())) + "," +
          Pointer(reinterpret_cast<const void*>(ZQAnimation::GetSoundLoaderHook()));
  text += ZQAnimation::UseEmbeddedPosition() ? " embedded" : " placed";
  text += " argument '" + std::string(argument ? argument : "") + "'";
  text += " services " + Pointer(reinterpret_cast<const void*>(Services().load_resource));
  text += IsDirectDrawRequested() ? " exclusive" : " windowed";
  return text;
}

class ScriptStateTest : public HeadlessTest {
 protected:
  // The reset runs inside the headless fixture's lifetime: after its SetUp here, and before its
  // TearDown at the end.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetScriptState();
  }
  void TearDown() override {
    ResetScriptState();
    HeadlessTest::TearDown();
  }
};

TEST_F(ScriptStateTest, OneResetPutsTheScriptAndPlatformModulesBackAsAtStart) {
  // The cursor cases capture this by reference, so it has to outlive the array.
  ZQCursor cursor;
  const ResetCase cases[] = {
      {"stage cursor", [&] { ZQTrinketStage::SetStageDefaultCursor(&cursor, false); }},
      {"visibility", [] { SetDefaultTrinketVisibility(0); }},
      {"move limits", [] { SetMoveLimitsEnabled(false); }},
      {"grab cursor", [&] { ZQTrinket::SetDefaultGrabCursor(&cursor); }},
      {"hover cursor", [&] { ZQTrinket::SetDefaultHoverCursor(&cursor); }},
      {"animation loader", [] { ZQAnimation::SetLoaderHook(NoStream); }},
      {"sound loader", [] { ZQAnimation::SetSoundLoaderHook(NoStream); }},
      {"embedded position", [] { ZQAnimation::SetUseEmbeddedPosition(false); }},
      // Describing reads the next argument and so uses it up: two are set,
      // one for the description, one for the reset to clear.
      {"arguments",
       [] {
         PushScriptArg("left");
         PushScriptArg("left");
         RewindScriptArgs();
       }},
      {"services", [] { InstallServices({.load_resource = LoadNothing}); }},
      {"platform below", [] { SetDirectDrawRequested(true); }},
  };
  // The fixed text pins the starting values themselves, such as visible 1, and not merely that a
  // reset returns to whatever was there before.
  const std::string start = Describe();
  EXPECT_EQ(start,
            "stage-cursor none visible 1 limits grab none hover none loaders none,none embedded argument '' "
            "services none windowed");
  // A new setting needs a case above and a word group in Describe; without the second, its change
  // leaves the text the same.
  ExpectEachChangeUndoneByTheReset(cases, Describe, ResetScriptState);
}

}  // namespace
