#pragma once
// The system's default printer, as the engine prints: one document of pages
// on which pictures are drawn scaled into rectangles of device pixels. The
// printing backend (host/cairo/) provides it once the program chooses one;
// until then there is no printer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.h"

namespace host {

// The resolution the engine's placement works in.
constexpr int kPrinterDpi = 300;

// The printable part of the paper in device pixels, and where it lies on the
// paper: drawing at (0, 0) lands `offset_x`, `offset_y` in from the corner.
struct PrinterPage {
  int width = 0;
  int height = 0;
  int offset_x = 0;
  int offset_y = 0;
  int dpi = kPrinterDpi;
};

// A picture for the printer: rows top-down, red, green and blue bytes.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

class Printer {
 public:
  // The default printer of the chosen backend with the page turned as asked;
  // null when there is none.
  static std::unique_ptr<Printer> OpenDefault(bool landscape);
  virtual ~Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  const PrinterPage& Page() const { return page_; }
  // Each step is false on failure; the document is then abandoned.
  virtual bool StartDocument(std::string_view title_mac_roman) = 0;
  virtual bool StartPage() = 0;
  // Draws the picture stretched into `destination` (device pixels, from the
  // printable area's corner), pixel for pixel without smoothing.
  virtual bool DrawImage(const RgbImage& image, const IntRect& destination) = 0;
  virtual bool EndPage() = 0;
  // Hands the finished document to the printer.
  virtual bool EndDocument() = 0;

 protected:
  explicit Printer(const PrinterPage& page) : page_(page) {}

 private:
  PrinterPage page_;
};

// Chooses what OpenDefault opens; an empty factory leaves no printer.
using PrinterFactory = std::function<std::unique_ptr<Printer>(bool landscape)>;
void UsePrinterBackend(PrinterFactory factory);

}  // namespace host
