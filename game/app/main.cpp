// The game program. It takes no arguments but "--headless" and its options,
// which run the game without a display (game/app/headless_run.h).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/win_main.h"
#include "game/app/game_main.h"
#include "game/app/headless_run.h"
#include "host/cairo/pdf_printer.h"
#include "host/freetype/freetype_fonts.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_wave_out.h"
#include "resources/program_resources.h"

namespace {

constexpr int kUsageError = 64;
constexpr int kBadHeadlessOptions = 2;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  host::InstallProgramResources(EmbeddedProgramResources());
  if (!arguments.empty() && arguments.front() == "--headless") {
    HeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions({arguments.begin() + 1, arguments.end()}, options, error)) {
      std::fprintf(stderr, "Tamsel: %s\n", error.c_str());
      return kBadHeadlessOptions;
    }
    return RunHeadless(options);
  }
  if (!arguments.empty()) {
    std::fprintf(stderr, "Tamsel: unexpected argument %s\n", arguments.front().c_str());
    return kUsageError;
  }
  host::UseSdlDisplay();
  host::UseSdlWaveOut();
  host::UseFreeTypeFonts();
  host::UseCupsPrinting();
  return ZQWinMain(RunGame);
}
