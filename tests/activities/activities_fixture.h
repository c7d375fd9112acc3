#pragma once
// The learning activities on a headless stage with a fake clock: the game
// objects' fixture, with bitmap fonts served by id through the font cache,
// the activity classes registered, and mouse input delivered as the device
// gives it (moves and button presses), so that the stage, its capture and
// the mouse position that activities read all see the same pointer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/objects/objects_fixture.h"

class ZQCanvas;

// An animation of one frame, `width` by `height` pixels of palette index
// `index`, whose one sequence is `entries` (an end entry is added), stored at `position`.
ZQAseq BlockAseq(int width, int height, uint8_t index, std::vector<ZQAseqEntry> entries, ZQPoint position);

// Fonts the fixture serves. Digits, '+', 'x', the letters C, H and O and the
// division sign are 3 pixels wide and 5 high with a pen advance of 4; the
// ascent is 6 (a blank row above the glyphs) and the descent 1.
inline constexpr int16_t kMainFont = 20;
// kMainFont with the plus's ink 2 pixels right of its pen.
inline constexpr int16_t kSpacedPlusFont = 22;
// The digits 2 pixels wide and 3 high, advance 3, ascent 3, descent 1.
inline constexpr int16_t kSmallFont = 21;
// Every character from 0x21 up a block 2 pixels wide and 3 high on the
// baseline, advance 3; the blank 3 pixels of nothing; ascent 3, descent 1,
// leading 1. The id is the word tiles' font.
inline constexpr int16_t kBlockFont = 1160;
inline constexpr int32_t kBlockAdvance = 3;

// The pixels of the canvas within `rect`: '#' for palette index `ink`, '.' for any other.
std::vector<std::string> InkRows(const ZQCanvas& canvas, const ZQRect& rect, uint8_t ink);
// Every pixel of `ink` on the canvas lies inside `rect`.
bool AllInkInside(const ZQCanvas& canvas, const ZQRect& rect, uint8_t ink);

class ActivitiesTest : public ObjectsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device delivers the input, then every message it queued is dispatched.
  void Deliver(const std::function<void()>& input);
  // The mouse as a player moves it; each handled before the call returns.
  void MoveMouse(int x, int y);
  void Press(int x, int y);
  void Release(int x, int y);
  void Click(int x, int y);
  // Two clicks close enough in time and place to be a double click.
  void DoubleClick(int x, int y);
  // Press at `from`, move to `to` in two steps, release there.
  void Drag(int from_x, int from_y, int to_x, int to_y);

  // Draws the stage's frame.
  void Frame();

  // Serves `text` as TEXT resource `id`, followed by `padding` zero bytes.
  static void AddText(int16_t id, const std::string& text, size_t padding = 0);
  // Serves no TEXT resource from now on.
  static void ForgetTexts();
};
