/*
 * Prints a memory canvas, or a part of it, as a single page, placed by the process-wide options.
 * PrintCanvas checks the canvas, hides the cursor and lets the active window draw, then
 * PrintWholeOrPart opens the printer and clips the source to the canvas. ReadCanvasPixels turns
 * that part into RGB bytes, and PrintPage runs the print job, asking PlaceOnPage for the target
 * rectangle. The options stay in force from one print to the next until they are set again or
 * reset.
 */
#include "engine/platform/print.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/window_child.h"

namespace {

ZQPrintOptions options;

constexpr size_t kDocumentNameLength = 31;
constexpr int32_t kPointsPerInch = 72;

int32_t Scaled(int32_t value, int64_t numerator, int64_t denominator) {
  // The 64-bit numerator widens the product, so it does not overflow before the division. The
  // result is cut toward zero: 640 pixels at 300 dpi give 640 * 300 / 72 = 2666.
  return denominator == 0 ? 0 : static_cast<int32_t>(value * numerator / denominator);
}

uint8_t Expand5(uint32_t value) {
  // The mask lets callers pass a whole pixel shifted down, with higher channels still above the
  // five bits. 31 becomes 255, 16 becomes 135 and 0 stays 0, so black remains black.
  value &= 0x1F;
  return static_cast<uint8_t>(value == 0 ? 0 : value << 3 | 7);
}

// Prints the picture on one page of an open printer; 0 or kPrintFailed.
int32_t PrintPage(host::Printer& printer, const host::RgbImage& image, const std::string& name) {
  if (!printer.StartDocument(name)) return kPrintFailed;
  if (!printer.StartPage()) {
    printer.EndDocument();
    return kPrintFailed;
  }
  const host::PrinterPage& page = printer.Page();
  // The usable page leaves the physical offset free on both sides.
  const int32_t usable_width = page.width - 2 * page.offset_x;
  // A page 3000 wide with an offset of 50 has 2900 usable. PlaceOnPage works from the usable
  // corner, so its result is then moved by the offset.
  const int32_t usable_height = page.height - 2 * page.offset_y;
  ZQRect placed = PlaceOnPage(image.width, image.height, usable_width, usable_height, page.dpi, options);
  placed.Offset(page.offset_x, page.offset_y);
  const bool drawn = placed.Width() > 0 && placed.Height() > 0 && printer.DrawImage(image, placed.ToHost());
  // Each result is kept in its own variable so that the page and the document are ended even when
  // drawing failed; calls chained with && would be skipped after the first failure.
  const bool page_ended = printer.EndPage();
  const bool sent = printer.EndDocument();
  return drawn && page_ended && sent ? 0 : kPrintFailed;
}

}  // namespace

int32_t SetPrintOptions(int32_t landscape, const ZQRect& source, int32_t fit_to_page, int32_t centre,
                        const ZQRect& destination) {
  options.landscape = landscape != 0;
  options.source = source;
  options.fit_to_page = fit_to_page != 0;
  options.centre = centre != 0;
  options.destination = destination;
  options.error = 0;
  return 0;
}

const ZQPrintOptions& GetPrintOptions() { return options; }

void ResetPrintOptions() { options = ZQPrintOptions{}; }

ZQRect PlaceOnPage(int32_t source_width, int32_t source_height, int32_t page_width, int32_t page_height, int32_t dpi,
                   const ZQPrintOptions& placement) {
  // An explicit destination overrides both flags and ignores the source's size, so the picture may
  // be stretched. Its edges are scaled one by one: 72 to 144 at 300 dpi becomes 300 to 600.
  if (placement.destination.IsNotEmpty()) {
    const ZQRect& inches = placement.destination;
    return ZQRect(Scaled(inches.Left(), dpi, kPointsPerInch), Scaled(inches.Top(), dpi, kPointsPerInch),
                  Scaled(inches.Right(), dpi, kPointsPerInch), Scaled(inches.Bottom(), dpi, kPointsPerInch));
  }
  int32_t width = Scaled(source_width, dpi, kPointsPerInch);  // one canvas pixel per 1/72 inch
  int32_t height = Scaled(source_height, dpi, kPointsPerInch);
  if (placement.fit_to_page) {
    // Compares the aspect ratios by cross-multiplying, in 64 bits to avoid overflow. For 640 by
    // 480 on 3000 by 2000, 1280000 < 1440000 means the height is the limit: it becomes 2000 and
    // the width 640 * 2000 / 480 = 2666.
    if (static_cast<int64_t>(source_width) * page_height < static_cast<int64_t>(source_height) * page_width) {
      height = page_height;
      width = Scaled(source_width, page_height, source_height);
    } else {
      width = page_width;
      height = Scaled(source_height, page_width, source_width);
    }
  }
  int32_t left = 0;
  int32_t top = 0;
  if (placement.centre) {
    // Without fitting, a picture larger than the page gives a negative corner and overhangs on
    // both sides.
    left = (page_width - width) / 2;
    top = (page_height - height) / 2;
  }
  return ZQRect(left, top, left + width, top + height);
}

