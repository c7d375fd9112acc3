// The game on the real SDL display (run under Xvfb by with_xvfb.sh), in the
// demo data tree: the first scene reaches the window, and the picture the
// display presents is the screen seen through its palette.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/png_file.h"
#include "engine/platform/application.h"
#include "engine/platform/win_main.h"
#include "game/app/game_main.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/freetype/freetype_fonts.h"
#include "host/resource_image.h"
#include "host/screen.h"
#include "host/sdl/sdl_display.h"
#include "resources/program_resources.h"

namespace {

uint32_t ShownColor(int x, int y) {
  const host::Screen& screen = host::TheScreen();
  const host::Rgb c = screen.SystemPalette()[screen.PixelAt(x, y)];
  return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
}

// The corner of the scene where the bird flaps its wings, which the check of
// the picture passes over.
bool UnderTheBird(int x, int y) { return x >= 250 && x < 320 && y >= 45 && y < 100; }

// Whether the screen holds the scene's picture and the display presents it.
bool PresentsTheScene(const host::Bitmap& scene, host::PresentedPicture& picture) {
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) {
      if (!UnderTheBird(x, y) && host::TheScreen().PixelAt(x, y) != scene.PixelAt(x, y)) return false;
    }
  }
  if (!host::Display().ReadPresentedPicture(picture) || picture.width != 640 || picture.height != 480) return false;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (picture.At(x, y) != ShownColor(x, y)) return false;
    }
  }
  return true;
}

TEST(GameSmokeTest, TheFirstSceneIsPresented) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
  host::Bitmap scene;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(TAMSEL_DEMO_SCENE, scene, error)) << error;
  setenv("TAMSEL_WINDOWED", "1", 1);
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseSdlDisplay();
  host::UseFreeTypeFonts();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(TAMSEL_DEMO_TREE);

  struct Watch {
    explicit Watch(const host::Bitmap& picture) : scene(picture) {}
    const host::Bitmap& scene;
    host::PresentedPicture presented_picture;
    bool presented = false;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ZQOwned<ZQIdleTask> task;
    void Check() {
      presented = PresentsTheScene(scene, presented_picture);
      if (presented || std::chrono::steady_clock::now() > deadline) GetApplication()->Quit();
    }
  } watch(scene);
  GameStart start;
  start.seed = 1;
  start.before_loop = [&watch] {
    const ZQMemberBinder<Watch> check(&watch, &Watch::Check);
    watch.task = MakeOwned<ZQIdleTask>(&check);
    GetApplication()->AddIdleTask(watch.task.get());
  };
  start.after_loop = [&watch] { watch.task.reset(); };
  SetGameStart(std::move(start));
  EXPECT_EQ(ZQWinMain(RunGame, {}, false), 0);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(watch.presented) << "the scene never reached the window";
}

}  // namespace
