// The printing backend: each document is rendered as a PDF with cairo and,
// at its end, sent to the default CUPS destination as one job, or written to
// the file TAMSEL_PRINT_TO names (A4 paper without margins).
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cairo/print_functions.h"

namespace {

using host::kPrintingDpi;

constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;

double HundredthsOfMmToPoints(int value) { return value / 100.0 / kMillimetresPerInch * kPointsPerInch; }
// The fraction is cut off, not rounded: 21000 (210 mm) is 2480.3 pixels and gives 2480, 29700 is
// 3507.9 and gives 3507.
int HundredthsOfMmToPixels(int value) { return static_cast<int>(value / 100.0 / kMillimetresPerInch * kPrintingDpi); }

// Paper of a size (hundredths of a millimetre) with margins, turned as asked.
struct Paper {
  // The page is in pixels for the caller, the two sizes below are in points for cairo.
  TamselPrintPage page{};
  double width_points = 0;
  double height_points = 0;
};

Paper MakePaper(cups_size_t size, bool landscape) {
  if (landscape) {
    size = cups_size_t{{}, size.length, size.width, size.right, size.top, size.left, size.bottom};
  }
  Paper paper;
  paper.width_points = HundredthsOfMmToPoints(size.width);
  paper.height_points = HundredthsOfMmToPoints(size.length);
  // The printable area is what the margins leave. Upright A4 with margins of 423 gives (21000 -
  // 846), so 2380 pixels across, starting at offset 49.
  paper.page.width = HundredthsOfMmToPixels(size.width - size.left - size.right);
  paper.page.height = HundredthsOfMmToPixels(size.length - size.top - size.bottom);
  paper.page.offset_x = HundredthsOfMmToPixels(size.left);
  paper.page.offset_y = HundredthsOfMmToPixels(size.top);
  return paper;
}

// libcups, with the libraries it brings (TLS, Kerberos, service discovery), is
// loaded at the first print: a run that never prints never pays for it.
struct CupsLibrary {
  // Taking the types from the CUPS header keeps each pointer in step with its declaration without
  // linking the library.
  decltype(&cupsGetDests2) get_dests = nullptr;
  decltype(&cupsGetDest) get_dest = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsCopyDestInfo) copy_dest_info = nullptr;
  decltype(&cupsGetDestMediaDefault) get_dest_media_default = nullptr;
  decltype(&cupsFreeDestInfo) free_dest_info = nullptr;
  decltype(&cupsAddOption) add_option = nullptr;
  decltype(&cupsFreeOptions) free_options = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_request_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job = nullptr;
};

// The pointer type is deduced from the member passed in, so the cast always matches the field
// being filled.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<CupsLibrary> LoadCups() {
  // Kept for the rest of the run once loaded.
  void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  CupsLibrary cups;
  const bool complete =
      Resolve(library, "cupsGetDests2", cups.get_dests) && Resolve(library, "cupsGetDest", cups.get_dest) &&
      Resolve(library, "cupsFreeDests", cups.free_dests) && Resolve(library, "cupsCopyDestInfo", cups.copy_dest_info) &&
      Resolve(library, "cupsGetDestMediaDefault", cups.get_dest_media_default) &&
      Resolve(library, "cupsFreeDestInfo", cups.free_dest_info) && Resolve(library, "cupsAddOption", cups.add_option) &&
      Resolve(library, "cupsFreeOptions", cups.free_options) && Resolve(library, "cupsCreateJob", cups.create_job) &&
      Resolve(library, "cupsStartDocument", cups.start_document) &&
      Resolve(library, "cupsWriteRequestData", cups.write_request_data) &&
      Resolve(library, "cupsFinishDocument", cups.finish_document) &&
      Resolve(library, "cupsCancelJob2", cups.cancel_job);
  // One absent function counts as no library at all, so users of the table never have to test
  // single pointers.
  if (!complete) return std::nullopt;
  return cups;
}

// libcups, or null when it cannot be loaded (printing then finds no printer).
const CupsLibrary* Cups() {
  // Loaded once, and a failure is remembered too. The table stays in place for the rest of the
  // run, which lets CupsPrinter hold a reference to it.
  static const std::optional<CupsLibrary> cups = LoadCups();
  return cups ? &*cups : nullptr;
}

