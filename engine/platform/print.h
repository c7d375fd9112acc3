#pragma once
// Prints a memory canvas as one page on the default printer, with no dialog.
// The placement options are global and persist between prints; the game uses
// them to print the whole stage in landscape, scaled to fit.
#include <cstdint>

#include "engine/platform/geometry.h"
#include "host/printer.h"

class ZQCanvas;
class ZQMemCanvas;

struct ZQPrintOptions {
  bool landscape = true;
  // Spelled out rather than ZQRect::kEmpty, which may not be set up yet when
  // the process-wide options are.
  ZQRect source{0, 0, -1, -1};       // part of the canvas; empty: the whole canvas
  bool fit_to_page = true;           // scaled to the usable page, aspect kept
  bool centre = false;               // centred in the usable page
  ZQRect destination{0, 0, -1, -1};  // where to print, in 1/72 inch; empty: placed by the flags
  int32_t error = 0;                 // error state of the last print
};

// Results of PrintCanvas besides 0 (printed).
enum ZQPrintResult : int32_t {
  kPrintRefused = 1,  // no memory canvas, an empty one, or no default printer
  kPrintFailed = 2,   // the document, the page, the picture or the job failed
};

// Stores the options and clears the error state; returns 0.
int32_t SetPrintOptions(int32_t landscape, const ZQRect& source, int32_t fit_to_page, int32_t centre,
                        const ZQRect& destination);
const ZQPrintOptions& GetPrintOptions();
// Puts the options back as at the program's start.
void ResetPrintOptions();
// 0 when the canvas was printed, else a ZQPrintResult. The document is named
// by the first 31 characters of `document_name` (empty when null).
int32_t PrintCanvas(ZQCanvas* canvas, const char* document_name);

// Where a source of the given size lands in a usable page (device pixels, from
// the usable page's corner) at `dpi` device pixels per inch. With the game's
// options: fitted with its aspect kept, at the top-left corner.
ZQRect PlaceOnPage(int32_t source_width, int32_t source_height, int32_t page_width, int32_t page_height, int32_t dpi,
                   const ZQPrintOptions& options);

// The pixels of `source` (inside the canvas) as red, green and blue bytes:
// 8-bit through the canvas palette (the high bytes of its channels), 5-5-5
// with each 5-bit channel v as v << 3, its low bits set when v is not 0.
host::RgbImage ReadCanvasPixels(const ZQMemCanvas& canvas, const ZQRect& source);
