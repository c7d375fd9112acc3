// The game program. Besides the command-line convention's --help and
// --version it takes only "--headless" and its options, which run the game
// without a display (game/program/headless_run.h).
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "engine/platform/win_main.h"
#include "game/app/game_main.h"
#include "game/program/headless_run.h"
#include "host/cairo/pdf_printer.h"
#include "host/files.h"
#include "host/freetype/freetype_fonts.h"
#include "host/movie/smacker_player.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_wave_out.h"
#include "host/startup_steps.h"
#include "resources/program_resources.h"

namespace {

// The --headless options are spelled out here and again at the top of headless_run.h; a change to
// one needs the same change in the other.
constexpr char kUsage[] =
    "usage: Tamsel\n"
    "       Tamsel --headless [--ms-per-pass N] [--run-for MS] [--seed N] [--input FILE]\n"
    "                         [--say] [--counts] [--shot MS:FILE.png]...\n"
    "       Tamsel --help | --version\n"
    "\n"
    "Runs the game in the data tree of the current folder; only one copy runs per\n"
    "user. Its screen covers the whole screen, scaled with its proportions kept.\n"
    "--headless runs it without a display on a fake clock (see the README).\n"
    "\n"
    "Environment:\n"
    "  TAMSEL_WINDOWED=1         show the game in a window instead\n"
    "  TAMSEL_DRIVE_<L>=FOLDER   map the drive letter L to a folder\n"
    "  TAMSEL_PRINT_TO=FILE.pdf  print to that file instead of the printer\n"
    "  SDL_VIDEODRIVER=offscreen run without a display (nothing is shown)\n";

}  // namespace

int main(int argc, char** argv) {
  host::ReportStartupStep(host::kStepMain);
  const cli::CommandLine command_line("Tamsel", kUsage);
  const std::vector<std::string> arguments = cli::Arguments(argc, argv);
  // --help and --version are answered before anything is installed, so they need neither a display
  // nor a data tree.
  if (std::optional<int> status = command_line.AnswerStandardOption(arguments)) return *status;
  // Only the first argument is checked here; past this point, having arguments at all means a
  // headless run.
  if (!arguments.empty() && arguments.front() != "--headless") {
    return command_line.UsageError("unexpected argument " + arguments.front());
  }
  HeadlessOptions options;
  std::string error;
  // The parser gets what follows "--headless": from "--headless --seed 7" it sees "--seed" and
  // "7". A plain start skips it and never reads the options.
  if (!arguments.empty() && !ParseHeadlessOptions({arguments.begin() + 1, arguments.end()}, options, error)) {
    return command_line.UsageError(error);
  }
  // The resources and the drive letters are set up before the two kinds of run part, since both
  // need them.
  host::InstallProgramResources(EmbeddedProgramResources());
  // Drive letters name folders in every kind of run; D is the current folder
  // unless the environment names another.
  host::MapDrivesFromEnvironment();
  // Leaves before the SDL display and sound are chosen, because a headless run brings its own.
  if (!arguments.empty()) return RunHeadless(options);
  host::UseSdlDisplay();
  host::UseSdlWaveOut();
  host::UseFreeTypeFonts();
  host::UsePrintModule();
  host::UseMovieModule();
  return ZQWinMain(RunGame);
}
