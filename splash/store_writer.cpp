/*
 * Turns in-memory record descriptions into keys and values of the splash store. The writers of
 * records, applications and default records open a transaction, make the key, write the values and
 * commit last, so a failed step returns false without reaching Commit. Regions and view counts are
 * first packed into little-endian bytes at fixed positions.
 */
#include "splash/store_writer.h"

namespace lumiscreen {
namespace {

// Low byte first on any machine: -2 is 0xFFFE and is stored as FE FF. The offset is not checked,
// so the caller must leave room for two bytes.
void PutInt16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

bool WriteHotspots(cVSXRegistry& registry, RegistryKey image_info, const std::vector<HotspotSpec>& hotspots) {
  for (const HotspotSpec& hotspot : hotspots) {
    std::optional<RegistryKey> key = registry.CreateKey(image_info, hotspot.name);
    if (!key || !registry.WriteString(*key, "URL", hotspot.url)) return false;
    // A raw region wins over points and count, so a caller can store bytes that EncodeRegion would
    // not produce.
    std::vector<uint8_t> region = hotspot.raw_region.value_or(
        EncodeRegion(hotspot.points, hotspot.count.value_or(static_cast<int16_t>(hotspot.points.size()))));
    if (!registry.WriteBinary(*key, "Region", region)) return false;
  }
  return true;
}

// Deletes the whole subtree first, so a value the new record leaves out, such as NumViews, does
// not survive from the old one. A backslash separates path levels, so a name holding one is
// refused before anything is deleted, as is an empty name.
std::optional<RegistryKey> FreshKey(cVSXRegistry& registry, RegistryKey parent, const std::string& name) {
  if (name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
  registry.DeleteKeyTree(parent, name);
  return registry.CreateKey(parent, name);
}

}  // namespace

// Point i starts at byte 4 * i and unused slots stay zero. Points past the 32nd are dropped while
// count is stored as given: 40 points with count 40 leave 32 points and the number 40. Coordinates
// must fit in 16 bits to keep their value.
std::vector<uint8_t> EncodeRegion(const std::vector<HotspotPoint>& points, int16_t count) {
  std::vector<uint8_t> bytes(kRegionValueSize, 0);
  for (size_t i = 0; i < points.size() && i < static_cast<size_t>(kMaxHotspotPoints); ++i) {
    PutInt16(bytes, i * 4, static_cast<int16_t>(points[i].x));
    PutInt16(bytes, i * 4 + 2, static_cast<int16_t>(points[i].y));
  }
  PutInt16(bytes, kRegionValueSize - 2, count);
  return bytes;
}

// The result has four bytes per entry, however many counts there are: counts {5, 258} with 3
// entries give 05 00 00 00, 02 01 00 00 and four zero bytes. Surplus counts are dropped.
std::vector<uint8_t> EncodeNumViews(const std::vector<uint32_t>& counts, size_t entries) {
  std::vector<uint8_t> bytes(4 * entries, 0);
  for (size_t i = 0; i < entries && i < counts.size(); ++i) {
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(counts[i] >> (8 * b));
  }
  return bytes;
}

bool WriteRecord(cVSXRegistry& registry, const RecordSpec& spec) {
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> ssids = registry.CreateKey(kRootKey, std::string(kVsxKeyPath) + "\\SSIDs");
  std::optional<RegistryKey> key = ssids ? FreshKey(registry, *ssids, spec.id) : std::nullopt;
  if (!transaction.Began() || !key) return false;
  std::optional<RegistryKey> display_info = registry.CreateKey(*key, "DisplayInfo");
  std::optional<RegistryKey> image_info = registry.CreateKey(*key, "ImageInfo");
  std::optional<RegistryKey> image_pieces = registry.CreateKey(*key, "ImagePieces");
  if (!display_info || !image_info || !image_pieces) return false;

  // The chain stops at the first write that fails, and the commit below is then skipped.
  bool written = registry.WriteString(*key, "ID", spec.id) && registry.WriteNumber(*key, "Version", spec.version) &&
                 registry.WriteString(*key, "ShowAppList", JoinList(spec.show_apps)) &&
                 registry.WriteString(*key, "SkipAppList", JoinList(spec.skip_apps)) &&
                 registry.WriteNumber(*key, "NotRetrievingImage", spec.not_retrieving_image) &&
                 registry.WriteNumber(*key, "NeverDisplay", spec.never_display) &&
                 registry.WriteNumber(*display_info, "StartDate", spec.start_date) &&
                 registry.WriteNumber(*display_info, "StopDate", spec.stop_date) &&
                 registry.WriteNumber(*display_info, "MaxViews", spec.max_views) &&
                 registry.WriteNumber(*display_info, "Duration", spec.duration_ms) &&
                 registry.WriteString(*image_info, "ImageName", spec.image_name) &&
                 WriteHotspots(registry, *image_info, spec.hotspots) &&
                 registry.WriteNumber(*image_pieces, "NumPieces", spec.num_pieces) &&
                 registry.WriteNumber(*image_pieces, "NextPiece", spec.next_piece);
  // Raw bytes are written even when write_num_views is false. Otherwise the value is sized by
  // show_apps, which keeps count n beside entry n of ShowAppList.
  if (written && (spec.raw_num_views || spec.write_num_views)) {
    written = registry.WriteBinary(*key, "NumViews",
                                   spec.raw_num_views.value_or(EncodeNumViews(spec.num_views, spec.show_apps.size())));
  }
  return written && transaction.Commit();
}

// Unlike the record writers, this does not clear the key first, and without a value for active it
// writes no Active number. The key becomes part of a path, so a backslash would add a level.
bool WriteApp(cVSXRegistry& registry, const std::string& app_key, std::optional<uint32_t> active) {
  if (app_key.empty() || app_key.find('\\') != std::string::npos) return false;
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> app = registry.CreateKey(kRootKey, std::string(kVsxKeyPath) + "\\AppList\\" + app_key);
  if (!transaction.Began() || !app) return false;
  if (active && !registry.WriteNumber(*app, "Active", *active)) return false;
  return transaction.Commit();
}

// Only the Default subkey is recreated; the application's own values beside it are not touched.
bool WriteDefaultRecord(cVSXRegistry& registry, const std::string& app_key, const DefaultRecordSpec& spec) {
  if (app_key.empty() || app_key.find('\\') != std::string::npos) return false;
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> app = registry.CreateKey(kRootKey, std::string(kVsxKeyPath) + "\\AppList\\" + app_key);
  std::optional<RegistryKey> key = app ? FreshKey(registry, *app, "Default") : std::nullopt;
  if (!transaction.Began() || !key) return false;
  std::optional<RegistryKey> display_info = registry.CreateKey(*key, "DisplayInfo");
  std::optional<RegistryKey> image_info = registry.CreateKey(*key, "ImageInfo");
  // The two subkeys are tested first because the later terms dereference them.
  bool written = display_info && image_info && registry.WriteString(*key, "ID", spec.id) &&
                 registry.WriteNumber(*key, "Version", spec.version) &&
                 registry.WriteNumber(*display_info, "Duration", spec.duration_ms) &&
                 registry.WriteString(*image_info, "ImageName", spec.image_name) &&
                 WriteHotspots(registry, *image_info, spec.hotspots);
  return written && transaction.Commit();
}

bool WriteVsxText(cVSXRegistry& registry, const std::string& name, const std::string& text) {
  std::optional<RegistryKey> vsx = registry.CreateKey(kRootKey, kVsxKeyPath);
  return vsx && registry.WriteString(*vsx, name, text);
}

}  // namespace lumiscreen
