// The engine's modules in the order the program has always started them.
#include "engine/platform/application.h"
#include "engine/platform/file_cache.h"
#include "engine/platform/module_registry.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/search_path.h"
#include "engine/platform/sound.h"

void RegisterEngineModules() {
  static ZQModuleRecord application, wave_sound, file_cache, search_path, ne_files, resource_modules;
  RegisterModule(application, nullptr, ReleaseDirectDrawLibrary);
  // File streams come next in the original order; they keep no process-wide descriptor and need no shutdown.
  RegisterModule(wave_sound, nullptr, CloseWaveOut);
  RegisterModule(file_cache, CreateFileCacheLock, DeleteFileCacheLock);
  RegisterModule(search_path, nullptr, ClearSearchPath);
  RegisterModule(ne_files, nullptr, FreeNETableCache);
  RegisterModule(resource_modules, nullptr, FreeResourceTypeTables);
}
