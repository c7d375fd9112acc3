// The demo data tree as a player first sees it: Tamsel run headless in the
// tree shows the first scene, whose picture and brightened palette must be
// exactly those the demo's sources draw.
#include <gtest/gtest.h>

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
  ASSERT_TRUE(ReadIndexedPng(TAMSEL_DEMO_SCENE, scene, error)) << error;
  ASSERT_EQ(screen.Width(), 640);
  ASSERT_EQ(screen.Height(), 480);
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) differing += screen.PixelAt(x, y) != scene.PixelAt(x, y);
  }
  EXPECT_EQ(differing, 0) << "pixels differ from the scene's; the screen is " << shot;

  // The scene's palette resource, as the game brightens it.
  ZQPalette expected;
  std::ifstream palette_file(TAMSEL_DEMO_PALETTE, std::ios::binary);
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
