/*
 * Adapts a C table of printing functions to the Printer interface. Both public functions register
 * a callback that ends in OpenWith, which opens a job and wraps it in a FunctionPrinter; that
 * object forwards each step and closes the job when it is destroyed. They differ in where the
 * table comes from: a module loaded on demand, or the caller.
 */
#include "host/cairo/pdf_printer.h"

#include <string>

#include "host/module_loader.h"
#include "host/printer.h"
#include "host/text_encoding.h"

namespace host {
namespace {

static_assert(kPrintingDpi == kPrinterDpi, "the backend's pixels are the engine's");

// A printer whose steps are the backend's functions.
class FunctionPrinter : public Printer {
 public:
  FunctionPrinter(const TamselPrinting& printing, TamselPrintJob* job, const TamselPrintPage& page)
      : Printer(PrinterPage{page.width, page.height, page.offset_x, page.offset_y}), printing_(printing), job_(job) {}
  ~FunctionPrinter() override { printing_.close(job_); }

  bool StartDocument(std::string_view title_mac_roman) override {
    return printing_.start_document(job_, MacRomanToUtf8(title_mac_roman).c_str()) != 0;
  }
  bool StartPage() override { return printing_.start_page(job_) != 0; }
  bool DrawImage(const RgbImage& image, const IntRect& destination) override {
    // The backend receives a bare pointer without a length, so the size is checked here: a 10 by 4
    // picture needs at least 120 bytes.
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 3) {
      return false;
    }
    return printing_.draw_image(job_, image.pixels.data(), image.width, image.height, destination.left, destination.top,
                                destination.right, destination.bottom) != 0;
  }
  bool EndPage() override { return printing_.end_page(job_) != 0; }
  bool EndDocument() override { return printing_.end_document(job_) != 0; }

 private:
  // Only a reference is kept, so the table must outlive each printer made from it.
  const TamselPrinting& printing_;
  TamselPrintJob* job_;
};

std::unique_ptr<Printer> OpenWith(const TamselPrinting* printing, bool landscape) {
  if (!printing) return nullptr;
  TamselPrintPage page{};
  TamselPrintJob* job = printing->open_default(landscape ? 1 : 0, &page);
  if (!job) return nullptr;
  return std::make_unique<FunctionPrinter>(*printing, job, page);
}

// The print module's functions, loaded at the first print.
const TamselPrinting* ModulePrinting() {
  // The static keeps whatever the first load returned, null included, so later prints do not load
  // again.
  static const TamselPrinting* const printing =
      LoadModuleFunctions<TamselPrinting>(kPrintModuleFile, kPrintingEntry, kPrintingVersion, "nothing can be printed");
  return printing;
}

}  // namespace

void UsePrintModule() {
  UsePrinterBackend([](bool landscape) { return OpenWith(ModulePrinting(), landscape); });
}

void UsePrintFunctions(const TamselPrinting* printing) {
  UsePrinterBackend([printing](bool landscape) { return OpenWith(printing, landscape); });
}

}  // namespace host
