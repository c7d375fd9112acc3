#include "tests/activities/activities_fixture.h"

#include <map>
#include <utility>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/stream.h"
#include "engine/script/text.h"
#include "game/app/activity_classes.h"
#include "game/app/font_cache.h"
#include "game/app/text_resource.h"
#include "host/clock.h"
#include "host/input_events.h"
#include "host/message_queue.h"
#include "tests/support/nfnt_test_font.h"

namespace {

std::map<int16_t, std::vector<uint8_t>>& Fonts() {
  static std::map<int16_t, std::vector<uint8_t>> fonts;
  return fonts;
}

std::map<int16_t, std::vector<uint8_t>>& Texts() {
  static std::map<int16_t, std::vector<uint8_t>> texts;
  return texts;
}

ZQIStream* Serve(const std::map<int16_t, std::vector<uint8_t>>& resources, int16_t id) {
  auto found = resources.find(id);
  if (found == resources.end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

ZQIStream* LoadFont(int16_t id) { return Serve(Fonts(), id); }
ZQIStream* LoadText(int16_t id) { return Serve(Texts(), id); }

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

std::vector<uint8_t> BlockFont() {
  NfntFont font = TestNfntFont(255, 3, 1);
  // kernMax is -1: an offset of 1 puts each image at the pen.
  for (int c = 0x21; c <= 0xFF; ++c) {
    font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(kBlockAdvance, 1, {"##", "##", "##", ".."});
  }
  font.glyphs[' '] = TestNfntGlyph(kBlockAdvance, 1, {"..", "..", "..", ".."});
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
  Fonts()[kBlockFont] = BlockFont();
  SetFontLoaderHook(LoadFont);
  RText::SetFontHook([](int32_t id) { return GetFontById(static_cast<int16_t>(id)); });
  RText::SetFontReleaseHook(ReleaseFont);
  RText::SetFontShareHook(ShareFont);
  SetTextResourceLoader(LoadText);
  RegisterActivityClasses();
}

void ActivitiesTest::TearDown() {
  UnregisterActivityClasses();
  ObjectsTest::TearDown();
  EXPECT_EQ(CachedFontCount(), 0) << "every object gave its fonts back";
  DestroyFontCache();
  RText::SetFontHook(nullptr);
  RText::SetFontReleaseHook(nullptr);
  RText::SetFontShareHook(nullptr);
  SetFontLoaderHook(nullptr);
  SetTextResourceLoader(nullptr);
  Fonts().clear();
  Texts().clear();
  host::ResetInputState();
}

namespace {

std::function<void()> MoveStep(int x, int y) {
  return [x, y] { host::DeliverMouseMove({x, y}); };
}

std::function<void()> ButtonStep(int x, int y, bool down) {
  return [x, y, down] {
    host::DeliverMouseMove({x, y});
    host::DeliverMouseButton(host::MouseButton::kLeft, down);
  };
}

// Later presses are separate clicks, not the second half of a double click.
void KeepClicksApart() { host::AdvanceFakeClock(host::kDoubleClickMilliseconds + 1); }

}  // namespace

void ActivitiesTest::Play(std::vector<std::function<void()>> steps) {
  struct Stepper {
    ZQApplication* application;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    void Step() {
      if (host::HasQueuedMessages()) return;
      if (next == steps.size()) return application->Quit();
      steps[next++]();
    }
  } stepper{app_.get(), std::move(steps)};
  const ZQMemberBinder<Stepper> body(&stepper, &Stepper::Step);
  ZQIdleTask task(&body, UINT32_MAX);
  app_->AddIdleTask(&task);
  app_->Run();
  app_->RemoveIdleTask(&task);
}

void ActivitiesTest::MoveMouse(int x, int y) { Play({MoveStep(x, y)}); }

void ActivitiesTest::Click(int x, int y) {
  Play({ButtonStep(x, y, true), ButtonStep(x, y, false)});
  KeepClicksApart();
}

void ActivitiesTest::DoubleClick(int x, int y) {
  Play({ButtonStep(x, y, true), ButtonStep(x, y, false), ButtonStep(x, y, true), ButtonStep(x, y, false)});
  KeepClicksApart();
}

void ActivitiesTest::Drag(int from_x, int from_y, int to_x, int to_y, const std::function<void()>& held) {
  std::vector<std::function<void()>> steps = {ButtonStep(from_x, from_y, true),
                                              MoveStep((from_x + to_x) / 2, (from_y + to_y) / 2), MoveStep(to_x, to_y)};
  if (held) steps.push_back(held);
  steps.push_back(ButtonStep(to_x, to_y, false));
  Play(std::move(steps));
  KeepClicksApart();
}

void ActivitiesTest::Frame() { Tick(10); }

void ActivitiesTest::AddText(int16_t id, const std::string& text, size_t padding) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(bytes.size() + padding, 0);
  Texts()[id] = std::move(bytes);
}
