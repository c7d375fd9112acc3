// The game program. It takes no arguments but the command-line convention's
// --help and --version.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/win_main.h"
#include "host/cairo/pdf_printer.h"
#include "host/freetype/freetype_fonts.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_wave_out.h"
#include "resources/program_resources.h"
#include "tools/common/command_line.h"

namespace {

constexpr char kUsage[] =
    "usage: Tamsel\n"
    "       Tamsel --help | --version\n"
    "\n"
    "Runs the game; only one copy runs per user. Its screen covers the whole\n"
    "screen, scaled with its proportions kept.\n"
    "\n"
    "Environment:\n"
    "  TAMSEL_WINDOWED=1         show the game in a window instead\n"
    "  TAMSEL_DRIVE_<L>=FOLDER   map the drive letter L to a folder\n"
    "  TAMSEL_PRINT_TO=FILE.pdf  print to that file instead of the printer\n"
    "  SDL_VIDEODRIVER=offscreen run without a display (nothing is shown)\n";

// The game's main routine: the application's window runs its loop until it is
// closed. The system checks, the stage, the script commands and the start-up
// script join here as the game is built.
void RunGame() {
  auto* application = new ZQApplication(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  application->Run();
  delete application;
}

}  // namespace

int main(int argc, char** argv) {
  const cli::CommandLine command_line("Tamsel", kUsage);
  const std::vector<std::string> arguments = cli::Arguments(argc, argv);
  if (std::optional<int> status = command_line.AnswerStandardOption(arguments)) return *status;
  if (!arguments.empty()) return command_line.UsageError("unexpected argument " + arguments.front());
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseSdlDisplay();
  host::UseSdlWaveOut();
  host::UseFreeTypeFonts();
  host::UseCupsPrinting();
  return ZQWinMain(RunGame);
}
