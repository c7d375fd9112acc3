/*
 * Takes the program from start to exit status and lets a later copy call this one to the front.
 * ZQWinMain registers the modules and sets the window class name, then claims the single instance
 * under that name; the claim decides whether the modules start and the game runs, or the
 * registered modules are only cleared. BringApplicationToFront goes along as the claim's callback
 * and finds the window by the same class name, so the name must be set before the claim.
 */
#include "engine/platform/win_main.h"

#include <cstdlib>

#include "engine/platform/application.h"
#include "engine/platform/module_registry.h"
#include "host/display.h"
#include "host/random.h"
#include "host/single_instance.h"
#include "host/user_output.h"
#include "host/window.h"
#include "host/window_constants.h"

bool BringApplicationToFront() {
  host::Window* window = host::FindWindow(ApplicationClassName());
  // A window whose display went away cannot come forward.
  if (!window || host::WasDisplayLost()) return false;
  if (host::IsMinimized(window)) host::SendMessage(window, host::kWmSysCommand, host::kScRestore, 0);
  host::SetWindowPos(window, host::ZOrder::Top(), 0, 0, 0, 0, host::kSwpNoMove | host::kSwpNoSize);
  host::SetForegroundWindow(window);
  return true;
}

int ZQWinMain(ZQGameMain game_main, const std::string& instance_folder, bool single_instance) {
  int status = 0;
  host::SeedRandom(host::RunSeed());
  RegisterEngineModules();
  host::HandleTerminationSignals();
  SetApplicationClassName(MakeApplicationClassName());
  {
    // The instance object lives to the end of this block, so the modules have shut down before it
    // is destroyed; the class name and the display go after it.
    host::SingleInstance instance(instance_folder.empty() ? host::SingleInstance::DefaultFolders()
                                                          : std::vector<std::string>{instance_folder});
    const host::SingleInstance::Claim claim = single_instance
                                                  ? instance.ClaimName(ApplicationClassName(), BringApplicationToFront)
                                                  : host::SingleInstance::Claim::kFirst;
    if (claim == host::SingleInstance::Claim::kUnavailable) {
      host::ReportProblem("single-instance lock: no safe folder (" + instance.Problem() +
                          "); this copy runs unguarded");
    }
    if (claim == host::SingleInstance::Claim::kTakenOver) {
      host::ReportProblem("single-instance lock: " + instance.Problem() + "; this copy runs in its place");
    }
    if (claim == host::SingleInstance::Claim::kAnotherRuns) {
      ClearModules();
    } else {
      StartModules();
      status = game_main();
      ShutDownModules();
    }
  }
  SetApplicationClassName({});
  host::CloseDisplay();
  // The game ended in order, but not because the player wanted it.
  return host::WasDisplayLost() ? EXIT_FAILURE : status;
}
