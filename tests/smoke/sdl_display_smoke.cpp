// The application on the real SDL display (run under Xvfb by with_xvfb.sh):
// it opens in mode 2, runs passes, and the picture the display shows is read
// back, at the screen's own size and in a wider window with bars at the sides;
// a wake from another thread ends its wait for input, and a change that must
// wait for the next frame waits asleep.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/application.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/resource_image.h"
#include "host/screen.h"
#include "host/sdl/sdl_display.h"
#include "resources/program_resources.h"
#include "tests/smoke/the_sdl_window.h"

namespace {

const ZQFunctor* Pass(const ZQFunctor& functor) { return &functor; }

// Runs the loop until `done` says so or two seconds have passed; returns the passes run.
int RunUntil(ZQApplication& app, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  struct Watch {
    ZQApplication* app;
    const std::function<bool()>* done;
    std::chrono::steady_clock::time_point deadline;
    int passes = 0;
    void Check() {
      ++passes;
      if ((*done)() || std::chrono::steady_clock::now() > deadline) app->Quit();
    }
  } watch{&app, &done, deadline};
  const ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(&watch, &Watch::Check)));
  app.AddIdleTask(task.get());
  app.Run();
  return watch.passes;
}

TEST(SdlDisplaySmokeTest, ModeTwoOpensRunsAndShowsTheScreenScaledWithItsAspect) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
  setenv("TAMSEL_WINDOWED", "1", 1);
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseSdlDisplay();
  ZQApplication app(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  ASSERT_EQ(app.DisplayMode(), kDisplayScreen);
  ASSERT_TRUE(host::IsDisplayOpen());

  // Drawn once each run of the loop has painted the window's background.
  bool drawn = false;
  auto draw_once = [&] {
    if (drawn) return;
    drawn = true;
    host::Screen& screen = host::TheScreen();
    const std::vector<host::Rgb> green = {{10, 200, 30}};
    screen.SetPaletteEntries(100, green);
    screen.Fill(host::Region::FromRect({100, 100, 200, 150}), 100);
    screen.Fill(host::Region::FromRect({600, 0, 640, 40}), 249);
  };

  host::PresentedPicture picture;
  auto shows = [&](int width, uint32_t color, int x, int y) {
    return host::Display().ReadPresentedPicture(picture) && picture.width == width && picture.At(x, y) == color;
  };
  const int passes = RunUntil(app, [&] {
    draw_once();
    return shows(640, 0x0AC81E, 150, 125);
  });
  EXPECT_GT(passes, 1);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.At(150, 125), 0x0AC81Eu);
  EXPECT_EQ(picture.At(620, 20), 0xFF0000u);
  EXPECT_EQ(picture.At(320, 300), 0x000000u);  // the application window's black background

  // A wider window shows the screen at the same height, centred between black bars.
  SDL_Window* window = TheSdlWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 800, 480);
  drawn = false;
  RunUntil(app, [&] {
    draw_once();
    return shows(800, 0x0AC81E, 230, 125);
  });
  ASSERT_EQ(picture.width, 800);
  EXPECT_EQ(picture.At(230, 125), 0x0AC81Eu);
  EXPECT_EQ(picture.At(700, 20), 0xFF0000u);
  EXPECT_EQ(picture.At(790, 20), 0x000000u);
  EXPECT_EQ(picture.At(40, 125), 0x000000u);

  // The mouse over the window arrives at the screen's pixel under it; over a bar, at the nearest edge.
  for (std::pair<int, int> point : {std::pair{480, 400}, std::pair{20, 0}}) {
    const int window_x = point.first, screen_x = point.second;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    motion.motion.x = window_x;
    motion.motion.y = 240;
    SDL_PushEvent(&motion);
    RunUntil(app, [&] { return host::CursorPosition() == host::IntPoint{screen_x, 240}; });
    EXPECT_EQ(host::CursorPosition(), (host::IntPoint{screen_x, 240}));
  }

  // A wake from another thread ends a long wait for input (as a second copy's request does).
  RunUntil(app, [] { return true; });
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host::WakeDisplay();
  });
  const auto waiting_since = std::chrono::steady_clock::now();
  host::PumpDisplay(60000);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - waiting_since, std::chrono::seconds(30));

  // A change drawn after this frame's picture went waits for the next frame
  // asleep: the waits until then are a few, not a spin.
  host::Screen& screen = host::TheScreen();
  screen.Fill(host::Region::FromRect({300, 300, 310, 310}), 249);
  for (int i = 0; i < 1000 && !shows(800, 0xFF0000, 385, 305); ++i) host::PumpDisplay(0);
  ASSERT_TRUE(shows(800, 0xFF0000, 385, 305));
  const uint64_t frame = host::FrameAt(host::NowMilliseconds());
  screen.Fill(host::Region::FromRect({300, 300, 310, 310}), 0);
  int waits = 0;
  while (host::FrameAt(host::NowMilliseconds()) == frame && waits < 100) {
    host::PumpDisplay(host::MillisecondsToNextFrame(host::NowMilliseconds()));
    ++waits;
  }
  EXPECT_LE(waits, 4);
}

}  // namespace
