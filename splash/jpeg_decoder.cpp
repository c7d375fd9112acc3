#include "splash/jpeg_decoder.h"

// libjpeg's header needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace lumiscreen {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoding function.
struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(manager->jump, 1);
}

void OutputNothing(j_common_ptr) {}

// The whole file is the input buffer. When libjpeg asks for more, it gets an
// end-of-image marker, so that a picture cut short ends instead of failing.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof(kEndOfImage);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  size_t skip = static_cast<size_t>(count);
  if (skip > cinfo->src->bytes_in_buffer) skip = cinfo->src->bytes_in_buffer;
  cinfo->src->next_input_byte += skip;
  cinfo->src->bytes_in_buffer -= skip;
}

void SetMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size) {
  if (!cinfo->src) {
    cinfo->src = static_cast<jpeg_source_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
  }
  jpeg_source_mgr* source = cinfo->src;
  source->init_source = InitSource;
  source->fill_input_buffer = FillInputBuffer;
  source->skip_input_data = SkipInputData;
  source->resync_to_restart = jpeg_resync_to_restart;
  source->term_source = TermSource;
  source->next_input_byte = data;
  source->bytes_in_buffer = size;
}

// libjpeg calls its progress monitor while it reads the data; past the limit's
// number of scans, it ends the decoding as an error would.
struct ScanLimit {
  jpeg_progress_mgr progress{};  // first, so that libjpeg's pointer to it is one to the whole
  int max_scans = 0;
};

void CheckScanCount(j_common_ptr cinfo) {
  const auto* limit = reinterpret_cast<const ScanLimit*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > limit->max_scans) ErrorExit(cinfo);
}

// Everything the decoding step allocates, kept outside its frame so that a
// jump back from libjpeg finds it and frees it.
struct DecodeContext {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  ScanLimit scan_limit;
  uint8_t* pixels = nullptr;
  JSAMPROW* rows = nullptr;
  JSAMPLE* rgb_row = nullptr;  // one row of RGB for the 16-bit conversion
  int depth = 0;               // bits per pixel of the output
};

uint16_t ToRgb555(const JSAMPLE* rgb) {
  return static_cast<uint16_t>((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3);
}

// Runs libjpeg. Holds no object with a destructor, since libjpeg's errors
// leave it by a long jump.
int DecodeSteps(DecodeContext& context, const uint8_t* data, size_t size, cVSXDecodedImage& result,
                const JpegLimits& limits) {
  jpeg_decompress_struct& cinfo = context.cinfo;
  int& depth = context.depth;
  if (setjmp(context.error.jump)) return kJpegDecodeError;

  jpeg_create_decompress(&cinfo);
  context.scan_limit.progress.progress_monitor = CheckScanCount;
  context.scan_limit.max_scans = limits.max_scans;
  cinfo.progress = &context.scan_limit.progress;
  SetMemorySource(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > limits.max_width || cinfo.image_height > limits.max_height) return kJpegNoMemory;

  if (cinfo.out_color_space == JCS_GRAYSCALE) depth = 8;
  if (depth == 8) {
    // Quantised output is defined for one (gray) or three (colour) components.
    if (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB) return kJpegDecodeError;
    cinfo.quantize_colors = TRUE;
  } else if (depth == 16) {
    if (cinfo.jpeg_color_space != JCS_YCbCr) return kJpegDecodeError;
    cinfo.out_color_space = JCS_RGB;
    cinfo.dither_mode = JDITHER_NONE;
  } else {
    if (cinfo.out_color_space != JCS_RGB) return kJpegDecodeError;
    cinfo.out_color_space = JCS_EXT_BGR;
  }

  jpeg_start_decompress(&cinfo);
  const uint64_t width = cinfo.output_width;
  const uint64_t height = cinfo.output_height;
  const uint64_t stride = (static_cast<uint64_t>(depth / 8) * width + 3) & ~uint64_t{3};
  const uint64_t bytes = stride * height;
  if (width == 0 || height == 0 || bytes > UINT32_MAX) return kJpegNoMemory;

  context.pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
  context.rows = static_cast<JSAMPROW*>(std::malloc(height * sizeof(JSAMPROW)));
  if (depth == 16) context.rgb_row = static_cast<JSAMPLE*>(std::malloc(width * 3));
  if (!context.pixels || !context.rows || (depth == 16 && !context.rgb_row)) return kJpegNoMemory;
  // Scanline k from the top lands in row height - 1 - k: the bitmap is bottom-up.
  for (uint64_t k = 0; k < height; ++k) context.rows[k] = context.pixels + (height - 1 - k) * stride;

  while (cinfo.output_scanline < cinfo.output_height) {
    JDIMENSION line = cinfo.output_scanline;
    if (depth == 16) {
      JSAMPROW rgb = context.rgb_row;
      if (jpeg_read_scanlines(&cinfo, &rgb, 1) != 1) break;
      uint8_t* out = context.rows[line];
      for (uint64_t x = 0; x < width; ++x) {
        uint16_t value = ToRgb555(rgb + 3 * x);
        out[2 * x] = static_cast<uint8_t>(value & 0xFF);
        out[2 * x + 1] = static_cast<uint8_t>(value >> 8);
      }
    } else if (jpeg_read_scanlines(&cinfo, context.rows + line, cinfo.output_height - line) == 0) {
      break;
    }
  }

  if (cinfo.quantize_colors && cinfo.colormap) {
    int colors = cinfo.actual_number_of_colors;
    for (int i = 0; i < colors && i < 256; ++i) {
      uint8_t* entry = result.color_table[i];
      if (cinfo.out_color_components == 1) {
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
      } else {
        entry[0] = cinfo.colormap[2][i];
        entry[1] = cinfo.colormap[1][i];
        entry[2] = cinfo.colormap[0][i];
      }
    }
    result.color_count = static_cast<uint32_t>(colors);
  } else {
    result.color_count = depth == 16 ? 65536u : 16777216u;
  }

  jpeg_finish_decompress(&cinfo);
  result.width = static_cast<uint32_t>(width);
  result.height = static_cast<uint32_t>(height);
  result.stride = static_cast<uint32_t>(stride);
  result.size = static_cast<uint32_t>(bytes);
  result.depth = static_cast<uint32_t>(depth);
  return kJpegOk;
}

}  // namespace

int DecodeJpegToDib(const uint8_t* data, size_t size, int requested_depth, cVSXDecodedImage* result,
                    const JpegLimits& limits) {
  if (!data || size == 0 || !result) return kJpegBadArguments;
  int depth = requested_depth;
  if (depth == 0) depth = 8;
  if (depth == 32) depth = 24;
  if (depth != 8 && depth != 16 && depth != 24) return kJpegBadArguments;
  *result = cVSXDecodedImage();

  DecodeContext context;
  std::memset(&context.cinfo, 0, sizeof(context.cinfo));
  context.cinfo.err = jpeg_std_error(&context.error.standard);
  context.error.standard.error_exit = ErrorExit;
  context.error.standard.output_message = OutputNothing;

  context.depth = depth;
  int code = DecodeSteps(context, data, size, *result, limits);

  jpeg_destroy_decompress(&context.cinfo);
  std::free(context.rows);
  std::free(context.rgb_row);
  if (code == kJpegOk) {
    result->pixels.reset(context.pixels);
  } else {
    std::free(context.pixels);
    *result = cVSXDecodedImage();
  }
  return code;
}

}  // namespace lumiscreen
