/*
 * Runs text activities on content held in memory: two function-local statics, a map of texts by id
 * and one font record, stand behind the loader functions at the top. SetUp builds the record and
 * installs the loaders and font hooks before it registers the classes, and AddText fills the map
 * during a test. TearDown goes the other way, objects first, so that each font is back in the
 * cache before the count is checked and the cache destroyed.
 */
#include "tests/game/text_activities_fixture.h"

#include <map>

#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "engine/script/button.h"
#include "engine/script/text.h"
#include "game/app/font_cache.h"
#include "game/app/text_id.h"
#include "game/app/text_resource.h"
#include "tests/support/nfnt_test_font.h"

namespace {

std::map<int16_t, std::vector<uint8_t>>& Texts() {
  static std::map<int16_t, std::vector<uint8_t>> texts;
  return texts;
}

std::vector<uint8_t>& FontRecord() {
  static std::vector<uint8_t> record;
  return record;
}

ZQIStream* Serve(const std::vector<uint8_t>& bytes) {
  return new ZQIStreamMem(static_cast<int32_t>(bytes.size()), bytes.data());
}

// An unknown id gives null, while a text added as empty still gives a stream, of length 0.
ZQIStream* LoadText(int16_t id) {
  auto found = Texts().find(id);
  return found == Texts().end() ? nullptr : Serve(found->second);
}

ZQIStream* LoadFont(int16_t id) { return id == kBlockFontId ? Serve(FontRecord()) : nullptr; }

std::vector<uint8_t> BlockFontRecord() {
  NfntFont font = TestNfntFont(255, 3, 1);
  // kernMax is -1: an offset of 1 puts each image at the pen.
  for (int c = 0x21; c <= 0xFF; ++c)
    font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, {"##", "##", "##", ".."});
  // The loop starts at 0x21, so the blank needs its own glyph. It advances 3 like the rest: in "a
  // b" the b starts at pixel 6.
  font.glyphs[' '] = TestNfntGlyph(3, 1, {"..", "..", "..", ".."});
  return WriteNfnt(font, false);
}

}  // namespace

void TextActivityTest::SetUp() {
  ObjectsTest::SetUp();
  FontRecord() = BlockFontRecord();
  SetFontLoaderHook(LoadFont);
  RText::SetFontHook([](int32_t id) { return GetFontById(static_cast<int16_t>(id)); });
  RText::SetFontReleaseHook(ReleaseFont);
  RText::SetFontShareHook(ShareFont);
  SetTextResourceLoader(LoadText);
  RPButton::Register();
  RTextID::Register();
}

void TextActivityTest::TearDown() {
  // The objects go before the fonts they use.
  interpreter_.reset();
  ZQScriptVariableTable::Get().Release();
  RTextID::Unregister();
  RPButton::Unregister();
  SetTextResourceLoader(nullptr);
  RText::SetFontHook(nullptr);
  RText::SetFontReleaseHook(nullptr);
  RText::SetFontShareHook(nullptr);
  Texts().clear();
  ObjectsTest::TearDown();
  // Counted before DestroyFontCache, which would hide a font that was never released.
  EXPECT_EQ(CachedFontCount(), 0) << "every font went back to the cache";
  DestroyFontCache();
  SetFontLoaderHook(nullptr);
}

// AddText(1, "abc", 2) stores five bytes, the last two zero. A second call with the same id
// replaces the first text.
void TextActivityTest::AddText(int16_t id, const std::string& text, size_t padding) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(bytes.size() + padding, 0);
  Texts()[id] = std::move(bytes);
}

ZQCanvas& TextActivityTest::Backdrop() { return *Stage().Backdrop()->Canvas(); }
