// The splash in a real SDL window beside a host that uses SDL itself (run under
// Xvfb by with_xvfb.sh): SDL's one event queue serves both, and each keeps its
// own window's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "splash/library.h"
#include "splash/sdl_window_backend.h"
#include "tests/splash/splash_fixtures.h"

namespace {

// The windows SDL has that are not `except`.
SDL_Window* OtherWindow(SDL_Window* except) {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && window != except) return window;
  }
  return nullptr;
}

SDL_Event KeyDown(SDL_Window* window, SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  return event;
}

SDL_Event Button(SDL_Window* window, Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  return event;
}

class SplashBesideAnSdlHost : public testing::Test {
 protected:
  // The host starts SDL once, as hosts do: SDL's X11 driver does not always
  // come back after SDL_Quit once another thread has used it.
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    host_window_ = SDL_CreateWindow("host", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(host_window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (host_window_) SDL_DestroyWindow(host_window_);
  }

  SDL_Window* host_window_ = nullptr;
};

TEST_F(SplashBesideAnSdlHost, EachTakesOnlyItsOwnWindowsEvents) {
  splash_test::StoreFixture f;
  ASSERT_TRUE(lumiscreen::WriteApp(f.store.Registry(), "App", 1));
  lumiscreen::RecordSpec spec = f.Eligible("A");
  spec.duration_ms = 30000;
  spec.hotspots = {{"1", "http://splash.example/", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, std::nullopt, std::nullopt}};
  ASSERT_TRUE(lumiscreen::WriteRecord(f.store.Registry(), spec));
  lumiscreen::cVSXObject library(
      {[] { return std::make_unique<lumiscreen::cVSXSdlBackend>(); }, [&f] { return f.StorePath(); }});
  char address[64];
  int size = sizeof address;
  library.HandleHotspotsLocally(address, &size);

  library.DisplaySplashScreen("App", false);
  SDL_Window* splash = OtherWindow(host_window_);
  ASSERT_NE(splash, nullptr) << "no splash shown";

  // Esc for the host's window: the splash goes on, and the host finds its key.
  SDL_Event escape = KeyDown(host_window_, SDLK_ESCAPE);
  SDL_PushEvent(&escape);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A click on the splash's hot spot ends it and hands back its address.
  SDL_Event press = Button(splash, SDL_MOUSEBUTTONDOWN, 10, 10);
  SDL_Event release = Button(splash, SDL_MOUSEBUTTONUP, 10, 10);
  SDL_PushEvent(&press);
  SDL_PushEvent(&release);
  library.RemoveSplashScreen();
  EXPECT_STREQ(address, "http://splash.example/");

  SDL_Event left[8];
  int count = SDL_PeepEvents(left, 8, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  ASSERT_EQ(count, 1) << "only the host's key stays in SDL's queue";
  EXPECT_EQ(left[0].key.windowID, SDL_GetWindowID(host_window_));
  EXPECT_EQ(left[0].key.keysym.sym, SDLK_ESCAPE);
}

TEST_F(SplashBesideAnSdlHost, AWindowLargerThanTheScreenStartsOnIt) {
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &screen), 0);
  lumiscreen::cVSXSdlBackend backend;
  ASSERT_TRUE(backend.Open());
  for (auto [width, height] : {std::pair{200, 100}, {screen.w + 300, screen.h + 200}}) {
    ASSERT_TRUE(backend.CreateWindow(width, height));
    SDL_Window* window = OtherWindow(host_window_);
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, std::max(screen.x, screen.x + (screen.w - width) / 2)) << width;
    EXPECT_EQ(y, std::max(screen.y, screen.y + (screen.h - height) / 2)) << height;
    backend.Close();
  }
}

}  // namespace
