// The engine's modules in the order the program has always started them.
#include "engine/platform/application.h"
#include "engine/platform/module_registry.h"

void RegisterEngineModules() {
  static ZQModuleRecord application;
  RegisterModule(application, nullptr, ReleaseDirectDrawLibrary);
  // The modules that follow register here, in this order, as they join the
  // engine: file streams (shutdown CloseLastOpenedFile), wave sound
  // (CloseWaveOut), file cache (start-up CreateFileCacheLock, shutdown
  // DeleteFileCacheLock), search path (ClearSearchPath), NE resource files
  // (FreeNETableCache), resource modules (FreeResourceTypeTables).
}