host::RgbImage ReadCanvasPixels(const ZQMemCanvas& canvas, const ZQRect& source) {
  host::RgbImage image;
  const host::Bitmap& bitmap = canvas.Pixels();
  image.width = source.Width();
  image.height = source.Height();
  // Rows are packed with no padding, so one running pointer, moved by 3 for each pixel, fills the
  // image from top to bottom.
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
  ZQPalette palette;
  canvas.GetPalette(palette);
  uint8_t* out = image.pixels.data();
  for (int32_t y = source.Top(); y < source.Bottom(); ++y) {
    const uint8_t* row = bitmap.Row(y);
    for (int32_t x = source.Left(); x < source.Right(); ++x, out += 3) {
      switch (bitmap.Bits()) {
        case 8: {
          const ZQColor& color = palette[row[x]];
          out[0] = static_cast<uint8_t>(color.Red() >> 8);
          out[1] = static_cast<uint8_t>(color.Green() >> 8);
          out[2] = static_cast<uint8_t>(color.Blue() >> 8);
          break;
        }
        case 16: {
          // Put together from bytes, low one first, so the result does not depend on the host's
          // byte order or on alignment. The top bit is unused: Expand5 masks it off with the red
          // channel.
          const uint32_t pixel = static_cast<uint32_t>(row[2 * x]) | static_cast<uint32_t>(row[2 * x + 1]) << 8;
          out[0] = Expand5(pixel >> 10);
          out[1] = Expand5(pixel >> 5);
          out[2] = Expand5(pixel);
          break;
        }
        default: {  // 24 and 32 bits: blue, green, red first
          // The step is 3 or 4 bytes; in 32-bit pixels the fourth byte is ignored.
          const uint8_t* pixel = row + static_cast<size_t>(x) * (bitmap.Bits() / 8);
          out[0] = pixel[2];
          out[1] = pixel[1];
          out[2] = pixel[0];
          break;
        }
      }
    }
  }
  return image;
}

namespace {

// Prints the source part of the canvas on the default printer.
int32_t PrintWholeOrPart(const ZQMemCanvas& canvas, const char* document_name) {
  const std::unique_ptr<host::Printer> printer = host::Printer::OpenDefault(options.landscape);
  if (!printer) return kPrintRefused;
  const ZQRect whole(0, 0, canvas.Width(), canvas.Height());
  if (!options.source.IsNotEmpty()) options.source = whole;
  // ReadCanvasPixels does no bounds checks, so the part is clipped here first. On a canvas 640
  // wide, a source from 600 to 700 prints 600 to 640; one wholly outside is refused.
  const ZQRect source = options.source.Intersection(whole);
  if (!source.IsNotEmpty() || source.Width() < 1 || source.Height() < 1) return kPrintRefused;

  const std::string name = document_name ? std::string(document_name).substr(0, kDocumentNameLength) : std::string();
  options.error = PrintPage(*printer, ReadCanvasPixels(canvas, source), name);
  return options.error;
}

}  // namespace

int32_t PrintCanvas(ZQCanvas* canvas, const char* document_name) {
  // The class name must match exactly, which is what makes the downcast below valid. These
  // refusals come before the cursor is touched, so they have nothing to restore.
  if (!canvas || std::strcmp(canvas->ClassName(), "ZQMemCanvas") != 0) return kPrintRefused;
  auto& memory = static_cast<ZQMemCanvas&>(*canvas);
  if (!memory.HasPixels() || memory.Width() < 1 || memory.Height() < 1) return kPrintRefused;

  // The cursor is kept out of the picture, and the active window draws its
  // current frame first. A cursor hidden before stays hidden afterwards.
  const bool cursor_was_hidden = IsCurrentCursorHidden();
  HideCurrentCursor();
  if (ZQWindowChild* active = GetActiveChildWindow()) active->Update();
  // The printing has several early returns of its own; kept in a separate function, they all come
  // back here and the cursor is restored after a failure too.
  const int32_t result = PrintWholeOrPart(memory, document_name);
  if (!cursor_was_hidden) ShowCurrentCursor();
  return result;
}
