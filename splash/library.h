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
  cVSXBackendFactory make_backend;
  std::function<std::string()> store_path = DefaultStorePath;
  int store_busy_timeout_ms = kStoreBusyTimeoutMs;
};

class cVSXObject {
 public:
  explicit cVSXObject(cVSXOptions options);

  // vsxDisplaySplashScreen (last_mode false) and vsxDisplayLastSplashScreen (true).
  void DisplaySplashScreen(const char* app_key, bool last_mode);
  void RemoveSplashScreen() { display_.RemoveDisplay(); }
  void HandleHotspotsLocally(char* buffer, int* size) { display_.HandleHotspotsLocally(buffer, size); }
  int LastDisplayResult() const { return display_.LastResult(); }

  cVSXStore& Store() { return store_; }

 private:
  void SelectApp(const char* app_key);

  cVSXOptions options_;
  cVSXStore store_;
  cVSXDisplay display_;  // after the store: it ends its thread before the store goes
};

}  // namespace lumiscreen
