// A stand-in for liblumiscreen.so that lumiscreen-host loads in its tests: it
// shows nothing and, when the splash is removed, hands back the address in
// $FAKE_SPLASH_ADDRESS as a clicked hot spot would.
#include <cstdlib>
#include <cstring>

namespace {

char* host_buffer = nullptr;
int* host_size = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int vsxDisplaySplashScreen(const char*) { return 0; }
__attribute__((visibility("default"))) int vsxDisplayLastSplashScreen(const char*) { return 0; }
__attribute__((visibility("default"))) void vsxDeinitialize() {}

__attribute__((visibility("default"))) void vsxHandleHotspotsLocally(char* buffer, int* size) {
  host_buffer = buffer;
  host_size = size;
}

__attribute__((visibility("default"))) void vsxRemoveSplashScreen() {
  const char* address = std::getenv("FAKE_SPLASH_ADDRESS");
  if (!address || !host_buffer || !host_size || *host_size <= static_cast<int>(std::strlen(address))) return;
  std::strcpy(host_buffer, address);
  *host_size = static_cast<int>(std::strlen(address));
}
}
