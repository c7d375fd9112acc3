/*
 * Keeps the shared list of remap tables, turns palette data into colours, and builds tint tables
 * by way of HSV. Taking a use through ZQRemapTableRef moves a table to the back of the list, which
 * makes it current, and the release of its last use removes and frees it. A scene palette on a
 * deep stage holds such a use in scene_table until the next one is loaded or
 * ReleaseSceneRemapTable runs. BuildColorEffects calls BuildTintTable for each shift used, which
 * shifts each palette colour in HSV and searches the palette for the closest match.
 */
#include "engine/script/color_tables.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/stream.h"
#include "engine/script/stage.h"

namespace {

// Every table in use, the one used last at the back. Defined before the
// scene's table, so that at exit it is still there when that table is released.
std::vector<ZQColorRemapTable*> tables_in_use;
ZQRemapTableRef scene_table;

// A channel value from a fraction of the full range, cut to the range.
uint16_t Channel(double fraction) { return static_cast<uint16_t>(std::clamp(fraction, 0.0, 1.0) * 65535.0); }

// 64 bits are needed: one channel can differ by 65535, whose square is 4294836225, and three of
// those add up to more than 32 bits hold.
int64_t DistanceSquared(const ZQColor& a, const ZQColor& b) {
  const int64_t red = int64_t{a.Red()} - b.Red();
  const int64_t green = int64_t{a.Green()} - b.Green();
  const int64_t blue = int64_t{a.Blue()} - b.Blue();
  return red * red + green * green + blue * blue;
}

}  // namespace

ZQColorRemapTable::ZQColorRemapTable(int16_t resource_id, const ZQPalette& colors)
    : colors_(colors), resource_id_(resource_id) {}

ZQRemapTableRef ZQColorRemapTable::Create(int16_t resource_id, const ZQPalette& colors) {
  return ZQRemapTableRef(new ZQColorRemapTable(resource_id, colors));
}

void ZQColorRemapTable::AddUse() {
  // Erasing first keeps one entry per table however many uses it has; the uses are counted in
  // use_count_ alone.
  std::erase(tables_in_use, this);
  tables_in_use.push_back(this);
  ++use_count_;
}

void ZQColorRemapTable::Release() {
  if (use_count_ == 0) return;
  if (--use_count_ > 0) return;
  std::erase(tables_in_use, this);
  delete this;
}

ZQRemapTableRef::ZQRemapTableRef(ZQColorRemapTable* table) : table_(table) {
  if (table_) table_->AddUse();
}

ZQRemapTableRef::~ZQRemapTableRef() {
  if (table_) table_->Release();
}

ZQRemapTableRef FindRemapTable(int32_t resource_id) {
  const auto id = static_cast<int16_t>(resource_id);
  for (ZQColorRemapTable* table : tables_in_use) {
    // Building the reference reorders tables_in_use, which invalidates the loop's iterators, so
    // the loop has to end here.
    if (table->ResourceId() == id) return ZQRemapTableRef(table);
  }
  return ZQRemapTableRef();
}

ZQColorRemapTable* CurrentRemapTable() { return tables_in_use.empty() ? nullptr : tables_in_use.back(); }

bool ReadPaletteData(std::span<const uint8_t> data, ZQPalette& colors) {
  if (data.size() < kPaletteDataSize) return false;
  for (size_t i = 0; i < colors.size(); ++i) {
    // Each channel keeps its high byte at the top: a stored 12 34 gives 0x1200.
    const uint8_t* entry = data.data() + 6 * i;
    colors[i] = ZQColor(static_cast<uint16_t>(entry[0] << 8), static_cast<uint16_t>(entry[2] << 8),
                        static_cast<uint16_t>(entry[4] << 8));
  }
  return true;
}

bool LoadPaletteColors(std::unique_ptr<ZQIStream> stream, ZQPalette& colors) {
  const ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  const ZQMemCanvas* canvas = stage ? stage->OffscreenCanvas() : nullptr;
  return LoadPaletteColors(std::move(stream), colors, canvas ? canvas->Depth() : 8);
}

