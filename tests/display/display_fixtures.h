#pragma once
// Fixtures shared by the tests of texts, dialogs, buttons, bitmaps and
// cursor sprites: a small bitmap font with known metrics, plain canvases for
// pixel pictures, resource files and legends.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/platform/font.h"
#include "tests/support/call_function.h"
#include "tests/support/temp_folder.h"
#include "tools/rsc/ne_writer.h"

// A bitmap font with ascent 3, descent 1 and leading 1 in which every
// character from 0x21 to 0xFF is a block 2 pixels wide and 3 high on the
// baseline, 3 pixels apart; the blank is 3 pixels of nothing.
std::unique_ptr<ZQNFNTFont> BlockFont();
inline constexpr int32_t kBlockAdvance = 3;

// An 8-bit canvas filled with index 30, with a palette of distinct colours.
std::unique_ptr<ZQMemCanvas> PlainCanvas(int32_t width, int32_t height);

// The palette index that holds exactly the colour's channels; 256 when none does.
uint32_t PaletteIndexOf(const ZQCanvas& canvas, const ZQColor& color);

// The bevel colours of dialogs as picture symbols: 'K' black, 'G' grey, 'g' light grey, 'W' white.
std::map<char, uint32_t> BevelLegend(const ZQCanvas& canvas);

// A resource file written into a folder that stands for drive D (on the
// search path), opened and activated while the object lives.
class ResourceFileScope {
 public:
  ResourceFileScope(const std::string& name, const std::vector<rsc::NEResource>& resources);
  ~ResourceFileScope();
  ResourceFileScope(const ResourceFileScope&) = delete;
  ResourceFileScope& operator=(const ResourceFileScope&) = delete;

 private:
  TempFolder folder_;
  std::string name_;
};

// A resource of a standard or named type, with a numbered id.
rsc::NEResource MakeResource(std::string_view type, uint16_t id, std::vector<uint8_t> data);