// The margins are zero, as file output wants them; DefaultPaper puts its own in before using this
// size for a printer.
constexpr cups_size_t kA4{"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0};
// Margins most printers keep clear when they report none (1/6 inch).
constexpr int kUsualMargin = 423;

}  // namespace

// A printer whose documents are rendered as a PDF, delivered whole at their end.
struct TamselPrintJob {
  explicit TamselPrintJob(const Paper& paper) : paper_(paper) {}
  // Virtual because Close deletes a file or CUPS printer through this base type.
  virtual ~TamselPrintJob();
  TamselPrintJob(const TamselPrintJob&) = delete;
  TamselPrintJob& operator=(const TamselPrintJob&) = delete;

  const TamselPrintPage& Page() const { return paper_.page; }
  // After this, each page is StartPage, any number of DrawImage calls and EndPage, and EndDocument
  // comes last. Page steps without an open document, or in the wrong page state, return false.
  bool StartDocument(const char* title_utf8);
  bool StartPage();
  bool DrawImage(const uint8_t* rgb, int width, int height, int left, int top, int right, int bottom);
  bool EndPage();
  bool EndDocument();

 protected:
  // Delivers the finished PDF.
  virtual bool Deliver(const std::vector<uint8_t>& pdf, const std::string& title_utf8) = 0;

 private:
  struct Document;
  Paper paper_;
  // Null whenever no document is open, which is what the steps test first.
  std::unique_ptr<Document> document_;
};

namespace {

// Writes the PDF to a file named by the environment.
class FilePrinter : public TamselPrintJob {
 public:
  FilePrinter(const Paper& paper, std::string path) : TamselPrintJob(paper), path_(std::move(path)) {}

 protected:
  bool Deliver(const std::vector<uint8_t>& pdf, const std::string&) override {
    // An existing file is replaced, so a second document from the same job overwrites the first.
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(pdf.data(), 1, pdf.size(), file) == pdf.size();
    // Closing flushes buffered bytes and can fail by itself, so its result counts. It stands first
    // in the condition so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
  }

 private:
  std::string path_;
};

// Sends the PDF to a CUPS destination as one job.
class CupsPrinter : public TamselPrintJob {
 public:
  CupsPrinter(const CupsLibrary& cups, const Paper& paper, cups_dest_t* dests, int dest_count, cups_dest_t* dest)
      : TamselPrintJob(paper), cups_(cups), dests_(dests), dest_count_(dest_count), dest_(dest) {}
  // The chosen destination points into this list, so the list must live as long as the printer.
  ~CupsPrinter() override { cups_.free_dests(dest_count_, dests_); }

 protected:
  bool Deliver(const std::vector<uint8_t>& pdf, const std::string& title) override {
    cups_option_t* options = nullptr;
    int option_count = 0;
    // Adding an option can move the array and returns the new count, hence the address and the
    // reassignment.
    option_count = cups_.add_option("print-quality", "5", option_count, &options);  // high
    const int job = cups_.create_job(CUPS_HTTP_DEFAULT, dest_->name, title.c_str(), option_count, options);
    // Freed before the job number is tested, so the failure path releases the options too.
    cups_.free_options(option_count, options);
    if (job <= 0) return false;
    // For starting and writing, CUPS reports success as "continue": it is ready for more data.
    bool sent = cups_.start_document(CUPS_HTTP_DEFAULT, dest_->name, job, title.c_str(), CUPS_FORMAT_PDF, 1) ==
                HTTP_STATUS_CONTINUE;
    sent = sent && cups_.write_request_data(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(pdf.data()), pdf.size()) ==
                       HTTP_STATUS_CONTINUE;
    // The call comes before "sent" in the condition so that the request is finished even when
    // writing failed; the earlier failure still decides the result.
    sent = cups_.finish_document(CUPS_HTTP_DEFAULT, dest_->name) == IPP_STATUS_OK && sent;
    // Without this, a job with missing or partial data would stay in the queue.
    if (!sent) cups_.cancel_job(CUPS_HTTP_DEFAULT, dest_->name, job, 0);
    return sent;
  }