bool LoadPaletteColors(std::unique_ptr<ZQIStream> stream, ZQPalette& colors, int32_t stage_depth) {
  if (!stream) return false;
  const std::vector<uint8_t> data = ReadWholeStream(*stream);
  stream.reset();
  if (!ReadPaletteData(data, colors)) return false;
  // The new table takes its use before the assignment releases the old scene table, which is freed
  // then if nothing else uses it.
  if (stage_depth > 8) scene_table = ZQColorRemapTable::Create(0, colors);
  return true;
}

void ReleaseSceneRemapTable() { scene_table = ZQRemapTableRef(); }

void RgbToHsv(const ZQColor& color, double& hue, double& saturation, double& value) {
  const double red = color.Red(), green = color.Green(), blue = color.Blue();
  const double max = std::max({red, green, blue});
  const double min = std::min({red, green, blue});
  value = max / 65535.0;
  saturation = max > 0 ? (max - min) / max : 0;
  hue = 0;
  if (saturation == 0) return;
  const double spread = max - min;
  // Pure green has rc 1, gc 0 and bc 1, so its hue is (2 + 1 - 1) * 60 = 120; magenta takes the
  // red branch, gets -60 and wraps to 300.
  const double rc = (max - red) / spread, gc = (max - green) / spread, bc = (max - blue) / spread;
  if (red == max) {
    hue = (bc - gc) * 60;
  } else if (green == max) {
    hue = (2 + rc - bc) * 60;
  } else {
    hue = (4 + gc - rc) * 60;
  }
  if (hue < 0) hue += 360;
}

void HsvToRgb(ZQColor& color, double hue, double saturation, double value) {
  if (saturation == 0) {
    color = ZQColor(Channel(value), Channel(value), Channel(value));
    return;
  }
  if (!std::isfinite(hue)) hue = 0;
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  const double sector = hue / 60;
  // A tiny negative hue plus 360 can round to exactly 360, giving sector 6; the cap keeps the row
  // index within the table.
  const int i = std::min(static_cast<int>(sector), 5);
  const double f = sector - i;
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  const double channels[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                                 {p, q, value}, {t, p, value}, {value, p, q}};
  color = ZQColor(Channel(channels[i][0]), Channel(channels[i][1]), Channel(channels[i][2]));
}

ZQTintTable BuildTintTable(const ZQPalette& palette, const ZQTintShift& shift) {
  ZQTintTable table;
  for (size_t i = 0; i < palette.size(); ++i) {
    double hue, saturation, value;
    RgbToHsv(palette[i], hue, saturation, value);
    ZQColor target;
    HsvToRgb(target, hue + shift.hue * 360, std::clamp(saturation + shift.saturation, 0.0, 1.0),
             std::clamp(value + shift.value, 0.0, 1.0));
    size_t nearest = 0;
    int64_t best = DistanceSquared(target, palette[0]);
    for (size_t j = 1; j < palette.size() && best > 0; ++j) {
      const int64_t distance = DistanceSquared(target, palette[j]);
      if (distance < best) {
        best = distance;
        nearest = j;
      }
    }
    table[i] = static_cast<uint8_t>(nearest);
  }
  return table;
}

ZQColorEffects BuildColorEffects(int32_t m, std::span<const ZQTintShift> shifts, const ZQPalette& palette) {
  ZQColorEffects effects;
  const size_t wanted = m < 0 ? 1 : static_cast<size_t>(m);
  const size_t count = std::min(wanted, shifts.size());
  if (count == 0) return effects;
  // A negative m is kept as the count, since its sign selects recolouring of every opaque pixel;
  // with m = 3 and two shifts the count is 2.
  effects.count = m < 0 ? m : static_cast<int32_t>(count);
  for (size_t k = 0; k < count; ++k) {
    effects.markers.push_back(shifts[k].marker);
    effects.tables.push_back(BuildTintTable(palette, shifts[k]));
  }
  return effects;
}
