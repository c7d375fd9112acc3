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
  std::optional<int16_t> count;                  // the stored count; the number of points when absent
  std::optional<std::vector<uint8_t>> rawRegion;  // written as the Region value instead, when set
};

struct RecordSpec {
  std::string id;
  uint32_t version = 1;
  std::vector<std::string> showApps;
  std::vector<std::string> skipApps;
  bool notRetrievingImage = false;
  bool neverDisplay = false;
  // One count per ShowAppList entry (missing ones are 0); nothing is written when false.
  bool writeNumViews = true;
  std::vector<uint32_t> numViews;
  std::optional<std::vector<uint8_t>> rawNumViews;  // written as NumViews instead, when set
  uint32_t startDate = 0;
  uint32_t stopDate = 99991231;
  uint32_t maxViews = 100;
  uint32_t durationMs = 0;  // 0: the library's default
  std::string imageName;
  std::vector<HotspotSpec> hotspots;
  uint16_t numPieces = 1;
  uint16_t nextPiece = 1;
};

struct DefaultRecordSpec {
  std::string id;
  uint32_t version = 1;
  uint32_t durationMs = 0;
  std::string imageName;
  std::vector<HotspotSpec> hotspots;
};

// The 130-byte Region value for the points and count.
std::vector<uint8_t> encodeRegion(const std::vector<HotspotPoint>& points, int16_t count);
std::vector<uint8_t> encodeNumViews(const std::vector<uint32_t>& counts, size_t entries);

// Each replaces what was stored under the same name; false when the store refused.
bool writeRecord(cVSXRegistry& registry, const RecordSpec& spec);
bool writeApp(cVSXRegistry& registry, const std::string& appKey, std::optional<uint32_t> active);
bool writeDefaultRecord(cVSXRegistry& registry, const std::string& appKey, const DefaultRecordSpec& spec);
// A text value of the VSX key ("PartialDownload", "RecentlySeen").
bool writeVsxText(cVSXRegistry& registry, const std::string& name, const std::string& text);

}  // namespace lumiscreen
