#pragma once
// 8-bit colour: the twenty static colours every palette display keeps, logical
// palettes, and nearest-colour matching.
#include <array>
#include <cstdint>
#include <span>

#include "host/bitmap.h"

namespace host {

constexpr int kPaletteSize = 256;
// Entries 0 to 9 and 246 to 255 of a system palette hold the static colours.
constexpr int kFirstFreeIndex = 10;
constexpr int kLastFreeIndex = 245;
constexpr bool IsStaticIndex(int index) { return index < kFirstFreeIndex || index > kLastFreeIndex; }

// The standard static colour of a static index (black for other indices).
Rgb StandardStaticColor(int index);

// Flag of a logical palette entry that is changed in place (colour cycling,
// fades): realising never maps another colour onto its system entry.
constexpr uint8_t kPaletteReserved = 0x01;

struct LogicalPaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  Rgb Color() const { return Rgb{red, green, blue}; }
  friend bool operator==(const LogicalPaletteEntry&, const LogicalPaletteEntry&) = default;
};

class LogicalPalette {
 public:
  LogicalPalette() = default;  // 256 black entries
  const std::array<LogicalPaletteEntry, kPaletteSize>& Entries() const { return entries_; }
  const LogicalPaletteEntry& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }
  Rgb Color(int index) const { return entries_[static_cast<size_t>(index)].Color(); }
  void SetEntries(std::span<const LogicalPaletteEntry, kPaletteSize> entries);
  void SetEntry(int index, const LogicalPaletteEntry& entry) { entries_[static_cast<size_t>(index)] = entry; }

 private:
  std::array<LogicalPaletteEntry, kPaletteSize> entries_{};
};

// The index of the colour in the table nearest to `color` (squared distance
// over the three channels); equally near entries go to the lowest index.
int NearestColorIndex(std::span<const Rgb> table, Rgb color);
// The same, preferring `preferred` when it holds the colour exactly: a palette
// index drawn on a bitmap whose colour table is that palette stays itself even
// when an earlier entry has the same colour.
int MatchColorIndex(std::span<const Rgb> table, Rgb color, int preferred);

}  // namespace host
