#include "splash/library.h"

namespace lumiscreen {

cVSXObject::cVSXObject(cVSXOptions options) : options_(std::move(options)), display_(store_, options_.make_backend) {}

void cVSXObject::SelectApp(const char* app_key) {
  store_.SetAppKey(app_key ? app_key : "");
  std::string path = options_.store_path ? options_.store_path() : std::string();
  if (path.empty()) {
    store_.Registry().Close();
    return;
  }
  if (store_.OpenStore(path, options_.store_busy_timeout_ms)) store_.WriteLastRun();
}

void cVSXObject::DisplaySplashScreen(const char* app_key, bool last_mode) {
  // A splash still shown keeps the store it was chosen from.
  if (display_.Busy()) return;
  // A store that cannot be opened fails the display on its thread, as any other failure does.
  SelectApp(app_key);
  display_.StartDisplay(last_mode);
}

}  // namespace lumiscreen
