#include "splash/library.h"

namespace lumiscreen {

cVSXObject::cVSXObject(cVSXOptions options)
    : options_(std::move(options)), display_(store_, options_.make_backend) {}

bool cVSXObject::SelectApp(const char* app_key) {
  store_.SetAppKey(app_key ? app_key : "");
  std::string path = options_.store_path ? options_.store_path() : std::string();
  if (path.empty() || !store_.OpenStore(path)) return false;
  store_.WriteLastRun();
  return true;
}

void cVSXObject::DisplaySplashScreen(const char* app_key, bool last_mode) {
  // A splash still shown keeps the store it was chosen from.
  if (display_.Busy()) return;
  if (!SelectApp(app_key)) return;
  display_.StartDisplay(last_mode);
}

}  // namespace lumiscreen
