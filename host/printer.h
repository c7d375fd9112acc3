#pragma once
// The system's default printer, as the engine prints: one document of pages
// on which pictures are drawn scaled into rectangles of device pixels. Each
// document is rendered as a PDF (cairo) and, at its end, sent to the default
// CUPS destination as one job. With TAMSEL_PRINT_TO=FILE.pdf set, the PDF is
// written to that file instead (A4 paper without margins).
#include <cstdint>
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
  // The default printer with the page turned as asked; null when the system
  // has none (and no print file is set).
  static std::unique_ptr<Printer> OpenDefault(bool landscape);
  virtual ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  const PrinterPage& Page() const { return page_; }
  // Each step is false on failure; the document is then abandoned.
  bool StartDocument(std::string_view title_mac_roman);
  bool StartPage();
  // Draws the picture stretched into `destination` (device pixels, from the
  // printable area's corner), pixel for pixel without smoothing.
  bool DrawImage(const RgbImage& image, const IntRect& destination);
  bool EndPage();
  // Hands the finished document to the printer (or writes the file).
  bool EndDocument();

  // Set while a document is rendered.
  struct Document;

 protected:
  Printer(const PrinterPage& page, double paper_width_points, double paper_height_points);
  // Delivers the finished PDF.
  virtual bool Deliver(const std::vector<uint8_t>& pdf, const std::string& title_utf8) = 0;

 private:
  PrinterPage page_;
  double paper_width_points_;
  double paper_height_points_;
  std::unique_ptr<Document> document_;
};

}  // namespace host
