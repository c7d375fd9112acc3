// The game program. The command line is ignored.
#include "engine/platform/application.h"
#include "engine/platform/win_main.h"
#include "host/cairo/pdf_printer.h"
#include "host/freetype/freetype_fonts.h"
#include "host/resource_image.h"
#include "host/sdl/sdl_display.h"
#include "host/sdl/sdl_wave_out.h"
#include "resources/program_resources.h"

namespace {

// The game's main routine: the application's window runs its loop until it is
// closed. The system checks, the stage, the script commands and the start-up
// script join here as the game is built.
void RunGame() {
  auto* application = new ZQApplication(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  application->Run();
  delete application;
}

}  // namespace

int main() {
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseSdlDisplay();
  host::UseSdlWaveOut();
  host::UseFreeTypeFonts();
  host::UseCupsPrinting();
  return ZQWinMain(RunGame);
}
