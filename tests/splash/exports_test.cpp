// The shared library as a host sees it: exactly five exported functions, each
// callable through dlopen, none of which hangs or fails loudly without a display.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "splash/store.h"
#include "tests/support/temp_folder.h"

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> symbols;
  std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    size_t last = text.find_last_of(' ');
    std::string name = text.substr(last + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) symbols.insert(name);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  return symbols;
}

TEST(LibraryExports, ExactlyTheFiveFunctions) {
  EXPECT_EQ(DefinedDynamicSymbols(LUMISCREEN_LIBRARY),
            (std::set<std::string>{"vsxDeinitialize", "vsxDisplayLastSplashScreen", "vsxDisplaySplashScreen",
                                   "vsxHandleHotspotsLocally", "vsxRemoveSplashScreen"}));
}

TEST(LibraryExports, CallableThroughDlopenWithoutADisplay) {
  TempFolder folder;
  ::setenv("LUMISCREEN_STORE", folder.File("store.db").c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // shows nothing anybody sees: refused

  void* handle = ::dlopen(LUMISCREEN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  auto display = reinterpret_cast<int (*)(const char*)>(::dlsym(handle, "vsxDisplaySplashScreen"));
  auto display_last = reinterpret_cast<int (*)(const char*)>(::dlsym(handle, "vsxDisplayLastSplashScreen"));
  auto remove = reinterpret_cast<void (*)()>(::dlsym(handle, "vsxRemoveSplashScreen"));
  auto handle_locally = reinterpret_cast<void (*)(char*, int*)>(::dlsym(handle, "vsxHandleHotspotsLocally"));
  auto deinitialize = reinterpret_cast<void (*)()>(::dlsym(handle, "vsxDeinitialize"));
  ASSERT_TRUE(display && display_last && remove && handle_locally && deinitialize);

  char buffer[8] = "xxxxxxx";
  int size = sizeof buffer;
  handle_locally(buffer, &size);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(display("App"), 0);
  remove();
  EXPECT_EQ(display_last(nullptr), 0);
  remove();
  deinitialize();
  EXPECT_EQ(size, 8);  // nothing was shown, so nothing was handed back
  EXPECT_EQ(::dlclose(handle), 0);

  // The display call made the store and its keys, and wrote no view.
  lumiscreen::cVSXStore store;
  ASSERT_TRUE(store.OpenStore(folder.File("store.db")));
  EXPECT_TRUE(store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs"));
  EXPECT_TRUE(store.RecentlySeen().empty());
}

}  // namespace
