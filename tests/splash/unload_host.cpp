// A host that loads the splash library, shows a splash and then, without
// removing it, either unloads the library (dlclose) or exits at once (exit).
#include <dlfcn.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view mode = argc == 4 ? argv[3] : "";
  if (mode != "dlclose" && mode != "exit") {
    std::fputs("usage: splash_unload_host LIBRARY APPKEY dlclose|exit\n", stderr);
    return 64;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  auto display = library ? reinterpret_cast<int (*)(const char*)>(dlsym(library, "vsxDisplaySplashScreen")) : nullptr;
  if (!display) {
    std::fprintf(stderr, "splash_unload_host: %s\n", dlerror());
    return 1;
  }
  display(argv[2]);
  if (mode == "dlclose" && dlclose(library) != 0) {
    std::fprintf(stderr, "splash_unload_host: %s\n", dlerror());
    return 1;
  }
  return 0;
}
