#pragma once
// The library's one global object: the store and the display, and what the
// five exported functions do.
#include <functional>
#include <string>

#include "splash/display.h"
#include "splash/store.h"
#include "splash/window_backend.h"

namespace lumiscreen {

struct cVSXOptions {
  cVSXBackendFactory makeBackend;
  std::function<std::string()> storePath = defaultStorePath;
};

class cVSXObject {
 public:
  explicit cVSXObject(cVSXOptions options);

  // vsxDisplaySplashScreen (lastMode false) and vsxDisplayLastSplashScreen (true).
  void displaySplashScreen(const char* appKey, bool lastMode);
  void removeSplashScreen() { display_.removeDisplay(); }
  void handleHotspotsLocally(char* buffer, int* size) { display_.handleHotspotsLocally(buffer, size); }

  cVSXStore& store() { return store_; }

 private:
  bool selectApp(const char* appKey);

  cVSXOptions options_;
  cVSXStore store_;
  cVSXDisplay display_;  // after the store: it ends its thread before the store goes
};

}  // namespace lumiscreen
