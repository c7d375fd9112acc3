// lumiscreen-host: a small host program for the splash library. It loads the
// library, shows a splash for an application key, waits for its end and
// prints the address handed back by a clicked hot spot.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: lumiscreen-host APPKEY [--last] [--local] [--version N] [--library FILE]\n"
    "  --last       show the splash this application showed last\n"
    "  --local      hot spots hand their address back (printed) instead of opening the browser\n"
    "  --version N  load version N of the library (liblumiscreen.so.N)\n"
    "  --library F  load the library from file F\n";

using DisplayFunction = int (*)(const char*);
using VoidFunction = void (*)();
using HandleLocallyFunction = void (*)(char*, int*);

struct Library {
  DisplayFunction display = nullptr;
  DisplayFunction display_last = nullptr;
  VoidFunction remove = nullptr;
  HandleLocallyFunction handle_locally = nullptr;
  VoidFunction deinitialize = nullptr;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) std::fprintf(stderr, "lumiscreen-host: the library lacks %s\n", name);
  return function != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::string app_key, library_file = "liblumiscreen.so";
  bool last = false, local = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--last") {
      last = true;
    } else if (argument == "--local") {
      local = true;
    } else if (argument == "--version" && i + 1 < argc) {
      std::string version = argv[++i];
      if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      library_file = "liblumiscreen.so." + version;
    } else if (argument == "--library" && i + 1 < argc) {
      library_file = argv[++i];
    } else if (!argument.empty() && argument[0] != '-' && app_key.empty()) {
      app_key = argument;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (app_key.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  void* handle = dlopen(library_file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "lumiscreen-host: cannot load %s: %s\n", library_file.c_str(), dlerror());
    return 1;
  }
  Library library;
  if (!Resolve(handle, "vsxDisplaySplashScreen", library.display) ||
      !Resolve(handle, "vsxDisplayLastSplashScreen", library.display_last) ||
      !Resolve(handle, "vsxRemoveSplashScreen", library.remove) ||
      !Resolve(handle, "vsxHandleHotspotsLocally", library.handle_locally) ||
      !Resolve(handle, "vsxDeinitialize", library.deinitialize)) {
    dlclose(handle);
    return 1;
  }

  char address[2048] = {};
  int size = sizeof address;
  if (local) library.handle_locally(address, &size);
  (last ? library.display_last : library.display)(app_key.c_str());
  library.remove();
  library.deinitialize();
  if (local && size != 0 && address[0] != 0) {
    std::printf("%s%s\n", address, size < 0 ? " (cut short)" : "");
  }
  dlclose(handle);
  return 0;
}
