#include "splash/library.h"

namespace lumiscreen {

cVSXObject::cVSXObject(cVSXOptions options)
    : options_(std::move(options)), display_(store_, options_.makeBackend) {}

bool cVSXObject::selectApp(const char* appKey) {
  store_.setAppKey(appKey ? appKey : "");
  std::string path = options_.storePath ? options_.storePath() : std::string();
  if (path.empty() || !store_.openStore(path)) return false;
  store_.writeLastRun();
  return true;
}

void cVSXObject::displaySplashScreen(const char* appKey, bool lastMode) {
  // A splash still shown keeps the store it was chosen from.
  if (display_.busy()) return;
  if (!selectApp(appKey)) return;
  display_.startDisplay(lastMode);
}

}  // namespace lumiscreen
