/*
 * Builds small inputs with known pixels for the display tests: a font of solid blocks, a canvas
 * with a computed palette and a resource file on drive D. Tests turn colours into palette indices
 * here and compare these with what was drawn. The resource scope changes state shared by the whole
 * program, and its end clears the search path and the drive map entirely, so two scopes must not
 * overlap.
 */
#include "tests/display/display_fixtures.h"

#include <string>
#include <vector>

#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "engine/script/dialog_controls.h"
#include "host/files.h"
#include "tests/support/nfnt_test_font.h"
#include "tools/nfnt/nfnt_writer.h"

std::unique_ptr<ZQNFNTFont> BlockFont() {
  NfntFont font = TestNfntFont(255, 3, 1);
  // kernMax is -1: an offset of 1 puts each image at the pen.
  for (int c = 0x21; c <= 0xFF; ++c)
    font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, {"##", "##", "##", ".."});
  font.glyphs[' '] = TestNfntGlyph(3, 1, {"..", "..", "..", ".."});
  return std::make_unique<ZQNFNTFont>(WriteNfnt(font, false));
}

std::unique_ptr<ZQMemCanvas> PlainCanvas(int32_t width, int32_t height) {
  auto canvas = std::make_unique<ZQMemCanvas>(width, height, 8);
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    // Red rises as green falls, so no two entries are alike. Entry 30 has red 30, green 225 and
    // blue 86, since 30 * 37 is 1110 and leaves 86.
    palette[i] = ZQColor(static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8),
                         static_cast<uint16_t>((i * 37 % 256) << 8));
  }
  canvas->SetPalette(palette);
  canvas->Erase(ZQColor(30));
  return canvas;
}

uint32_t PaletteIndexOf(const ZQCanvas& canvas, const ZQColor& color) {
  ZQPalette palette;
  canvas.GetPalette(palette);
  for (uint32_t i = 0; i < palette.size(); ++i) {
    const ZQColor& entry = palette[i];
    // Only the upper byte of each 16-bit channel counts, and the lowest matching index wins when a
    // colour occurs twice.
    if (entry.Red() >> 8 == color.Red() >> 8 && entry.Green() >> 8 == color.Green() >> 8 &&
        entry.Blue() >> 8 == color.Blue() >> 8) {
      return i;
    }
  }
  return 256;
}

ResourceFileScope::ResourceFileScope(const std::string& name, const std::vector<rsc::NEResource>& resources)
    : name_(name) {
  std::string error;
  const auto bytes = rsc::WriteNEResourceFile(resources, {}, error);
  if (bytes) folder_.Write(name, std::string(bytes->begin(), bytes->end()));
  // The drive has to be mapped before its folder joins the search path and the file is opened by
  // its bare name.
  host::MapDrive('D', folder_.Path());
  AddSearchFolder("D:\\");
  OpenResourceFile(name_, true);
}

ResourceFileScope::~ResourceFileScope() {
  // A test may have closed the file itself, so it is looked up first.
  if (FindResourceFile(name_)) CloseResourceFile(name_, true);
  ClearSearchPath();
  FreeNETableCache();
  host::ClearDriveMap();
}

rsc::NEResource MakeResource(std::string_view type, uint16_t id, std::vector<uint8_t> data) {
  return {rsc::NEName::Type(type), rsc::NEName::Number(id), std::move(data)};
}

std::map<char, uint32_t> BevelLegend(const ZQCanvas& canvas) {
  return {{'K', PaletteIndexOf(canvas, dialog_drawing::kBlack)},
          {'G', PaletteIndexOf(canvas, dialog_drawing::kGrey)},
          {'g', PaletteIndexOf(canvas, dialog_drawing::kLightGrey)},
          {'W', PaletteIndexOf(canvas, dialog_drawing::kWhite)}};
}
