// Keys as a headless run presses them, with the modifiers held around them,
// reach a start-up script of the tests' own (in a copy of the demo's tree) by
// the names its REvent gives them: the engine's own key codes (Pause) and the
// Ctrl prefix of a letter typed with Ctrl.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/demo_run.h"
#include "tests/support/key_saying_script.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(KeyNames, KeysAndModifiersOfTheInputReachTheScriptsAsOnADisplay) {
  const struct {
    const char* key;
    const char* said;
  } rows[] = {
      {"Pause", "Pause"},
      {"ctrl+a", "Ctrl-A"},
      {"ctrl+shift+z", "Ctrl-Z"},
      {"alt+x", "x"},
      {"shift+Left", "Left"},
      {"shift+q", "Q"},
      {"ctrl+Left", "Ctrl-Left"},
      {"ctrl+F5", "Ctrl-F5"},
      {"a", "a"},
  };
  std::string input, said = "ready\n";
  int at = 500;
  for (const auto& row : rows) {
    input += std::to_string(at) + " key " + row.key + "\n";
    said += std::string(row.said) + "\n";
    at += 100;
  }
  TempFolder output;
  const std::string tree = CopyDemoTree(output);
  output.Write("tree/Scripts/startup.mps", KeySayingScript());
  EXPECT_EQ(RunDemo(output, input, static_cast<uint32_t>(at + 100), {}, tree), said);
}

}  // namespace
