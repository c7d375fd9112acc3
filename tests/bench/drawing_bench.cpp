// Speed of the drawing paths every frame takes: copies between memory
// canvases (plain rows, and blits through a clip region), bitmap-font text
// and rectangle fills.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "tools/nfnt/nfnt_rasteriser.h"
#include "tools/nfnt/nfnt_writer.h"

namespace {

// Source and target both come from here, so copies run between canvases of equal size, depth and
// palette.
std::unique_ptr<ZQMemCanvas> StageCanvas() {
  auto canvas = std::make_unique<ZQMemCanvas>(640, 480, 8);
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    // The channels are 16 bits wide, so the shift puts the index in the high byte: entry 0 is (0,
    // 0xFF00, 0x4000) and entry 255 is (0xFF00, 0, 0x4000).
    palette[i] = ZQColor(static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8), 0x4000);
  }
  canvas->SetPalette(palette);
  return canvas;
}

void WholeFrameRowCopy(benchmark::State& state) {
  auto source = StageCanvas();
  auto target = StageCanvas();
  for (auto _ : state) target->CopyRect(*source, 0, 0, 640, 480, 0, 0, kSourceCopy);
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(WholeFrameRowCopy);

// A frame region of a few sprite rectangles, as the stage copies it to its window.
void ClippedFrameBlit(benchmark::State& state) {
  auto source = StageCanvas();
  auto target = StageCanvas();
  ZQRegion region(10, 10, 110, 90);
  region.Unite(ZQRegion(300, 200, 420, 330));
  region.Unite(ZQRegion(500, 40, 560, 400));
  // The bounds are (10, 10, 560, 400), or 214,500 pixels, while the three separate rectangles
  // cover 45,200, so about four fifths of the box has to be clipped away.
  const ZQRect bounds = region.Bounds();
  for (auto _ : state) target->CopyRect(*source, bounds, bounds.Left(), bounds.Top(), kSourceCopy, &region);
}
BENCHMARK(ClippedFrameBlit);

void BitmapFontText(benchmark::State& state) {
  NfntRasterRequest request;
  request.face_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  request.pixel_size = 14;
  NfntFont spec;
  std::string error;
  // Without a rasterised font there is no text to time, so the benchmark is reported as skipped
  // with the error's message.
  if (!RasteriseNfnt(request, spec, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ZQNFNTFont font(WriteNfnt(spec, true));
  // Made after the font, the canvas is destroyed before it and so does not outlive the font it has
  // selected.
  auto canvas = StageCanvas();
  canvas->SetFont(&font);
  canvas->SetTextColor(ZQColor(40));
  const std::string line = "Quantos litros cabem no tanque de \x8Agua?";
  for (auto _ : state) canvas->DrawText(20, 100, line);
  // Items are characters, one byte each: \x8A ends at the g, which is no hex digit, and so counts
  // once.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BitmapFontText);

void FilledRectangles(benchmark::State& state) {
  auto canvas = StageCanvas();
  canvas->SetFillColor(ZQColor(50));
  canvas->SetPenColor(ZQColor(60));
  for (auto _ : state) canvas->DrawRect(ZQRect(0, 0, 640, 480));
}
BENCHMARK(FilledRectangles);

}  // namespace
