// Fuzz target for what scripts may say to the display and game objects: the
// input is a run of script statements, run by the game headless after a
// start-up script has put one object of each script class on the stage.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/game/script_stage.h"

namespace {

ScriptStage& Stage() {
  static ScriptStage stage(TAMSEL_DEMO_TREE);
  return stage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Stage().Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
