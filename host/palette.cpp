/*
 * Supplies the fixed colours at both ends of a 256-entry palette and finds the table entry that
 * suits a colour. MatchColorIndex tries the caller's preferred index first and falls back on the
 * linear search in NearestColorIndex.
 */
#include "host/palette.h"

#include <algorithm>
#include <limits>

namespace host {
namespace {

constexpr std::array<Rgb, 20> kStaticColors{{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},
    {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

}  // namespace

Rgb StandardStaticColor(int index) {
  if (index >= 0 && index < kFirstFreeIndex) return kStaticColors[static_cast<size_t>(index)];
  // The upper ten static colours follow the lower ten in the table, so index 246 reads slot 10 and
  // index 255 reads slot 19.
  if (index > kLastFreeIndex && index < kPaletteSize) return kStaticColors[static_cast<size_t>(index - 236)];
  return Rgb{};
}

void LogicalPalette::SetEntries(std::span<const LogicalPaletteEntry, kPaletteSize> entries) {
  std::copy(entries.begin(), entries.end(), entries_.begin());
}

int NearestColorIndex(std::span<const Rgb> table, Rgb color) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < table.size(); ++i) {
    const int dr = table[i].red - color.red;
    const int dg = table[i].green - color.green;
    const int db = table[i].blue - color.blue;
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison makes the first of several equally near entries win. An empty table
    // never gets here and yields 0.
    if (distance < best_distance) {
      best = static_cast<int>(i);
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

int MatchColorIndex(std::span<const Rgb> table, Rgb color, int preferred) {
  if (preferred >= 0 && static_cast<size_t>(preferred) < table.size() &&
      table[static_cast<size_t>(preferred)] == color) {
    return preferred;
  }
  return NearestColorIndex(table, color);
}

}  // namespace host
