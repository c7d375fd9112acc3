#pragma once
// The activities that take their content from TEXT resources, on a headless
// stage with a fake clock: texts, animations and fonts served by id from
// memory through the game's own font cache, the classes registered as the
// game registers them, scripts, mouse input sent to the stage, and a log of
// the script events the activities fire.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"

// The font of every test here: each character from 0x21 up is a block 2
// pixels wide and 3 high on the baseline, 3 pixels apart (ascent 3, descent
// 1, leading 1); the blank is 3 pixels of nothing.
inline constexpr int16_t kBlockFontId = 1160;
inline constexpr int32_t kBlockAdvance = 3;

class TextActivityTest : public ObjectsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves `text` as TEXT resource `id`, followed by `padding` zero bytes.
  static void AddText(int16_t id, const std::string& text, size_t padding = 0);
  // The pixels of the stage's backdrop picture.
  ZQCanvas& Backdrop();
};