 private:
  const CupsLibrary& cups_;
  cups_dest_t* dests_;
  int dest_count_;
  cups_dest_t* dest_;
};

// The default destination's default paper; A4 with the usual margins when the
// printer cannot tell.
cups_size_t DefaultPaper(const CupsLibrary& cups, cups_dest_t* dest) {
  // The fallback is filled in first and replaced as a whole only by a report with positive sides.
  // Reported margins are then taken as they are, zeros included.
  cups_size_t size = kA4;
  size.left = size.right = size.top = size.bottom = kUsualMargin;
  if (cups_dinfo_t* info = cups.copy_dest_info(CUPS_HTTP_DEFAULT, dest)) {
    cups_size_t reported;
    if (cups.get_dest_media_default(CUPS_HTTP_DEFAULT, dest, info, 0, &reported) && reported.width > 0 &&
        reported.length > 0) {
      size = reported;
    }
    cups.free_dest_info(info);
  }
  return size;
}

// Cairo calls this repeatedly with pieces of the PDF in order; the closure is the document's byte
// vector.
cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// One document in progress: the bytes so far and the cairo objects that produce them.
struct TamselPrintJob::Document {
  std::vector<uint8_t> pdf;
  std::string title;
  cairo_surface_t* surface = nullptr;
  cairo_t* cairo = nullptr;
  bool page_open = false;

  // Either pointer can be null, after a failed start or once EndDocument has dropped the context.
  // Destroying an unfinished surface can still write to the vector, which is alive because members
  // go only after this body.
  ~Document() {
    if (cairo) cairo_destroy(cairo);
    if (surface) cairo_surface_destroy(surface);
  }
  // A cairo context keeps its first error, so one check after a group of calls covers all of them.
  // The context must not be null here.
  bool Healthy() const { return cairo_status(cairo) == CAIRO_STATUS_SUCCESS; }
};

// Defined here because deleting the document needs its complete type.
TamselPrintJob::~TamselPrintJob() = default;

bool TamselPrintJob::StartDocument(const char* title_utf8) {
  // Built apart and stored only when everything worked. A failure frees the new document and
  // leaves the stored one alone; a success drops a document that was never ended.
  auto document = std::make_unique<Document>();
  document->title = title_utf8;
  // Cairo keeps the address of the vector. It stays valid when the pointer is moved into the job,
  // because the document itself does not move on the heap.
  document->surface =
      cairo_pdf_surface_create_for_stream(AppendToVector, &document->pdf, paper_.width_points, paper_.height_points);
  // On failure cairo returns a surface in an error state rather than null, so the status is what
  // tells.
  if (cairo_surface_status(document->surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_pdf_surface_set_metadata(document->surface, CAIRO_PDF_METADATA_TITLE, document->title.c_str());
  document->cairo = cairo_create(document->surface);
  if (!document->Healthy()) return false;
  document_ = std::move(document);
  return true;
}

bool TamselPrintJob::StartPage() {
  if (!document_ || document_->page_open) return false;
  // Nothing to ask of cairo: a new surface already has a blank page, and showing a page begins the
  // next.
  document_->page_open = true;
  return true;
}

bool TamselPrintJob::DrawImage(const uint8_t* rgb, int width, int height, int left, int top, int right, int bottom) {
  if (!document_ || !document_->page_open || !rgb || width < 1 || height < 1) return false;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return false;
  }
  cairo_surface_flush(picture);
  uint8_t* rows = cairo_image_surface_get_data(picture);
  // Cairo chooses the row length, so rows are found by the stride while the source rows are packed
  // at 3 bytes a pixel.
  const int stride = cairo_image_surface_get_stride(picture);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(y) * stride);
    const uint8_t* source = rgb + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x, source += 3) {
      // Each pixel is one native 32-bit word with the top byte unused: red 255, green 128, blue 0
      // becomes 0xFF8000.
      row[x] = static_cast<uint32_t>(source[0]) << 16 | static_cast<uint32_t>(source[1]) << 8 | source[2];
    }
  }
  // Cairo must be told that the pixels were changed behind its back, or it may use stale contents.
  cairo_surface_mark_dirty(picture);

  cairo_t* cairo = document_->cairo;
  const TamselPrintPage& page = Page();
  // 72 / 300 makes 0.24 points per pixel.
  const double scale = kPointsPerInch / kPrintingDpi;
  // Saved and restored around the drawing so that the next picture does not start from this one's
  // position and scale.
  cairo_save(cairo);
  // Moved before scaling, so the offset stays in points. With a page offset of 49 and a left edge
  // of 100 the picture starts 149 × 0.24 = 35.76 points in.
  cairo_translate(cairo, (page.offset_x + left) * scale, (page.offset_y + top) * scale);
  // A picture 100 pixels wide stretched over 300 page pixels gets 0.72 points per pixel. The
  // destination must have width and height: a zero scale puts the context in error for the rest of
  // the document.
  cairo_scale(cairo, (right - left) * scale / width, (bottom - top) * scale / height);
  cairo_set_source_surface(cairo, picture, 0, 0);
  // The filter belongs to the source pattern, which the call above creates anew, so it has to be
  // set after it and for each picture.
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cairo, 0, 0, width, height);
  cairo_fill(cairo);
  cairo_restore(cairo);
  cairo_surface_destroy(picture);
  return document_->Healthy();
}

