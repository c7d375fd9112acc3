/*
 * Builds small bitmap fonts in memory, serves them and test texts as resources by id, and turns
 * pointer coordinates into device input for the activities under test. SetUp fills the font map
 * and installs the loader before registering the activity classes, so a lookup goes from the
 * services through the loader to the bytes in the two static maps. Every mouse helper goes through
 * Deliver, which empties the message queue before returning, so a test can check results at once.
 * TearDown checks for unreturned fonts, then empties the shared maps.
 */
#include "tests/activities/activities_fixture.h"

#include <map>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/input.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/services.h"
#include "engine/script/text.h"
#include "game/activities/activity_classes.h"
#include "game/base/font_cache.h"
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

// An unknown id yields null rather than an empty stream; a known one yields a newly allocated
// stream given the stored bytes and their size.
ZQIStream* Serve(const std::map<int16_t, std::vector<uint8_t>>& resources, int16_t id) {
  auto found = resources.find(id);
  if (found == resources.end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

ZQIStream* LoadFontOrText(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  if (type == "NFNT") return Serve(Fonts(), id);
  return type == "TEXT" ? Serve(Texts(), id) : nullptr;
}

// `plus_offset` places the plus's image: 1 at the pen, as every other glyph.
std::vector<uint8_t> MainFont(int plus_offset) {
  // Each glyph passed to the lambda has five rows; the blank ones added above and below make
  // seven, matching ascent 6 plus descent 1.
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
  // Must follow the '+' glyph, whose assignment replaces the whole entry. An offset of 3 instead
  // of 1 moves the ink 2 pixels right.
  font.glyphs['+'].offset = plus_offset;
  glyph('x', {"...", "#.#", ".#.", "#.#", "..."});
  glyph('C', {"###", "#..", "#..", "#..", "###"});
  glyph('H', {"#.#", "#.#", "###", "#.#", "#.#"});
  glyph('O', {"###", "#.#", "#.#", "#.#", "###"});
  glyph(0xD6, {".#.", "...", "###", "...", ".#."});
  // The blank bypasses the lambda, so it supplies all seven rows itself.
  font.glyphs[' '] = TestNfntGlyph(4, 1, std::vector<std::string>(7, "..."));
  return WriteNfnt(font, false);
}

std::vector<uint8_t> SmallFont() {
  NfntFont font = TestNfntFont(255, 3, 1);
  // No row is added above here: three rows of ink plus one of descent make the four that ascent 3
  // and descent 1 need.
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

ZQAseq BlockAseq(int width, int height, uint8_t index, std::vector<ZQAseqEntry> entries, ZQPoint position) {
  const std::vector<uint8_t> pixels(static_cast<size_t>(width * height), index);
  std::vector<ZQSpriteFrame> frames{*EncodeFrame(pixels.data(), width, width, height, 0)};
  // Callers pass their entries without an end marker, since it is appended here.
  entries.push_back(kEnd);
  std::optional<ZQAseq> aseq =
      ZQAseq::Compose(10, ZQAseqPosition{position.X(), position.Y(), 0}, {std::move(entries)}, std::move(frames));
  EXPECT_TRUE(aseq.has_value());
  return *aseq;
}

// The right and bottom edges are excluded, so a rect 2 wide and 3 high gives three strings of two
// characters. The cast is unchecked: the canvas must be a ZQMemCanvas.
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

// Scans the whole canvas, not just the rect, and is also true when no pixel has the ink at all.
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
  // The program in the foreground, as a player sees it: its windows take the mouse.
  app_->OnActivateApp();
  Fonts()[kMainFont] = MainFont(1);
  Fonts()[kSpacedPlusFont] = MainFont(3);
  Fonts()[kSmallFont] = SmallFont();
  Fonts()[kBlockFont] = BlockFont();
  ZQServices services;
  services.load_resource = LoadFontOrText;
  services.get_font = GetFontById;
  services.release_font = ReleaseFont;
  services.share_font = ShareFont;
  InstallServices(services);
  RegisterActivityClasses();
}

void ActivitiesTest::TearDown() {
  UnregisterActivityClasses();
  ObjectsTest::TearDown();
  // Counted after the base teardown, so fonts released during it are included, and before the
  // cache is destroyed, which would hide any still held.
  EXPECT_EQ(CachedFontCount(), 0) << "every object gave its fonts back";
  DestroyFontCache();
  // The maps are static and outlive the fixture, so entries left here would still be served in the
  // next test.
  Fonts().clear();
  Texts().clear();
  host::ResetInputState();
}

void ActivitiesTest::Deliver(const std::function<void()>& input) {
  input();
  // What a pass of the application's loop does with each message. (The loop
  // itself lets go of queued input and of the mouse whenever it starts.)
  host::Message message;
  // Runs until the queue is empty, so messages that a handler queues are dispatched in this same
  // call.
  while (host::TakeMessage(message)) {
    const ZQDispatchScope dispatch;
    // Set before dispatch so that handlers asking for the current event get the message being
    // handled.
    SetCurrentEvent(message);
    host::DispatchMessage(message);
  }
}

void ActivitiesTest::MoveMouse(int x, int y) {
  Deliver([x, y] { host::DeliverMouseMove({x, y}); });
}

void ActivitiesTest::Press(int x, int y) {
  Deliver([x, y] {
    // The button call carries no position, so the pointer has to be moved to the point first.
    host::DeliverMouseMove({x, y});
    host::DeliverMouseButton(host::MouseButton::kLeft, true);
  });
}

void ActivitiesTest::Release(int x, int y) {
  Deliver([x, y] {
    host::DeliverMouseMove({x, y});
    host::DeliverMouseButton(host::MouseButton::kLeft, false);
  });
  // Later presses are separate clicks, not the second half of a double click.
  host::AdvanceFakeClock(host::kDoubleClickMilliseconds + 1);
}

void ActivitiesTest::Click(int x, int y) {
  Press(x, y);
  Release(x, y);
}

// Both clicks go into one Deliver with the clock standing still between them. Calling Click twice
// would not do, as Release moves the clock past the double click time.
void ActivitiesTest::DoubleClick(int x, int y) {
  Deliver([x, y] {
    host::DeliverMouseMove({x, y});
    for (int press = 0; press < 2; ++press) {
      host::DeliverMouseButton(host::MouseButton::kLeft, true);
      host::DeliverMouseButton(host::MouseButton::kLeft, false);
    }
  });
  host::AdvanceFakeClock(host::kDoubleClickMilliseconds + 1);
}

void ActivitiesTest::Drag(int from_x, int from_y, int to_x, int to_y) {
  Press(from_x, from_y);
  // The halfway point uses integer division: a drag from (403, 205) to (103, 105) passes through
  // (253, 155).
  MoveMouse((from_x + to_x) / 2, (from_y + to_y) / 2);
  MoveMouse(to_x, to_y);
  Release(to_x, to_y);
}

void ActivitiesTest::Frame() { Tick(10); }

// Replaces any text already under this id. No terminator is added unless padding asks for one:
// "abc" with a padding of 2 is stored as five bytes.
void ActivitiesTest::AddText(int16_t id, const std::string& text, size_t padding) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(bytes.size() + padding, 0);
  Texts()[id] = std::move(bytes);
}

void ActivitiesTest::ForgetTexts() { Texts().clear(); }
