/*
 * Reads a canvas back as a bitmap and compares its pixel values, not their colours, with rows of
 * symbols or with a single value. On a mismatch the picture is saved as a PNG named after the
 * running test, and the message gives its path. The canvas form of PixelsAre goes through
 * CanvasPicture and then the bitmap form.
 */
#include "tests/support/picture.h"

#include <cstring>
#include <filesystem>

#include "engine/platform/canvas.h"
#include "engine/platform/window_child.h"
#include "host/screen.h"
#include "host/window.h"

namespace {

// Where failing tests leave their pictures: beside the CTest log.
std::string PictureFolder() { return TAMSEL_PICTURE_DIR; }

std::string FailurePicturePath() {
  // An error here is dropped; a folder that is missing shows up later, when the picture cannot be
  // written.
  std::error_code ignored;
  std::filesystem::create_directories(PictureFolder(), ignored);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "picture";
  for (char& c : name) {
    // Parameterized tests have slashes in their names, which would otherwise be taken for
    // subfolders.
    if (c == '/') c = '_';
  }
  return PictureFolder() + "/" + name + ".png";
}

char SymbolOf(uint32_t value, const std::map<char, uint32_t>& legend) {
  // When two symbols share a value the lower character is shown, as the map is walked in key
  // order.
  for (const auto& [symbol, pixel] : legend) {
    if (pixel == value) return symbol;
  }
  return '?';
}

}  // namespace

host::Bitmap CanvasPicture(const ZQCanvas& canvas) {
  // The class name decides the cast, and any other name is taken for a ZQWndCanvas, so a further
  // kind of canvas needs its own branch before that.
  if (std::strcmp(canvas.ClassName(), "ZQMemCanvas") == 0) return static_cast<const ZQMemCanvas&>(canvas).Pixels();
  host::Bitmap picture;
  const auto& window_canvas = static_cast<const ZQWndCanvas&>(canvas);
  // Without a window or a bitmap the result is returned as it stands; PixelsAre reports an empty
  // one as a failure.
  if (!window_canvas.Window() || !picture.Create(canvas.Width(), canvas.Height(), 8)) return picture;
  const host::Screen& screen = host::TheScreen();
  const host::IntRect client = host::ClientRectOnScreen(window_canvas.Window()->Window());
  // The pixels are copied as palette indices, so the screen's colours must come along for a saved
  // picture to look right.
  std::copy(screen.Pixels().Colors().begin(), screen.Pixels().Colors().end(), picture.Colors().begin());
  for (int y = 0; y < picture.Height(); ++y) {
    // Canvas positions count from the client area's corner: with that at (10, 20), pixel (3, 4) is
    // read from (13, 24).
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixelAt(x, y, screen.PixelAt(client.left + x, client.top + y));
  }
  return picture;
}

::testing::AssertionResult PixelsAre(const host::Bitmap& bitmap, int left, int top,
                                     const std::vector<std::string>& rows, const std::map<char, uint32_t>& legend) {
  std::string expected_picture, actual_picture;
  bool same = true;
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string actual;
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
      // A position outside the bitmap is drawn as a blank and fails the comparison, so the rows
      // must fit the picture.
      const bool inside = px >= 0 && py >= 0 && px < bitmap.Width() && py < bitmap.Height();
      actual += inside ? SymbolOf(bitmap.PixelAt(px, py), legend) : ' ';
      const auto wanted = legend.find(rows[y][x]);
      // An expected symbol that the legend lacks fails too, whatever the pixel holds.
      if (!inside || wanted == legend.end() || bitmap.PixelAt(px, py) != wanted->second) same = false;
    }
    expected_picture += "  " + rows[y] + "\n";
    actual_picture += "  " + actual + "\n";
  }
  if (same) return ::testing::AssertionSuccess();
  const std::string path = FailurePicturePath();
  const bool written = WritePng(bitmap, path);
  return ::testing::AssertionFailure() << "pixels from (" << left << ", " << top << ") differ\nexpected:\n"
                                       << expected_picture << "actual ('?' = a value the legend lacks):\n"
                                       << actual_picture
                                       << (written ? "picture written to " + path : "the picture could not be written");
}

::testing::AssertionResult PixelsAre(const ZQCanvas& canvas, int left, int top, const std::vector<std::string>& rows,
                                     const std::map<char, uint32_t>& legend) {
  const host::Bitmap picture = CanvasPicture(canvas);
  if (picture.IsEmpty()) return ::testing::AssertionFailure() << "the canvas has no pixels to read back";
  return PixelsAre(picture, left, top, rows, legend);
}

::testing::AssertionResult AllPixelsAre(const host::Bitmap& bitmap, uint32_t value) {
  // Stops at the first wrong pixel, row by row from the top; a bitmap of no width or height
  // passes.
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.PixelAt(x, y) != value) {
        const std::string path = FailurePicturePath();
        WritePng(bitmap, path);
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << bitmap.PixelAt(x, y)
                                             << ", not " << value << "; picture written to " << path;
      }
    }
  }
  return ::testing::AssertionSuccess();
}
