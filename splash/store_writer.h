#pragma once
// Writes splash records into the store the way the program that downloads them
// does. Used by the lumiscreen-store tool and by the tests' fixtures; the
// library itself only reads records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "splash/store.h"

namespace lumiscreen {

struct HotspotSpec {
  std::string name;  // the hot spot's subkey under ImageInfo
  std::string url;
  std::vector<HotspotPoint> points;
  std::optional<int16_t> count;                    // the stored count; the number of points when absent
  std::optional<std::vector<uint8_t>> raw_region;  // written as the Region value instead, when set
};

struct RecordSpec {
  std::string id;
  uint32_t version = 1;
  std::vector<std::string> show_apps;
  std::vector<std::string> skip_apps;
  bool not_retrieving_image = false;
  bool never_display = false;
  // One count per ShowAppList entry (missing ones are 0); nothing is written when false.
  bool write_num_views = true;
  std::vector<uint32_t> num_views;
  std::optional<std::vector<uint8_t>> raw_num_views;  // written as NumViews instead, when set
  uint32_t start_date = 0;
  uint32_t stop_date = 99991231;
  uint32_t max_views = 100;
  uint32_t duration_ms = 0;  // 0: the library's default
  std::string image_name;
  std::vector<HotspotSpec> hotspots;
  uint16_t num_pieces = 1;
  uint16_t next_piece = 1;
};

struct DefaultRecordSpec {
  std::string id;
  uint32_t version = 1;
  uint32_t duration_ms = 0;
  std::string image_name;
  std::vector<HotspotSpec> hotspots;
};

// The 130-byte Region value for the points and count.
std::vector<uint8_t> EncodeRegion(const std::vector<HotspotPoint>& points, int16_t count);
std::vector<uint8_t> EncodeNumViews(const std::vector<uint32_t>& counts, size_t entries);

// Each replaces what was stored under the same name; false when the store refused.
bool WriteRecord(cVSXRegistry& registry, const RecordSpec& spec);
bool WriteApp(cVSXRegistry& registry, const std::string& app_key, std::optional<uint32_t> active);
bool WriteDefaultRecord(cVSXRegistry& registry, const std::string& app_key, const DefaultRecordSpec& spec);
// A text value of the VSX key ("PartialDownload", "RecentlySeen").
bool WriteVsxText(cVSXRegistry& registry, const std::string& name, const std::string& text);

}  // namespace lumiscreen
