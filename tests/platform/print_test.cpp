/*
 * Checks how a canvas becomes a printed page at three levels: the arithmetic of placement, the
 * conversion of pixels to RGB, and whole print jobs. The jobs write a PDF to the path in an
 * environment variable, and its text is then searched for page size, image size and document name.
 * The print options are shared by the whole process and changed by both SetPrintOptions and
 * PrintCanvas, so a job within a test starts from what the one before it left.
 */
#include "engine/platform/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/module_state.h"
#include "host/cairo/linked_printing.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes the low byte first, as 16-bit canvases store their pixels. The assertion leaves just this
// helper when the lock fails; the calling test goes on.
void SetPixel16(ZQMemCanvas& canvas, int x, int y, uint16_t pixel) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(canvas.LockBits(bits, pitch));
  bits[y * pitch + 2 * x] = static_cast<uint8_t>(pixel);
  bits[y * pitch + 2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
  canvas.UnlockBits();
}

std::vector<uint8_t> Rgb(const host::RgbImage& image, int x, int y) {
  // Three bytes per pixel and no padding between rows, so the row stride is the width times 3.
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// A canvas of another kind, which printing refuses by its class name.
class OtherCanvas : public ZQCanvas {
 public:
  // Its size of 640 by 480 is a usable one, so a refusal cannot come from an empty canvas.
  OtherCanvas() : ZQCanvas(8) {}
  const char* ClassName() const override { return "ZQWndCanvas"; }
  int32_t Height() const override { return 480; }
  int32_t Width() const override { return 640; }
  void Erase(const ZQColor&) override {}
  bool BeginDraw() override { return false; }
  void EndDraw() override {}
  bool BeginBlit(const host::Region*, bool) override { return false; }
  void EndBlit() override {}
  void ApplyPalette(const host::LogicalPaletteEntry*) override {}
  void UnrealizePalette() override {}
};

class PrintTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    host::UseCupsPrinting();
    ResetPlatformState();
  }
  void TearDown() override {
    host::UsePrinterBackend(nullptr);
    // One test leaves the cursor hidden on purpose; it must not stay so for the next.
    ShowCurrentCursor();
    ResetPlatformState();
    HeadlessTest::TearDown();
  }

  TempFolder folder_;
};

}  // namespace

// First in this file: the options as the program starts with them.
TEST(PrintOptionsTest, TheDefaultsAreTheGamesOptions) {
  // Read without the fixture, so no ResetPlatformState comes before this look at the shared
  // options.
  const ZQPrintOptions& options = GetPrintOptions();
  EXPECT_TRUE(options.landscape);
  EXPECT_EQ(options.source, ZQRect::kEmpty);
  EXPECT_TRUE(options.fit_to_page);
  EXPECT_FALSE(options.centre);
  EXPECT_EQ(options.destination, ZQRect::kEmpty);
  EXPECT_EQ(options.error, 0);
}

TEST_F(PrintTest, PlacementFitsTheSourceToTheUsablePage) {
  struct Case {
    int32_t source_width, source_height, page_width, page_height;
    bool fit, centre;
    ZQRect destination;
    ZQRect placed;
  };
  // Fitting takes the smaller of the two scales. For 640x480 on 4000x2800 these are 6.25 and 5.83,
  // so the height fills the page and the width becomes 3733, rounded down. Centring halves the 267
  // left over: 133 on the left, and a right edge of 133 + 3733 = 3866. A destination that is not
  // empty wins over fitting.
  const Case cases[] = {
      {640, 480, 4000, 3000, true, false, ZQRect::kEmpty, ZQRect(0, 0, 4000, 3000)},
      {640, 480, 4000, 2800, true, false, ZQRect::kEmpty, ZQRect(0, 0, 3733, 2800)},
      {640, 480, 4000, 3200, true, false, ZQRect::kEmpty, ZQRect(0, 0, 4000, 3000)},
      {480, 640, 4000, 3000, true, false, ZQRect::kEmpty, ZQRect(0, 0, 2250, 3000)},
      {640, 480, 4000, 2800, true, true, ZQRect::kEmpty, ZQRect(133, 0, 3866, 2800)},
      // At natural size one canvas pixel is 1/72 inch (300 / 72 device pixels).
      {72, 144, 4000, 3000, false, false, ZQRect::kEmpty, ZQRect(0, 0, 300, 600)},
      // A destination is given in 1/72 inch.
      {640, 480, 4000, 3000, true, false, ZQRect(72, 36, 144, 108), ZQRect(300, 150, 600, 450)},
  };
  for (const Case& c : cases) {
    ZQPrintOptions options;
    options.fit_to_page = c.fit;
    options.centre = c.centre;
    options.destination = c.destination;
    EXPECT_EQ(PlaceOnPage(c.source_width, c.source_height, c.page_width, c.page_height, 300, options), c.placed)
        << c.source_width << "x" << c.source_height << " on " << c.page_width << "x" << c.page_height;
  }
}

