#include "tests/activities/activities_fixture.h"

#include <map>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/stream.h"
#include "engine/script/text.h"
#include "game/app/activity_classes.h"
#include "game/app/font_cache.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "tests/support/nfnt_test_font.h"

namespace {

std::map<int16_t, std::vector<uint8_t>>& Fonts() {
  static std::map<int16_t, std::vector<uint8_t>> fonts;
  return fonts;
}

ZQIStream* LoadFont(int16_t id) {
  auto found = Fonts().find(id);
  if (found == Fonts().end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

std::vector<uint8_t> MainFont() {
  NfntFont font = TestNfntFont(255, 6, 1);
  auto glyph = [&font](unsigned char c, std::vector<std::string> rows) {
    rows.insert(rows.begin(), "...");  // room above, as fonts have
    rows.emplace_back("...");          // the descent
    font.glyphs[c] = TestNfntGlyph(4, 1, std::move(rows));
  };
  glyph('0', {"###", "#.#", "#.#", "#.#", "###"});
  glyph('1', {".#.", "##.", ".#.", ".#.", "###"});
  glyph('2', {"###", "..#", "###", "#..", "###"});
  glyph('3', {"###", "..#", ".##", "..#", "###"});
  glyph('4', {"#.#", "#.#", "###", "..#", "..#"});
  glyph('5', {"###", "#..", "###", "..#", "###"});
  glyph('6', {"###", "#..", "###", "#.#", "###"});
  glyph('7', {"###", "..#", ".#.", ".#.", ".#."});
  glyph('8', {"###", "#.#", "###", "#.#", "###"});
  glyph('9', {"###", "#.#", "###", "..#", "###"});
  glyph('+', {"...", ".#.", "###", ".#.", "..."});
  glyph('x', {"...", "#.#", ".#.", "#.#", "..."});
  glyph('C', {"###", "#..", "#..", "#..", "###"});
  glyph('H', {"#.#", "#.#", "###", "#.#", "#.#"});
  glyph('O', {"###", "#.#", "#.#", "#.#", "###"});
  glyph(0xD6, {".#.", "...", "###", "...", ".#."});
  font.glyphs[' '] = TestNfntGlyph(4, 1, std::vector<std::string>(7, "..."));
  return WriteNfnt(font, false);
}

std::vector<uint8_t> SmallFont() {
  NfntFont font = TestNfntFont(255, 3, 1);
  auto glyph = [&font](char c, std::vector<std::string> rows) {
    rows.emplace_back("..");
    font.glyphs[static_cast<unsigned char>(c)] = TestNfntGlyph(3, 1, std::move(rows));
  };
  glyph('0', {"##", "##", "##"});
  glyph('1', {".#", ".#", ".#"});
  glyph('2', {"#.", ".#", "##"});
  return WriteNfnt(font, false);
}

}  // namespace

std::vector<std::string> InkRows(const ZQCanvas& canvas, const ZQRect& rect, uint8_t ink) {
  const host::Bitmap& pixels = static_cast<const ZQMemCanvas&>(canvas).Pixels();
  std::vector<std::string> rows;
  for (int y = rect.Top(); y < rect.Bottom(); ++y) {
    std::string row;
    for (int x = rect.Left(); x < rect.Right(); ++x) row += pixels.PixelAt(x, y) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

bool AllInkInside(const ZQCanvas& canvas, const ZQRect& rect, uint8_t ink) {
  const host::Bitmap& pixels = static_cast<const ZQMemCanvas&>(canvas).Pixels();
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      if (pixels.PixelAt(x, y) == ink && !rect.ContainsPoint(ZQPoint(x, y))) return false;
    }
  }
  return true;
}

void ActivitiesTest::SetUp() {
  ObjectsTest::SetUp();
  Fonts()[kMainFont] = MainFont();
  Fonts()[kSmallFont] = SmallFont();
  SetFontLoaderHook(LoadFont);
  RText::SetFontHook([](int32_t id) { return GetFontById(static_cast<int16_t>(id)); });
  RText::SetFontReleaseHook(ReleaseFont);
  RegisterActivityClasses();
}

void ActivitiesTest::TearDown() {
  UnregisterActivityClasses();
  ObjectsTest::TearDown();
  EXPECT_EQ(CachedFontCount(), 0) << "every object gave its fonts back";
  DestroyFontCache();
  RText::SetFontHook(nullptr);
  RText::SetFontReleaseHook(nullptr);
  SetFontLoaderHook(nullptr);
  Fonts().clear();
  host::ResetInputState();
}

void ActivitiesTest::Handle() {
  struct Driver {
    ZQApplication* application;
    void Run() {
      if (!host::HasQueuedMessages()) application->Quit();
    }
  } driver{app_.get()};
  const ZQMemberBinder<Driver> body(&driver, &Driver::Run);
  ZQIdleTask task(&body, UINT32_MAX);
  app_->AddIdleTask(&task);
  app_->Run();
  app_->RemoveIdleTask(&task);
}

void ActivitiesTest::MoveMouse(int x, int y) {
  host::DeliverMouseMove({x, y});
  Handle();
}

void ActivitiesTest::Press(int x, int y) {
  host::DeliverMouseMove({x, y});
  host::DeliverMouseButton(host::MouseButton::kLeft, true);
  Handle();
}

void ActivitiesTest::Release(int x, int y) {
  host::DeliverMouseMove({x, y});
  host::DeliverMouseButton(host::MouseButton::kLeft, false);
  Handle();
  // Later presses are separate clicks, not the second half of a double click.
  host::AdvanceFakeClock(host::kDoubleClickMilliseconds + 1);
}

void ActivitiesTest::Click(int x, int y) {
  Press(x, y);
  Release(x, y);
}

void ActivitiesTest::DoubleClick(int x, int y) {
  host::DeliverMouseMove({x, y});
  for (int press = 0; press < 2; ++press) {
    host::DeliverMouseButton(host::MouseButton::kLeft, true);
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
  }
  Handle();
  host::AdvanceFakeClock(host::kDoubleClickMilliseconds + 1);
}

void ActivitiesTest::Drag(int from_x, int from_y, int to_x, int to_y) {
  Press(from_x, from_y);
  MoveMouse((from_x + to_x) / 2, (from_y + to_y) / 2);
  MoveMouse(to_x, to_y);
  Release(to_x, to_y);
}

void ActivitiesTest::Frame() { Tick(10); }
