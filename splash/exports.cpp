// The five functions the library exports, over its one global object. No
// exception leaves them: a failure is silent, as for a splash that cannot be shown.
#include "splash/library.h"
#include "splash/lumiscreen.h"
#include "splash/sdl_window_backend.h"

#define LUMISCREEN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Built when the library is loaded; destroyed when the process exits (dlclose
// leaves the library loaded), which ends a splash still shown.
lumiscreen::cVSXObject library({[] { return std::make_unique<lumiscreen::cVSXSdlBackend>(); }});

}  // namespace

LUMISCREEN_EXPORT int vsxDisplaySplashScreen(const char* app_key) {
  try {
    library.DisplaySplashScreen(app_key, false);
  } catch (...) {
  }
  return 0;
}

LUMISCREEN_EXPORT int vsxDisplayLastSplashScreen(const char* app_key) {
  try {
    library.DisplaySplashScreen(app_key, true);
  } catch (...) {
  }
  return 0;
}

LUMISCREEN_EXPORT void vsxRemoveSplashScreen(void) {
  try {
    library.RemoveSplashScreen();
  } catch (...) {
  }
}

LUMISCREEN_EXPORT void vsxHandleHotspotsLocally(char* buffer, int* size) {
  try {
    library.HandleHotspotsLocally(buffer, size);
  } catch (...) {
  }
}

LUMISCREEN_EXPORT void vsxDeinitialize(void) {}
