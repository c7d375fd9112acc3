#pragma once
// Colour tables that adapt 8-bit pictures to the stage.
//
// A remap table holds the colours of the 256 palette indices, which turn
// frames into pixels on stages of 16, 24 or 32 bits. Tables are shared program-wide
// with use counts; the one made or touched last is the current table, which
// new animations on a deep stage take.
//
// Tint tables map every palette index to the palette index nearest to its
// colour shifted in hue, saturation and value; an animation's colour effects
// recolour what lies beneath its marked pixels through them.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/platform/canvas.h"

class ZQIStream;
class ZQRemapTableRef;

class ZQColorRemapTable {
 public:
  // A new table with one use, held by the returned reference; it becomes the current table.
  static ZQRemapTableRef Create(int16_t resource_id, const ZQPalette& colors);

  ZQColorRemapTable(const ZQColorRemapTable&) = delete;
  ZQColorRemapTable& operator=(const ZQColorRemapTable&) = delete;

  const ZQPalette& Colors() const { return colors_; }
  // 0 for tables made from a scene palette.
  int16_t ResourceId() const { return resource_id_; }
  int32_t UseCount() const { return use_count_; }

  // One more use; the table becomes the current one.
  void AddUse();
  // One use less; the last one frees the table. Nothing when it has no use.
  void Release();

 private:
  ZQColorRemapTable(int16_t resource_id, const ZQPalette& colors);
  ~ZQColorRemapTable() = default;

  ZQPalette colors_;
  int32_t use_count_ = 0;
  int16_t resource_id_;
};

// Holds one use of a table for as long as it lives (or none when empty).
// A copy takes a use of its own, which also makes the table current.
class ZQRemapTableRef {
 public:
  ZQRemapTableRef() = default;
  // Takes a use of `table` (null gives an empty reference).
  explicit ZQRemapTableRef(ZQColorRemapTable* table);
  ZQRemapTableRef(const ZQRemapTableRef& other) : ZQRemapTableRef(other.table_) {}
  ZQRemapTableRef(ZQRemapTableRef&& other) noexcept : table_(std::exchange(other.table_, nullptr)) {}
  ZQRemapTableRef& operator=(ZQRemapTableRef other) noexcept {
    std::swap(table_, other.table_);
    return *this;
  }
  ~ZQRemapTableRef();

  ZQColorRemapTable* Get() const { return table_; }
  ZQColorRemapTable* operator->() const { return table_; }
  explicit operator bool() const { return table_ != nullptr; }

 private:
  ZQColorRemapTable* table_ = nullptr;
};

// The first table, oldest use first, whose resource id equals the low 16 bits
// of `resource_id`; it becomes the current table. The reference holds a use.
ZQRemapTableRef FindRemapTable(int32_t resource_id);
// The table made or touched last; null when none is in use. The caller takes
// a ZQRemapTableRef to keep it.
ZQColorRemapTable* CurrentRemapTable();

// Palette data ("RRGB"): 256 entries of three 16-bit channels, most
// significant byte first, of which the high bytes are used. False (and
// `colors` unchanged) for data shorter than that.
constexpr size_t kPaletteDataSize = 256 * 6;
bool ReadPaletteData(std::span<const uint8_t> data, ZQPalette& colors);
// Reads a scene palette from a stream, which it deletes. On a stage deeper
// than 8 bits a remap table is made from it, becomes the current table and
// stays in use as the scene palette's table until the next scene palette
// replaces it. False when the stream holds no sound palette data. The stage
// is the current stage (an 8-bit one when there is none), or one of
// `stage_depth` bits per pixel.
bool LoadPaletteColors(std::unique_ptr<ZQIStream> stream, ZQPalette& colors);
bool LoadPaletteColors(std::unique_ptr<ZQIStream> stream, ZQPalette& colors, int32_t stage_depth);
// Gives up the scene palette's table (at shutdown).
void ReleaseSceneRemapTable();

// Hue in degrees (0 to under 360), saturation and value from 0 to 1.
void RgbToHsv(const ZQColor& color, double& hue, double& saturation, double& value);
// An RGB colour (index -1) with 16-bit channels; a hue outside 0 to 360 is taken around the circle.
void HsvToRgb(ZQColor& color, double hue, double saturation, double value);

using ZQTintTable = std::array<uint8_t, 256>;

// One colour effect: the marker index that carries it and its shifts as
// fractions (a script's integers divided by 100): of the full range for
// saturation and value, of a full turn for the hue.
struct ZQTintShift {
  uint8_t marker = 0;
  double hue = 0;
  double saturation = 0;
  double value = 0;
};

// Each palette colour shifted (saturation and value kept within 0 to 1, the
// hue taken around the circle) and matched to the nearest palette colour by
// the squared differences of its channels, the lowest index on ties.
ZQTintTable BuildTintTable(const ZQPalette& palette, const ZQTintShift& shift);

// The colour effects of an animation on 8-bit canvases. count 0: none;
// count n > 0: pixels of marker[i] recolour what lies beneath them through
// tables[i]; count < 0: every opaque pixel recolours through tables[0].
struct ZQColorEffects {
  int32_t count = 0;
  std::vector<ZQTintTable> tables;
  std::vector<uint8_t> markers;
};

// The effects for a count m and its shifts (one shift is used for m < 0, m for m > 0).
// Fewer shifts than m need give fewer effects.
ZQColorEffects BuildColorEffects(int32_t m, std::span<const ZQTintShift> shifts, const ZQPalette& palette);
