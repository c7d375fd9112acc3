/*
 * Encodes a picture in memory with libjpeg, taking its pixels from a callback or, without one,
 * from a gradient. EncodeJpeg checks the limits, sets up the error handling and owns the buffers;
 * Compress makes the libjpeg calls in the order they need; ScanScript supplies the scans when a
 * number of them is asked for. A libjpeg error jumps back into Compress, and the result is then an
 * empty vector.
 */
#include "tools/lumiscreen/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace lumiscreen_tools {
namespace {

// `standard` must stay first: ErrorExit casts libjpeg's pointer to it back to the whole struct.
struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default one ends the process.
void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Dividing by width - 1 lets the last column reach 255: width 3 gives 0, 127, 255. A single column
// divides by 1 instead of 0.
uint32_t Gradient(int x, int y, int width, int height) {
  uint32_t red = static_cast<uint32_t>(x * 255 / (width > 1 ? width - 1 : 1));
  uint32_t green = static_cast<uint32_t>(y * 255 / (height > 1 ? height - 1 : 1));
  return red << 16 | green << 8 | 0x80;
}

// A progressive script of `count` scans over `components` components.
std::vector<jpeg_scan_info> ScanScript(int count, int components) {
  constexpr int kMaxSteps = 11;  // successive approximation of an 8-bit picture: bits 10 to 0
  // Zeroed, the first entry is the DC scan, which must precede a component's AC scans.
  std::vector<jpeg_scan_info> script(1);
  script[0].comps_in_scan = components;
  for (int c = 0; c < components; ++c) script[0].component_index[c] = c;
  auto left = [&] { return count - static_cast<int>(script.size()); };
  for (int k = 1; k < DCTSIZE2 && left() > 0; ++k) {
    for (int c = 0; c < components && left() > 0; ++c) {
      // Capped by what is left, so the script never outgrows `count`. A count of 4 with one
      // component gives the DC scan, then for k = 1 the Ah/Al pairs 0/2, 2/1 and 1/0.
      const int steps = std::min(left(), kMaxSteps);
      for (int bit = steps - 1; bit >= 0; --bit) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = c;
        scan.Ss = scan.Se = k;
        scan.Ah = bit == steps - 1 ? 0 : bit + 1;
        scan.Al = bit;
        script.push_back(scan);
      }
    }
  }
  return script;
}

struct Compression {
  jpeg_compress_struct cinfo;
  ErrorManager error;
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
  std::vector<JSAMPLE> row;
  std::vector<jpeg_scan_info> script;
};

// No object with a destructor is made here: libjpeg's errors leave by a long jump.
bool Compress(Compression& c, const JpegSpec& spec) {
  if (setjmp(c.error.jump)) return false;
  jpeg_create_compress(&c.cinfo);
  jpeg_mem_dest(&c.cinfo, &c.output, &c.output_size);
  const int components = spec.colors == JpegSpec::Colors::kGray ? 1 : spec.colors == JpegSpec::Colors::kCmyk ? 4 : 3;
  c.cinfo.image_width = static_cast<JDIMENSION>(spec.width);
  c.cinfo.image_height = static_cast<JDIMENSION>(spec.height);
  c.cinfo.input_components = components;
  c.cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, spec.quality, TRUE);
  if (spec.scans > 0) {
    // Kept in `c` because libjpeg holds only the pointer and reads it later. It is set after
    // jpeg_set_defaults, which clears scan_info.
    c.script = ScanScript(spec.scans, components);
    c.cinfo.scan_info = c.script.data();
    c.cinfo.num_scans = static_cast<int>(c.script.size());
  } else if (spec.progressive) {
    jpeg_simple_progression(&c.cinfo);
  }
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    const int y = static_cast<int>(c.cinfo.next_scanline);
    for (int x = 0; x < spec.width; ++x) {
      uint32_t color = spec.pixel ? spec.pixel(x, y) : Gradient(x, y, spec.width, spec.height);
      JSAMPLE* out = c.row.data() + static_cast<size_t>(x) * static_cast<size_t>(components);
      const JSAMPLE red = static_cast<JSAMPLE>(color >> 16), green = static_cast<JSAMPLE>(color >> 8),
                    blue = static_cast<JSAMPLE>(color);
      if (components == 1) {
        out[0] = green;
      } else if (components == 3) {
        out[0] = red, out[1] = green, out[2] = blue;
      } else {
        // CMYK as the complement of RGB with no black: pure red becomes 0, 255, 255, 0.
        out[0] = static_cast<JSAMPLE>(255 - red), out[1] = static_cast<JSAMPLE>(255 - green);
        out[2] = static_cast<JSAMPLE>(255 - blue), out[3] = 0;
      }
    }
    JSAMPROW rows[1] = {c.row.data()};
    jpeg_write_scanlines(&c.cinfo, rows, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec) {
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 65500 || spec.height > 65500) return {};
  if (spec.scans < 0 || spec.scans > kMaxWriterScans) return {};
  Compression c{};
  // The order matters: jpeg_std_error fills in its own error_exit, so ours goes in after it, and
  // before Compress makes a call that can fail.
  c.cinfo.err = jpeg_std_error(&c.error.standard);
  c.error.standard.error_exit = ErrorExit;
  c.row.resize(static_cast<size_t>(spec.width) * 4);
  bool done = Compress(c, spec);
  std::vector<uint8_t> file;
  if (done && c.output) file.assign(c.output, c.output + c.output_size);
  jpeg_destroy_compress(&c.cinfo);
  // jpeg_mem_dest leaves its malloc'ed buffer to the caller, so it is freed here, after the copy.
  std::free(c.output);
  return file;
}

}  // namespace lumiscreen_tools