bool TamselPrintJob::EndPage() {
  if (!document_ || !document_->page_open) return false;
  document_->page_open = false;
  // Emits the page even when nothing was drawn on it, so an empty page still counts.
  cairo_show_page(document_->cairo);
  return document_->Healthy();
}

bool TamselPrintJob::EndDocument() {
  if (!document_) return false;
  // Taken out of the job first, so it is freed on each way out and the job can start another
  // document.
  const std::unique_ptr<Document> document = std::move(document_);
  cairo_destroy(document->cairo);
  // Cleared so that the destructor does not destroy the context a second time.
  document->cairo = nullptr;
  // Finishing writes the end of the PDF through AppendToVector; the bytes are complete only after
  // this.
  cairo_surface_finish(document->surface);
  // A page left open makes the document fail, and it is then dropped without being delivered.
  const bool rendered = cairo_surface_status(document->surface) == CAIRO_STATUS_SUCCESS && !document->page_open;
  return rendered && Deliver(document->pdf, document->title);
}

namespace {

std::unique_ptr<TamselPrintJob> OpenDefaultPrinter(bool landscape) {
  // An empty variable counts as unset. Tested before CUPS is touched, so printing to a file works
  // without the library.
  if (const char* file = std::getenv("TAMSEL_PRINT_TO"); file && *file) {
    return std::make_unique<FilePrinter>(MakePaper(kA4, landscape), file);
  }
  const CupsLibrary* cups = Cups();
  if (!cups) return nullptr;
  cups_dest_t* dests = nullptr;
  const int count = cups->get_dests(CUPS_HTTP_DEFAULT, &dests);
  // With neither name nor instance given, CUPS picks the default destination from the list.
  cups_dest_t* dest = cups->get_dest(nullptr, nullptr, count, dests);
  if (!dest) {
    // The list is freed here only when no printer is made; otherwise CupsPrinter takes it over and
    // frees it.
    cups->free_dests(count, dests);
    return nullptr;
  }
  return std::make_unique<CupsPrinter>(*cups, MakePaper(DefaultPaper(*cups, dest), landscape), dests, count, dest);
}

TamselPrintJob* OpenDefault(int landscape, TamselPrintPage* page) {
  std::unique_ptr<TamselPrintJob> job = OpenDefaultPrinter(landscape != 0);
  // The page is written only when there is a job; without one the caller's struct stays as it was.
  if (job) *page = job->Page();
  // Ownership passes to the caller, who gives the job back through Close.
  return job.release();
}

void Close(TamselPrintJob* job) { delete job; }
int StartDocument(TamselPrintJob* job, const char* title_utf8) { return job->StartDocument(title_utf8); }
int StartPage(TamselPrintJob* job) { return job->StartPage(); }
int DrawImage(TamselPrintJob* job, const uint8_t* rgb, int32_t width, int32_t height, int32_t left, int32_t top,
              int32_t right, int32_t bottom) {
  return job->DrawImage(rgb, width, height, left, top, right, bottom);
}
int EndPage(TamselPrintJob* job) { return job->EndPage(); }
int EndDocument(TamselPrintJob* job) { return job->EndDocument(); }

// The order must follow the fields of TamselPrinting. StartPage, EndPage and EndDocument have the
// same signature, so the compiler would not notice if they were swapped.
constexpr TamselPrinting kPdfPrinting{
    host::kPrintingVersion, OpenDefault, Close, StartDocument, StartPage, DrawImage, EndPage, EndDocument};

}  // namespace

// C linkage and default visibility keep the plain name findable when the module is loaded at run
// time.
extern "C" __attribute__((visibility("default"))) const TamselPrinting* tamsel_printing(uint32_t version) {
  return version == host::kPrintingVersion ? &kPdfPrinting : nullptr;
}
