#pragma once
// A trinket stage on the headless display: a patterned backdrop, box
// trinkets that fill their bounds with one palette index and log the script
// events they get, and an independent composition of what the stage canvas
// must hold after a frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/script/stage.h"
#include "host/bitmap.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"

// What trinkets, the backdrop and the window hooks saw, in order:
// "A mouseDown", "backdrop down 5,6", "window up".
extern std::vector<std::string> stage_log;

// Repaints from a picture of diagonal stripes (indices 20 to 23).
class PatternBackdrop : public ZQBackdrop {
 public:
  PatternBackdrop(int32_t width, int32_t height);
  ZQCanvas* Canvas() override { return &picture_; }
  // Copies the picture within the region; reports the region's bounds.
  int DrawRegion(ZQCanvas& target, const ZQRegion& region, ZQRect& painted) override;
  void SetPalette(const ZQPalette& palette) override { picture_.SetPalette(palette); }
  static uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>(20 + ((x + y) / 7) % 4); }

 private:
  ZQMemCanvas picture_;
};

class BoxTrinket : public ZQTrinket {
 public:
  static constexpr const char* kClassName = "BoxTrinket";
  // The script events a box logs.
  static const std::vector<std::string>& LoggedEvents();

  BoxTrinket(ZQTrinketStage* stage, std::string name, const ZQRect& bounds, uint8_t color, int32_t z = 0,
             int32_t redraw_mode = kRedrawExactRegion);
  BoxTrinket(const BoxTrinket& other);
  ~BoxTrinket() override { --alive; }
  // Boxes not yet deleted.
  static int alive;

  ZQScriptObject* Clone() override;
  void Draw() override;
  void Tick() override;
  // While on_tick is set: at `tick_at` on the stage clock, else every frame.
  uint32_t MillisecondsUntilTick(uint32_t clock) const override;

  // A native handler's body: logs the name.
  void LogName() { stage_log.push_back(name); }

  std::string name;
  uint8_t color;
  int draws = 0;
  // Run by Tick, and by the script event handler after the event is logged.
  std::function<void(BoxTrinket&)> on_tick;
  std::optional<uint32_t> tick_at;
  std::map<std::string, std::function<void(BoxTrinket&)>> on_event;

 private:
  // Binds a handler to each logged script event.
  void BindEvents();
  void ScriptEvent(ZQValue event_index);
};

// Where the mouse rests unless a test moves it.
inline const ZQPoint kRestingMouse(630, 470);

class StageTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the stage by one with the client rectangle and canvas size given (negative: the rectangle's).
  ZQTrinketStage& MakeStage(const ZQRect& rect, int32_t width = -1, int32_t height = -1, bool page_flip = false);
  // Replaces the application by one in exclusive full screen.
  void UseExclusiveDisplay();
  ZQTrinketStage& Stage() { return *stage_; }
  // A box that the stage owns.
  BoxTrinket* Box(const std::string& name, const ZQRect& bounds, uint8_t color = 40, int32_t z = 0);
  // Backdrop and window hooks that log.
  void LogBackdropHooks();
  // Delivers a mouse message (down, up, move or double click) at a point of
  // the stage window to the window's event slot, as the window would.
  void Send(uint32_t message, int x, int y);
  void Click(int x, int y);
  void Down(int x, int y) { Send(host::kWmLButtonDown, x, y); }
  void Up(int x, int y) { Send(host::kWmLButtonUp, x, y); }
  void Move(int x, int y) { Send(host::kWmMouseMove, x, y); }
  // Delivers a key down of the virtual key to the stage, as the window would.
  void Key(uintptr_t key);
  void LogWindowHooks();

  std::unique_ptr<ZQApplication> app_;
  ZQOwned<ZQTrinketStage> stage_;
};

// What the stage canvas must show: the backdrop pattern, then every visible
// trinket at or above the lowest drawn z from the bottom of the list up, each
// a box of its colour, cut to its move limits when it clips to them.
host::Bitmap ComposeStage(ZQTrinketStage& stage);
// Whether the stage canvas holds exactly the composition; on a mismatch both
// pictures are written as PNG files beside the test log.
::testing::AssertionResult CanvasMatchesComposition(ZQTrinketStage& stage);
// Whether the stage window shows what the canvas holds, over the whole window.
::testing::AssertionResult WindowMatchesCanvas(ZQTrinketStage& stage);
// Whether the screen shows the composition (a stage that flips pages over the whole screen).
::testing::AssertionResult ScreenMatchesComposition(ZQTrinketStage& stage);
