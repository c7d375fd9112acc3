#pragma once
// What the program asks of the printing backend (PDF pages with cairo, sent
// to the default printer with CUPS), as plain C functions.
//
// The backend is built twice: into the print module (tamsel-print.so), which
// the game loads at its first print so that runs that never print never map
// cairo's libraries, and into a library that tests link. The program side,
// the same for both, makes a host::Printer of these functions
// (host/cairo/pdf_printer.h); the version says which set of them a module has.
#include <cstdint>

extern "C" {

// The printable part of the paper in pixels of the engine's resolution
// (host::kPrinterDpi), and where it lies on the paper.
struct TamselPrintPage {
  int32_t width;
  int32_t height;
  int32_t offset_x;
  int32_t offset_y;
};

struct TamselPrintJob;  // one printer and the document being printed on it

struct TamselPrinting {
  uint32_t version;
  // The default printer with the paper turned as asked, or a PDF file on A4
  // paper when TAMSEL_PRINT_TO names one; its page in `page`. Null when there
  // is no printer.
  TamselPrintJob* (*open_default)(int landscape, TamselPrintPage* page);
  void (*close)(TamselPrintJob* job);
  // The steps of a document, each 0 on failure (the document is then
  // abandoned): its title in UTF-8; a picture of rows top-down with red,
  // green and blue bytes, stretched into the rectangle (left, top, right,
  // bottom in pixels from the printable area's corner) without smoothing; the
  // finished document handed to the printer.
  int (*start_document)(TamselPrintJob* job, const char* title_utf8);
  int (*start_page)(TamselPrintJob* job);
  int (*draw_image)(TamselPrintJob* job, const uint8_t* rgb, int32_t width, int32_t height, int32_t left, int32_t top,
                    int32_t right, int32_t bottom);
  int (*end_page)(TamselPrintJob* job);
  int (*end_document)(TamselPrintJob* job);
};

// The entry function of a printing backend: its functions of `version`, or
// null when it has none of that version.
const TamselPrinting* tamsel_printing(uint32_t version);
using TamselPrintingEntry = const TamselPrinting* (*)(uint32_t version);

}  // extern "C"

namespace host {

inline constexpr uint32_t kPrintingVersion = 1;
inline constexpr char kPrintingEntry[] = "tamsel_printing";
inline constexpr char kPrintModuleFile[] = "tamsel-print.so";
// The resolution of the pages' pixels (the engine's, host::kPrinterDpi).
inline constexpr int kPrintingDpi = 300;

}  // namespace host