TEST_F(PrintTest, PixelsAreReadAsRgbAtEveryDepth) {
  ZQMemCanvas canvas16(3, 1, 16);
  // The top bit plays no part in white. A blue level of 1 is expected as 15, not as the 8 that a
  // plain shift by three would give.
  SetPixel16(canvas16, 0, 0, 0x7FFF);
  SetPixel16(canvas16, 1, 0, 0x0000);
  SetPixel16(canvas16, 2, 0, 0x0001);
  const host::RgbImage image16 = ReadCanvasPixels(canvas16, ZQRect(0, 0, 3, 1));
  EXPECT_EQ(Rgb(image16, 0, 0), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(Rgb(image16, 1, 0), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(Rgb(image16, 2, 0), (std::vector<uint8_t>{0, 0, 15}));

  ZQMemCanvas canvas8(2, 2, 8);
  ZQPalette palette;
  canvas8.GetPalette(palette);
  // Palette colours have 16 bits per channel and the image keeps the high byte of each, so 0x1234
  // becomes 0x12.
  palette[77] = ZQColor(0x1234, 0xABCD, 0xFF00);
  canvas8.SetPalette(palette);
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_TRUE(canvas8.LockBits(bits, pitch));
  // Row 1, column 1. The source rectangle below starts there and excludes its right and bottom
  // edges, so the pixel lands at (0, 0) of a 1x1 image.
  bits[pitch + 1] = 77;
  const host::RgbImage image8 = ReadCanvasPixels(canvas8, ZQRect(1, 1, 2, 2));
  ASSERT_EQ(image8.width, 1);
  EXPECT_EQ(Rgb(image8, 0, 0), (std::vector<uint8_t>{0x12, 0xAB, 0xFF}));

  // Both depths keep blue first in memory, while the image has red first, so the bytes come out
  // reversed.
  for (int depth : {24, 32}) {
    ZQMemCanvas canvas(1, 1, depth);
    ASSERT_TRUE(canvas.LockBits(bits, pitch));
    bits[0] = 10;  // blue
    bits[1] = 20;  // green
    bits[2] = 30;  // red
    EXPECT_EQ(Rgb(ReadCanvasPixels(canvas, ZQRect(0, 0, 1, 1)), 0, 0), (std::vector<uint8_t>{30, 20, 10})) << depth;
  }
}

TEST_F(PrintTest, TheCanvasBecomesALandscapePdfPage) {
  const std::string pdf_path = folder_.File("page.pdf");
  ScopedEnvironment print_to("TAMSEL_PRINT_TO", pdf_path);
  ZQMemCanvas canvas(640, 480, 8);
  EXPECT_EQ(PrintCanvas(&canvas, "Um documento com um nome longo demais"), 0);
  EXPECT_FALSE(IsCurrentCursorHidden()) << "the cursor is shown again";
  // The source was empty before the job and has been replaced by the canvas's rectangle, so a
  // later job with another part or canvas has to set it again.
  EXPECT_EQ(GetPrintOptions().source, ZQRect(0, 0, 640, 480)) << "the whole canvas is remembered";
  EXPECT_EQ(GetPrintOptions().error, 0);

  const std::string pdf = folder_.Read("page.pdf");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  std::smatch box;
  // The page box is in points of 1/72 inch: A4 is 841.89 by 595.28, with the long side first for
  // landscape.
  ASSERT_TRUE(std::regex_search(pdf, box, std::regex(R"(/MediaBox \[\s*0 0 ([0-9.]+) ([0-9.]+)\s*\])")));
  EXPECT_NEAR(std::stod(box[1]), 841.89, 0.01) << "A4 across";
  EXPECT_NEAR(std::stod(box[2]), 595.28, 0.01);
  EXPECT_NE(pdf.find("/Width 640"), std::string::npos);
  EXPECT_NE(pdf.find("/Height 480"), std::string::npos);
  // These are exactly 31 characters, counting the space at the end; the next check adds the 32nd.
  EXPECT_NE(pdf.find("Um documento com um nome longo "), std::string::npos);
  EXPECT_EQ(pdf.find("Um documento com um nome longo d"), std::string::npos) << "the name is cut to 31 characters";

  // Portrait, and a part of the canvas; a cursor hidden before stays hidden.
  SetPrintOptions(0, ZQRect(0, 0, 320, 200), 1, 0, ZQRect::kEmpty);
  // Hidden before the job, so that the job has to restore the earlier state and not simply show
  // the cursor.
  HideCurrentCursor();
  EXPECT_EQ(PrintCanvas(&canvas, nullptr), 0);
  EXPECT_TRUE(IsCurrentCursorHidden());
  const std::string portrait = folder_.Read("page.pdf");
  ASSERT_TRUE(std::regex_search(portrait, box, std::regex(R"(/MediaBox \[\s*0 0 ([0-9.]+) ([0-9.]+)\s*\])")));
  EXPECT_NEAR(std::stod(box[1]), 595.28, 0.01);
  EXPECT_NE(portrait.find("/Width 320"), std::string::npos);
}

TEST_F(PrintTest, RefusalsAndFailuresAreReported) {
  ZQMemCanvas canvas(64, 48, 8);
  {
    ScopedEnvironment print_to("TAMSEL_PRINT_TO", folder_.File("page.pdf"));
    EXPECT_EQ(PrintCanvas(nullptr, nullptr), kPrintRefused);
    OtherCanvas window_canvas;
    EXPECT_EQ(PrintCanvas(&window_canvas, nullptr), kPrintRefused);
    ZQMemCanvas empty(0, 0, 8);
    EXPECT_EQ(PrintCanvas(&empty, nullptr), kPrintRefused);
    // The canvas is 64 by 48, so a source that starts at (100, 100) shares no pixel with it.
    SetPrintOptions(1, ZQRect(100, 100, 200, 200), 1, 0, ZQRect::kEmpty);
    EXPECT_EQ(PrintCanvas(&canvas, nullptr), kPrintRefused) << "a source outside the canvas";
    EXPECT_FALSE(std::ifstream(folder_.File("page.pdf")).good()) << "nothing was printed";
  }
  // A file that cannot be written: the job fails, and the error state says so.
  {
    // Clears the outside source set above; with it the job would be refused before it reached the
    // file, and the result would be kPrintRefused.
    SetPrintOptions(1, ZQRect::kEmpty, 1, 0, ZQRect::kEmpty);
    ScopedEnvironment print_to("TAMSEL_PRINT_TO", folder_.File("missing/folder/page.pdf"));
    EXPECT_EQ(PrintCanvas(&canvas, nullptr), kPrintFailed);
    EXPECT_EQ(GetPrintOptions().error, kPrintFailed);
  }
  // No printer at all: a print server that is not there, and no user settings.
  {
    // The print path has left the environment with its scope, so the job must look for a printer.
    // The server name points at a socket that does not exist, and both settings folders at the
    // test's own, which keeps the machine's real printers and defaults out of the result.
    ScopedEnvironment server("CUPS_SERVER", folder_.File("no-cups.sock"));
    ScopedEnvironment home("HOME", folder_.Path());
    ScopedEnvironment root("CUPS_SERVERROOT", folder_.Path());
    EXPECT_EQ(PrintCanvas(&canvas, nullptr), kPrintRefused);
  }
}
