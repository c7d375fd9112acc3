/*
 * Checks how bitmap fonts read from NFNT records, the system font and TrueType fonts measure and
 * draw text. The NFNT tests build a tiny font in memory, write it as record bytes in one or both
 * byte orders, read it back and compare metrics and canvas pixels with values worked out by hand.
 * The TrueType tests need the DejaVu and Liberation faces installed on the machine. The font
 * backend is shared by the whole process, so the test that swaps it puts FreeType back before it
 * ends. The last tests turn a real face into an NFNT font and compare it with the face's own
 * widths and with the command line tool's output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "engine/platform/stream.h"
#include "host/font.h"
#include "host/freetype/freetype_fonts.h"
#include "tests/support/nfnt_test_font.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tools/nfnt/nfnt_rasteriser.h"
#include "tools/nfnt/nfnt_writer.h"

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Characters 0 to 'C': 'A' 7 wide, 'B' 9 wide, 'C' with a wide image, every other one missing.
NfntFont SmallFont() {
  // lastChar is 'C' (67), ascent 3 and descent 1, which is why each glyph below has four rows. The
  // pixel and width values in the NFNT tests are worked out from these numbers, so a change here
  // means recalculating them.
  NfntFont font = TestNfntFont('C', 3, 1);
  font.glyphs['A'] = TestNfntGlyph(7, 1, {".#.", "#.#", "###", "#.#"});
  font.glyphs['B'] = TestNfntGlyph(9, 2, {"##", "#.", "##", ".#"});
  // The image is 40 columns wide but the pen moves only 5, so image width and advance cannot be
  // mixed up unnoticed. It also makes the strike span more than one 16-bit word per row.
  font.glyphs['C'] =
      TestNfntGlyph(5, 0, {std::string(40, '#'), std::string(40, '.'), std::string(40, '.'), std::string(40, '#')});
  return font;
}

// Gives an 8-bit canvas filled with index 30 whose text colour is index 20. Tests read raw pixel
// indices, so a pixel is either background (30), ink (20) or an error.
std::unique_ptr<ZQMemCanvas> Canvas8(int width, int height) {
  auto canvas = std::make_unique<ZQMemCanvas>(width, height, 8);
  ZQPalette palette;
  GetDefaultPalette(palette);
  // Entries 10 to 245 share green and blue but differ in red, for example 0x1400 for index 20 and
  // 0x1E00 for index 30. No two of them are the same colour, so looking up one by colour cannot
  // land on another of them.
  for (int i = 10; i < 246; ++i)
    palette[static_cast<size_t>(i)] = ZQColor(static_cast<uint16_t>(i << 8), 0x4000, 0x8000);
  canvas->SetPalette(palette);
  canvas->Erase(ZQColor(30));
  canvas->SetTextColor(ZQColor(20));
  return canvas;
}

// Maps the letters of the expected pictures to palette indices: 'o' is the erased background and
// '#' is text ink.
const std::map<char, uint32_t> kLegend{{'o', 30}, {'#', 20}};

// A file that cannot be opened gives an empty vector rather than an error, so a missing file shows
// up later as a failed comparison or a font that does not load.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(NfntFontTest, BothByteOrdersGiveTheSameFont) {
  for (bool big_endian : {true, false}) {
    const std::vector<uint8_t> record = WriteNfnt(SmallFont(), big_endian);
    ASSERT_FALSE(record.empty());
    // The Macintosh order starts 0x90 0x00; the little-endian one 0x00 0x90.
    EXPECT_EQ(record[0], big_endian ? 0x90 : 0x00);
    ZQNFNTFont font(record);
    ASSERT_FALSE(font.IsEmpty()) << big_endian;
    EXPECT_STREQ(font.Name(), "NFNT");
    EXPECT_STREQ(font.ClassName(), "ZQNFNTFont");
    EXPECT_EQ(font.Ascent(), 3);
    EXPECT_EQ(font.Descent(), 1);
    EXPECT_EQ(font.Leading(), 1);
    // For an NFNT font the size is ascent + descent + leading: 3 + 1 + 1 = 5.
    EXPECT_EQ(font.Size(), 5);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(font.KernMax(), -1);
    // Widths are sums of advances, not of image widths: 7 for 'A' and 9 for 'B'.
    EXPECT_EQ(font.TextWidth("AB"), 16);
  }
}

TEST(NfntFontTest, OnlyWholeDataStreamsAreRead) {
  const std::vector<uint8_t> record = WriteNfnt(SmallFont(), true);
  ZQIStreamMem whole(static_cast<int32_t>(record.size()), record.data());
  whole.ReadChunk();  // a stream already read is read again from its start
  ZQNFNTFont font(&whole);
  EXPECT_FALSE(font.IsEmpty());
  EXPECT_EQ(font.TextWidth("AB"), 16);

  TempFolder folder;
  folder.Write("font.nfnt", std::string(record.begin(), record.end()));
  // The record takes at least 26 header bytes, 24 of strike and 140 for each of the two tables,
  // 330 in all. A chunk size of 64 therefore cannot deliver it in one piece.
  ZQIStreamFile chunked(folder.File("font.nfnt"), 64);
  ASSERT_EQ(chunked.ReadChunk(), 64);  // readable, but in chunks
  EXPECT_TRUE(ZQNFNTFont(&chunked).IsEmpty());
  // The cast selects the stream constructor; a null stream has to give an empty font, not a crash.
  EXPECT_TRUE(ZQNFNTFont(static_cast<ZQIStream*>(nullptr)).IsEmpty());
}

TEST(NfntFontTest, AGlyphSetsOnlyItsInkPixels) {
  for (bool big_endian : {true, false}) {
    const std::vector<uint8_t> record = WriteNfnt(SmallFont(), big_endian);
    ZQNFNTFont font(record);
    // A fresh canvas for each byte order keeps pixels of the first pass from making the second one
    // succeed. The fifth row lies below the descent and must stay background.
    auto canvas = Canvas8(8, 5);
    canvas->SetFont(&font);
    // Pen at x 1, baseline 3: the image goes to x 1 + kernMax + offset = 1, top 3 - ascent = 0.
    EXPECT_EQ(canvas->DrawNFNTChar(1, 3, 'A', ZQColor(20)), 7);
    EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"oo#ooooo", "o#o#oooo", "o###oooo", "o#o#oooo", "oooooooo"}, kLegend))
        << (big_endian ? "big-endian" : "little-endian");
  }
}

TEST(NfntFontTest, DrawTextAdvancesGlyphByGlyphInTheTextColour) {
  ZQNFNTFont font(WriteNfnt(SmallFont(), true));
  auto canvas = Canvas8(14, 4);
  canvas->SetFont(&font);
  canvas->DrawText(0, 3, "AB");
  // 'A' at x -1 + 1 = 0; 'B' at pen 7, x 7 - 1 + 2 = 8.
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {".#......##....", "#.#.....#.....", "###.....##....", "#.#......#...."},
                        {{'.', 30}, {'#', 20}}));
}

TEST(NfntFontTest, MissingCharactersStandInAsLastCharMinusOne) {
  ZQNFNTFont font(WriteNfnt(SmallFont(), false));
  // 'Z' (beyond lastChar) and 'a' have no entry; 0x01 has the entry 0xFFFF: all are measured as 'B'.
  EXPECT_EQ(font.TextWidth("Z"), 9);
  EXPECT_EQ(font.TextWidth("\x01"), 9);
  EXPECT_EQ(font.TextWidth("A\xFF"), 16);
  auto canvas = Canvas8(6, 4);
  canvas->SetFont(&font);
  // The picture is that of 'B', at x 0 - 1 + 2 = 1, though the character asked for is 0xC8.
  EXPECT_EQ(canvas->DrawNFNTChar(0, 3, 0xC8, ZQColor(20)), 9);
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"o##ooo", "o#oooo", "o##ooo", "oo#ooo"}, kLegend));
}

TEST(NfntFontTest, WithoutAStandInNothingIsDrawnOrAdvanced) {
  NfntFont spec = SmallFont();
  spec.glyphs['B'] = NfntGlyph{};
  ZQNFNTFont font(WriteNfnt(spec, true));
  EXPECT_EQ(font.TextWidth("ZB"), 0);
  auto canvas = Canvas8(4, 4);
  canvas->SetFont(&font);
  EXPECT_EQ(canvas->DrawNFNTChar(0, 3, 'Z', ZQColor(20)), 0);
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 30));
}

TEST(NfntFontTest, ImagesOutsideTheStrikeAreNotDrawn) {
  std::vector<uint8_t> record = WriteNfnt(SmallFont(), true);
  // Location words start after the 26-byte header and the strike (3 words x 4 rows);
  // point the end of 'A' far beyond the strike.
  const size_t locations = 26 + 3 * 2 * 4;
  // An image ends where the next one starts, so the entry after that of 'A' holds its end. Setting
  // the high byte of this big-endian word makes the end at least 0x7F00 = 32512, while the strike
  // is 48 pixels wide.
  record[locations + 2 * ('A' + 1)] = 0x7F;
  ZQNFNTFont font(record);
  EXPECT_EQ(font.Glyph('A').image_width, 0);
  auto canvas = Canvas8(4, 4);
  canvas->SetFont(&font);
  // Only the image is dropped; the advance comes from the offset/width table, which is intact, so
  // the pen still moves 7.
  EXPECT_EQ(canvas->DrawNFNTChar(0, 3, 'A', ZQColor(20)), 7);
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 30));
}

TEST(NfntFontTest, TextBounds) {
  ZQNFNTFont font(WriteNfnt(SmallFont(), true));
  ZQRect bounds;
  // Empty text has no width but keeps the full line height, from -ascent to descent.
  font.TextBounds(bounds, "");
  EXPECT_EQ(bounds, ZQRect(0, -3, 0, 1));
  font.TextBounds(bounds, "AB");
  // Left: kernMax + offset of 'A'; right: the right edge of the 'B' image, 7 - 1 + 2 + 2.
  EXPECT_EQ(bounds, ZQRect(0, -3, 10, 1));
}

TEST(NfntFontTest, TheStrikeIsRowWordsTimesSixteenPixelsWide) {
  ZQNFNTFont font(WriteNfnt(SmallFont(), true));
  // 3 + 2 + 40 columns need 3 words.
  EXPECT_EQ(font.Strike().Width(), 48);
  EXPECT_EQ(font.Strike().Height(), 4);
  // 48 pixels at one bit each fill 6 bytes; the strike's rows are padded to a multiple of four,
  // which gives 8. The record itself stores rows of 6 bytes.
  EXPECT_EQ(font.Strike().Pitch(), 8u);
}

TEST(NfntFontTest, GlyphsOutsideTheClipRegionAreSkipped) {
  ZQNFNTFont font(WriteNfnt(SmallFont(), true));
  auto canvas = Canvas8(8, 4);
  canvas->SetFont(&font);
  // 'A' covers columns 0 to 2 and the region starts at column 5, so they do not meet. The advance
  // is still returned, or text after a clipped glyph would shift left.
  canvas->SetClipRegion(ZQRegion(5, 0, 8, 4));
  EXPECT_EQ(canvas->DrawNFNTChar(0, 3, 'A', ZQColor(20)), 7);
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 30));
  // A glyph that meets the region draws only inside it.
  canvas->SetClipRegion(ZQRegion(1, 0, 8, 4));
  // Column 0 lies outside the region, so the first column of the 'A' image is missing from the
  // picture.
  canvas->DrawNFNTChar(0, 3, 'A', ZQColor(20));
  EXPECT_TRUE(PixelsAre(*canvas, 0, 0, {"o#oooooo", "oo#ooooo", "o##ooooo", "oo#ooooo"}, kLegend));
}

TEST(NfntFontTest, ParsingGivesTheHeaderAndTablesOfTheRecord) {
  for (bool big_endian : {true, false}) {
    const std::optional<ZQNFNTRecord> parsed = ParseNFNTRecord(WriteNfnt(SmallFont(), big_endian));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((std::vector<int32_t>{parsed->first_char, parsed->last_char, parsed->kern_max, parsed->ascent,
                                    parsed->descent, parsed->leading}),
              (std::vector<int32_t>{0, 'C', -1, 3, 1, 1}));
    // Characters 0 to 67 need 68 entries; one more serves the missing-character image and a last
    // one closes the final image, making 70.
    EXPECT_EQ(parsed->locations.size(), size_t{'C' + 3});
    // This table is counted in bytes, two for each of the 70 entries, so 140.
    EXPECT_EQ(parsed->offset_widths.size(), size_t{('C' + 3) * 2});
    EXPECT_EQ(parsed->strike.Height(), 4);
  }
}

TEST(NfntFontTest, ShortOrInconsistentRecordsGiveEmptyFonts) {
  const std::vector<uint8_t> record = WriteNfnt(SmallFont(), true);
  // Tries each proper prefix of the record, from no bytes to one byte short. Both the parser and
  // the font built on the same bytes must refuse it, and the empty font must still answer
  // measuring calls with zero and its name with null.
  for (size_t cut = 0; cut < record.size(); ++cut) {
    EXPECT_FALSE(ParseNFNTRecord(std::span<const uint8_t>(record.data(), cut))) << cut;
    ZQNFNTFont font(std::span<const uint8_t>(record.data(), cut));
    ASSERT_TRUE(font.IsEmpty()) << cut;
    EXPECT_EQ(font.Name(), nullptr);
    EXPECT_EQ(font.Ascent() + font.Descent() + font.Leading() + font.TextWidth("AB"), 0);
  }
  // lastChar far below firstChar leaves no tables.
  std::vector<uint8_t> backwards = record;
  // Byte 2 is the high byte of the big-endian firstChar, which becomes 0x7F00 = 32512 while
  // lastChar stays 67.
  backwards[2] = 0x7F;
  EXPECT_TRUE(ZQNFNTFont(backwards).IsEmpty());
  // An offset/width table said to lie beyond the record.
  std::vector<uint8_t> beyond = record;
  beyond[16] = 0xFF;
  EXPECT_TRUE(ZQNFNTFont(beyond).IsEmpty());
  // Empty fonts draw nothing.
  ZQNFNTFont empty(std::span<const uint8_t>{});
  auto canvas = Canvas8(4, 4);
  canvas->SetFont(&empty);
  canvas->DrawText(0, 3, "AB");
  EXPECT_TRUE(AllPixelsAre(canvas->Pixels(), 30));
}

TEST(NfntFontTest, SizeAndStyleChangeOnlyTrueTypeFonts) {
  ZQNFNTFont nfnt(WriteNfnt(SmallFont(), true));
  // Bitmap strikes have a fixed size and style, so both setters must leave the font as it was. The
  // same goes for SetSize on the system font below.
  nfnt.SetSize(40);
  nfnt.SetStyle(kFontBold);
  EXPECT_EQ(nfnt.Size(), 5);
  EXPECT_EQ(nfnt.Style(), 0);
  ZQSysFont system;
  const int32_t size = system.Size();
  system.SetSize(40);
  EXPECT_EQ(system.Size(), size);
}

TEST(SystemFontTest, HasTheStockFontsMetrics) {
  ZQSysFont font;
  EXPECT_STREQ(font.Name(), "System font");
  EXPECT_STREQ(font.ClassName(), "ZQSysFont");
  EXPECT_EQ(font.Ascent(), 13);
  EXPECT_EQ(font.Descent(), 3);
  EXPECT_EQ(font.Leading(), 0);
  EXPECT_EQ(font.Size(), 16);
  ZQRect bounds;
  font.TextBounds(bounds, "");
  EXPECT_EQ(bounds, ZQRect(0, -13, 0, 3));
  font.TextBounds(bounds, "Wide");
  // The system font's bounds run from the pen position to the full advance, with no adjustment for
  // the ink of the outer characters as TrueType fonts make.
  EXPECT_EQ(bounds, ZQRect(0, -13, font.TextWidth("Wide"), 3));
  EXPECT_GT(font.TextWidth("Wide"), font.TextWidth("i"));
}

// A font backend whose system face has ascent 9 and descent 2; it counts the faces it opens.
class CountingFonts : public host::FontBackend {
 public:
  // Keeps a reference to the caller's counter, so the counter must outlive the backend.
  explicit CountingFonts(int& opened) : opened_(opened) {}
  bool IsFaceInstalled(std::string_view) override { return false; }
  std::string FindFontFile(std::string_view) override { return {}; }
  bool AddFontFile(const std::string&) override { return false; }
  void RemoveFontFile(const std::string&) override {}
  // Named faces cannot be opened here, so a count can come only from the system face.
  std::unique_ptr<host::FontFace> OpenFace(std::string_view, int, host::FontStyle) override { return nullptr; }
  std::unique_ptr<host::FontFace> OpenSystemFace() override {
    ++opened_;
    return std::make_unique<Face>();
  }

 private:
  // The image stays empty and only the advance is set, so each character measures 5 whatever its
  // code.
  struct Face : host::FontFace {
    const std::string& FamilyName() const override { return name; }
    host::TextMetrics Metrics() const override { return {9, 2, 0}; }
    void UnderlinePlacement(int& offset, int& thickness) const override { offset = thickness = 1; }
    host::GlyphImage Render(uint8_t) const override {
      host::GlyphImage glyph;
      glyph.advance = 5;
      return glyph;
    }
    // FamilyName returns a reference, so the string has to live as long as the face.
    std::string name = "Counted";
  };
  int& opened_;
};

TEST(SystemFontTest, ItsFaceOpensWhenFirstMeasuredOnceForEveryCanvas) {
  int opened = 0;
  host::UseFontBackend(std::make_unique<CountingFonts>(opened));
  {
    // Every canvas has a system font; one that never writes opens no face.
    ZQMemCanvas first(8, 8, 8), second(8, 8, 8);
    EXPECT_EQ(opened, 0);
    // The first measurement opens the face: 9 + 2 + 0 = 11. The second canvas then measures two
    // characters of 5 with the same face, and the count stays at 1.
    EXPECT_EQ(first.GetFont()->Size(), 11);
    EXPECT_EQ(second.GetFont()->TextWidth("ab"), 10);
    EXPECT_EQ(opened, 1);
  }
  // Another backend opens its own face.
  host::UseFontBackend(std::make_unique<CountingFonts>(opened));
  ZQSysFont font;
  EXPECT_EQ(font.Ascent(), 9);
  EXPECT_EQ(opened, 2);
  // Later tests need real faces, and the current backend refers to the local counter, so FreeType
  // has to be put back before returning. The checks above are EXPECTs, which carry on after a
  // failure, so this line is reached even then.
  host::UseFreeTypeFonts();
}

TEST(TrueTypeFontTest, FaceNamesAreFoundExactly) {
  EXPECT_TRUE(IsTrueTypeFaceInstalled("DejaVu Sans"));
  EXPECT_TRUE(IsTrueTypeFaceInstalled("Liberation Sans"));
  EXPECT_TRUE(IsTrueTypeFaceInstalled("Arial"));
  EXPECT_TRUE(IsTrueTypeFaceInstalled("MS Sans Serif"));
  // Matching is case-sensitive, unlike the lookup of font file names tested further down.
  EXPECT_FALSE(IsTrueTypeFaceInstalled("dejavu sans"));
  EXPECT_FALSE(IsTrueTypeFaceInstalled("arial"));
  EXPECT_FALSE(IsTrueTypeFaceInstalled("No Such Face"));
  EXPECT_FALSE(IsTrueTypeFaceInstalled(""));

  ZQTTFont found("Arial");
  // Name gives the name asked for, while the host font reports the family really used in its
  // place.
  EXPECT_STREQ(found.Name(), "Arial");
  EXPECT_EQ(found.HostFont()->FamilyName(), "Liberation Sans");
  EXPECT_EQ(ZQTTFont("MS Sans Serif").HostFont()->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(ZQSysFont().HostFont()->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(found.Size(), 16);
  EXPECT_EQ(found.Style(), 0);
  ZQTTFont wrongly_cased("arial");
  // A null name is how a caller can tell that the requested face was not found and the default one
  // is in use.
  EXPECT_EQ(wrongly_cased.Name(), nullptr);
  // The default face still measures and draws.
  EXPECT_GT(wrongly_cased.TextWidth("abc"), 0);
}

TEST(TrueTypeFontTest, SetSizeAndStyleRemakeTheFont) {
  ZQTTFont font("Liberation Sans");
  const int32_t ascent16 = font.Ascent();
  const int32_t width16 = font.TextWidth("Hello");
  font.SetSize(32);
  EXPECT_EQ(font.Size(), 32);
  EXPECT_GT(font.Ascent(), ascent16);
  EXPECT_GT(font.TextWidth("Hello"), width16);
  font.SetSize(16);
  font.SetStyle(kFontBold);
  EXPECT_EQ(font.Style(), kFontBold);
  // Bold may be as wide as regular once rounded to whole pixels, so equality is allowed.
  EXPECT_GE(font.TextWidth("Hello"), width16);
  // Liberation Sans at 16 pixels has the Windows metrics 14 + 3.
  EXPECT_EQ(font.Ascent(), 14);
  EXPECT_EQ(font.Descent(), 3);
}

TEST(TrueTypeFontTest, TextBoundsUseTheOuterCharactersWidths) {
  ZQTTFont font("DejaVu Sans");
  ZQRect bounds;
  font.TextBounds(bounds, "");
  EXPECT_EQ(bounds, ZQRect(0, -font.Ascent(), 0, font.Descent()));
  const host::AbcWidths h = font.HostFont()->CharWidths('H');
  const host::AbcWidths o = font.HostFont()->CharWidths('o');
  font.TextBounds(bounds, "Ho");
  // The left edge skips the space before the first character's ink (a) and the right edge drops
  // the space after the last one's (c). With a of 1, c of 1 and a text width of 20 the bounds
  // would run from 1 to 19.
  EXPECT_EQ(bounds, ZQRect(h.a, -font.Ascent(), font.TextWidth("Ho") - o.c, font.Descent()));
  EXPECT_EQ(h.a + h.b + h.c, font.TextWidth("H"));
}

TEST(TrueTypeFontTest, TextLandsOnTheExactPaletteIndex) {
  std::vector<std::unique_ptr<ZQFont>> fonts;
  fonts.push_back(std::make_unique<ZQTTFont>("Arial"));
  fonts.push_back(std::make_unique<ZQSysFont>());
  for (const auto& font : fonts) {
    auto canvas = Canvas8(40, 20);
    canvas->SetFont(font.get());
    canvas->DrawText(2, 15, "Hi\x8E");  // Mac Roman e acute
    int ink = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        const uint32_t pixel = canvas->Pixels().PixelAt(x, y);
        // Text is drawn without blended edge pixels: anything but 20 or 30 means smoothing or a
        // wrong colour match. ASSERT stops at the first such pixel instead of reporting hundreds.
        ASSERT_TRUE(pixel == 20 || pixel == 30) << font->ClassName() << " at " << x << "," << y << ": " << pixel;
        ink += pixel == 20;
        // Nothing above the cell's top.
        if (y < 15 - font->Ascent()) {
          ASSERT_EQ(pixel, 30u);
        }
      }
    }
    EXPECT_GT(ink, 10) << font->ClassName();
  }
}

TEST(TrueTypeFontTest, AFontFileIsInstalledForTheFontsLifetime) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = ReadFile(kDejaVuSans);
  folder.Write("Face.ttf", std::string(bytes.begin(), bytes.end()));
  // The file is passed without its extension, and the installed path ends in ".ttf". The folder is
  // declared before the font and so outlives it, which keeps the file's folder object alive while
  // the font has it installed.
  ZQTTFont font("DejaVu Sans", "Face", folder.Path().c_str());
  ASSERT_NE(font.InstalledFile(), nullptr);
  EXPECT_EQ(std::string(font.InstalledFile()), folder.File("Face.ttf"));
  ZQTTFont missing("DejaVu Sans", "NoSuchFile", folder.Path().c_str());
  EXPECT_EQ(missing.InstalledFile(), nullptr);
  // The face is installed on the system anyway, so a missing file leaves the font itself usable
  // under its name.
  EXPECT_STREQ(missing.Name(), "DejaVu Sans");
}

TEST(TrueTypeFontTest, WithoutAFolderTheFileComesFromTheSystemsFontFolders) {
  // A file of the current folder is not a system font.
  TempFolder folder;
  const std::vector<uint8_t> bytes = ReadFile(kDejaVuSans);
  folder.Write("Face.ttf", std::string(bytes.begin(), bytes.end()));
  const CurrentFolderScope current(folder.Path());
  struct Case {
    const char* file;
    const char* folder;
    const char* installed;
  };
  for (const Case& c : {
           Case{"DejaVuSans", nullptr, kDejaVuSans},
           Case{"dejavusans", "", kDejaVuSans},  // names are compared without regard to case
           Case{"Face", nullptr, nullptr},
           Case{"NoSuchFile", nullptr, nullptr},
       }) {
    SCOPED_TRACE(c.file);
    ZQTTFont font("DejaVu Sans", c.file, c.folder);
    // EXPECT_STREQ takes two null pointers as equal and null as different from any string, so the
    // rows that expect no file need no separate check. Null and an empty folder both lead to the
    // system's folders.
    EXPECT_STREQ(font.InstalledFile(), c.installed);
  }
}

TEST(NfntToolTest, RasterisedFontsMeasureLikeTheirFace) {
  NfntRasterRequest request;
  request.face_path = kDejaVuSans;
  request.pixel_size = 12;
  NfntFont spec;
  std::string error;
  ASSERT_TRUE(RasteriseNfnt(request, spec, error)) << error;
  const auto face = host::Font::Create("DejaVu Sans", 12, {});
  ASSERT_TRUE(face);
  for (bool big_endian : {true, false}) {
    ZQNFNTFont font(WriteNfnt(spec, big_endian));
    ASSERT_FALSE(font.IsEmpty());
    // Byte 0x8E brings a character beyond ASCII into the comparison, so both sides must read the
    // byte in the same encoding to agree.
    EXPECT_EQ(font.TextWidth("Hello, S\x8Eo Paulo"), face->TextWidth("Hello, S\x8Eo Paulo"));
    auto canvas = Canvas8(80, 20);
    canvas->SetFont(&font);
    canvas->DrawText(1, 14, "Hello");
    int ink = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 80; ++x) ink += canvas->Pixels().PixelAt(x, y) == 20;
    }
    EXPECT_GT(ink, 20);
  }
}

TEST(NfntToolTest, TheCommandWritesTheSameRecord) {
  TempFolder folder;
  const std::string out = folder.File("font.nfnt");
  const std::string command =
      std::string(NFNTTOOL_PATH) + " " + kDejaVuSans + " 10 " + out + " --first 32 --last 127 --big-endian";
  ASSERT_EQ(std::system(command.c_str()), 0);
  NfntRasterRequest request;
  request.face_path = kDejaVuSans;
  request.pixel_size = 10;
  // The range must match the --first and --last given to the command, because the two records are
  // compared byte for byte.
  request.first_char = 32;
  request.last_char = 127;
  NfntFont spec;
  std::string error;
  ASSERT_TRUE(RasteriseNfnt(request, spec, error));
  EXPECT_EQ(ReadFile(out), WriteNfnt(spec, true));

  const std::string bad = std::string(NFNTTOOL_PATH) + " /no/such.ttf 10 " + folder.File("bad.nfnt") + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  // The shell takes the redirection out of the arguments, so --first arrives last and without its
  // value, which the tool must reject with a non-zero status.
  const std::string usage = std::string(NFNTTOOL_PATH) + " " + kDejaVuSans + " 10 " + out + " --first 2>/dev/null";
  EXPECT_NE(std::system(usage.c_str()), 0);
}
