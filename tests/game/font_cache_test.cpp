/*
 * Checks that the font cache keeps one counted font per resource id. The fixture lends LoadFont as
 * the load_resource service, so font requests are answered from the records in Fonts() and counted
 * in loads. The tests take, share and release fonts and follow CachedFontCount() after each step.
 * TearDown destroys the cache before it resets the service and clears the records.
 */
#include "game/base/font_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "tests/support/lend_service.h"
#include "tests/support/nfnt_test_font.h"

namespace {

// NFNT resources by id, served from memory.
std::map<int16_t, std::vector<uint8_t>>& Fonts() {
  static std::map<int16_t, std::vector<uint8_t>> fonts;
  return fonts;
}
int loads = 0;

ZQIStream* LoadFont(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  if (type != "NFNT") return nullptr;
  // Counted before the lookup, so an NFNT id without a record counts as a load too; other resource
  // types do not.
  ++loads;
  auto found = Fonts().find(id);
  if (found == Fonts().end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NfntFont font = TestNfntFont('A', 8, 2);
    font.glyphs['A'] = TestNfntGlyph(6, 0, std::vector<std::string>(10, "##"));
    Fonts()[128] = WriteNfnt(font, false);
    Fonts()[129] = {1, 2, 3, 4, 5, 6};  // not a font record
    LendService(&ZQServices::load_resource, LoadFont);
    loads = 0;
  }
  void TearDown() override {
    DestroyFontCache();
    ResetServices();
    Fonts().clear();
  }
};

TEST_F(FontCacheTest, OneFontPerIdUntilItsLastUserLetsGo) {
  ZQFont* first = GetFontById(128);
  ZQFont* second = GetFontById(128);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first->ClassName(), "ZQNFNTFont");
  EXPECT_EQ(first->Ascent(), 8);
  EXPECT_EQ(loads, 1);
  ReleaseFont(first);
  EXPECT_EQ(CachedFontCount(), 1);
  ReleaseFont(second);
  EXPECT_EQ(CachedFontCount(), 0);
  // The last release dropped the font, so this request must load the record again and loads goes
  // from 1 to 2.
  GetFontById(128);
  EXPECT_EQ(loads, 2);
}

TEST_F(FontCacheTest, AFontThatCannotBeHadIsTheSystemFont) {
  // Id 5 has no record at all, while 129 loads but holds no font: both ways must end at the system
  // font.
  for (int16_t id : {int16_t{5}, int16_t{129}}) {
    ZQFont* font = GetFontById(id);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->ClassName(), "ZQSysFont") << id;
    // Each request makes one of its own.
    ZQFont* again = GetFontById(id);
    EXPECT_NE(again, font);
    ReleaseFont(font);
    ReleaseFont(again);
  }
  EXPECT_EQ(CachedFontCount(), 0);
  ResetServices();
  EXPECT_STREQ(GetFontById(128)->ClassName(), "ZQSysFont");
}

TEST_F(FontCacheTest, RegisteredObjectsAreCountedAndUnknownOnesIgnored) {
  ZQFont* own = new ZQSysFont();
  EXPECT_EQ(GetFontByObject(own), own);
  EXPECT_EQ(GetFontByObject(own), own);
  ZQSysFont stranger;
  ReleaseFont(&stranger);
  ReleaseFont(nullptr);
  // Two registrations need two releases. The count is still 1 after this one, which also shows
  // that releasing the stranger and null took nothing from it.
  ReleaseFont(own);
  EXPECT_EQ(CachedFontCount(), 1);
  ReleaseFont(own);
  EXPECT_EQ(CachedFontCount(), 0);
}

TEST_F(FontCacheTest, SharingCountsOnlyFontsTheCacheHolds) {
  ZQFont* font = GetFontById(128);
  EXPECT_TRUE(ShareFont(font));
  ReleaseFont(font);
  EXPECT_EQ(CachedFontCount(), 1) << "the share is a user too";
  ReleaseFont(font);
  EXPECT_EQ(CachedFontCount(), 0);
  ZQSysFont stranger;
  EXPECT_FALSE(ShareFont(&stranger));
  EXPECT_FALSE(ShareFont(nullptr));
  EXPECT_EQ(CachedFontCount(), 0) << "nothing registered";
}

}  // namespace
