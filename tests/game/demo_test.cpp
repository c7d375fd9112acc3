// The demo data tree as a player first sees it: Tamsel run headless in the
// tree shows the first scene, whose picture and brightened palette must be
// exactly those the demo's sources draw, with the bird flapping its wings at
// its place above the garden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "engine/platform/canvas.h"
#include "engine/script/color_tables.h"
#include "game/app/palette_filter.h"
#include "host/palette.h"
#include "tests/support/temp_folder.h"
#include "tools/png/png_file.h"

namespace {

// Where the bird's animation stands (the position stored in its resource).
constexpr int kBirdX = 250;
constexpr int kBirdY = 45;

// Pixels of `screen` that differ from the scene with `bird` drawn over it
// (index 0 of the bird is transparent).
int DifferingPixels(const host::Bitmap& screen, const host::Bitmap& scene, const host::Bitmap& bird) {
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t expected = scene.PixelAt(x, y);
      const int bx = x - kBirdX;
      const int by = y - kBirdY;
      if (bx >= 0 && by >= 0 && bx < bird.Width() && by < bird.Height() && bird.PixelAt(bx, by) != 0) {
        expected = bird.PixelAt(bx, by);
      }
      differing += screen.PixelAt(x, y) != expected;
    }
  }
  return differing;
}

TEST(DemoTree, TheFirstSceneIsTheHouseAndGarden) {
  TempFolder output;
  const std::string shot = output.File("first.png");
  const std::string command = std::string("cd '") + TAMSEL_DEMO_TREE + "' && '" + TAMSEL_PROGRAM +
                              "' --headless --say --run-for 3000 --shot 2000:'" + shot + "' > '" +
                              output.File("said.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(output.Read("said.txt"), "Bem-vindo ao jardim!\n");

  host::Bitmap screen, scene;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(shot, screen, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(std::string(TAMSEL_DEMO_WORK) + "/scene.png", scene, error)) << error;
  ASSERT_EQ(screen.Width(), 640);
  ASSERT_EQ(screen.Height(), 480);
  // The bird shows one of its six wing-beat frames over the scene.
  int fewest = 640 * 480;
  for (int frame = 0; frame < 6; ++frame) {
    host::Bitmap bird;
    const std::string bird_file = std::string(TAMSEL_DEMO_WORK) + "/bird_" + std::to_string(frame) + ".png";
    ASSERT_TRUE(ReadIndexedPng(bird_file, bird, error)) << error;
    fewest = std::min(fewest, DifferingPixels(screen, scene, bird));
  }
  EXPECT_EQ(fewest, 0) << "the screen is not the scene with a frame of the bird; it is " << shot;

  // The scene's palette resource, as the game brightens it.
  ZQPalette expected;
  std::ifstream palette_file(std::string(TAMSEL_DEMO_WORK) + "/scene.rrgb", std::ios::binary);
  const std::string rrgb{std::istreambuf_iterator<char>(palette_file), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(ReadPaletteData(std::span(reinterpret_cast<const uint8_t*>(rrgb.data()), rrgb.size()), expected));
  BrightenPalette(expected, 0);
  for (int i = 0; i < 256; ++i) {
    const host::Rgb shown = screen.Colors()[static_cast<size_t>(i)];
    const host::Rgb wanted = host::IsStaticIndex(i) ? host::StandardStaticColor(i)
                                                    : host::Rgb{static_cast<uint8_t>(expected[i].Red() >> 8),
                                                                static_cast<uint8_t>(expected[i].Green() >> 8),
                                                                static_cast<uint8_t>(expected[i].Blue() >> 8)};
    EXPECT_EQ(shown, wanted) << "entry " << i;
  }
}

}  // namespace
