#include "splash/store_writer.h"

namespace lumiscreen {
namespace {

void putInt16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

bool writeHotspots(cVSXRegistry& registry, RegistryKey imageInfo, const std::vector<HotspotSpec>& hotspots) {
  for (const HotspotSpec& hotspot : hotspots) {
    std::optional<RegistryKey> key = registry.createKey(imageInfo, hotspot.name);
    if (!key || !registry.writeString(*key, "URL", hotspot.url)) return false;
    std::vector<uint8_t> region = hotspot.rawRegion.value_or(
        encodeRegion(hotspot.points, hotspot.count.value_or(static_cast<int16_t>(hotspot.points.size()))));
    if (!registry.writeBinary(*key, "Region", region)) return false;
  }
  return true;
}

std::optional<RegistryKey> freshKey(cVSXRegistry& registry, RegistryKey parent, const std::string& name) {
  if (name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
  registry.deleteKeyTree(parent, name);
  return registry.createKey(parent, name);
}

}  // namespace

std::vector<uint8_t> encodeRegion(const std::vector<HotspotPoint>& points, int16_t count) {
  std::vector<uint8_t> bytes(kRegionValueSize, 0);
  for (size_t i = 0; i < points.size() && i < static_cast<size_t>(kMaxHotspotPoints); ++i) {
    putInt16(bytes, i * 4, static_cast<int16_t>(points[i].x));
    putInt16(bytes, i * 4 + 2, static_cast<int16_t>(points[i].y));
  }
  putInt16(bytes, kRegionValueSize - 2, count);
  return bytes;
}

std::vector<uint8_t> encodeNumViews(const std::vector<uint32_t>& counts, size_t entries) {
  std::vector<uint8_t> bytes(4 * entries, 0);
  for (size_t i = 0; i < entries && i < counts.size(); ++i) {
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(counts[i] >> (8 * b));
  }
  return bytes;
}

bool writeRecord(cVSXRegistry& registry, const RecordSpec& spec) {
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> ssids = registry.createKey(kRootKey, std::string(kVsxKeyPath) + "\\SSIDs");
  std::optional<RegistryKey> key = ssids ? freshKey(registry, *ssids, spec.id) : std::nullopt;
  if (!transaction.began() || !key) return false;
  std::optional<RegistryKey> displayInfo = registry.createKey(*key, "DisplayInfo");
  std::optional<RegistryKey> imageInfo = registry.createKey(*key, "ImageInfo");
  std::optional<RegistryKey> imagePieces = registry.createKey(*key, "ImagePieces");
  if (!displayInfo || !imageInfo || !imagePieces) return false;

  bool written = registry.writeString(*key, "ID", spec.id) && registry.writeNumber(*key, "Version", spec.version) &&
                 registry.writeString(*key, "ShowAppList", joinList(spec.showApps)) &&
                 registry.writeString(*key, "SkipAppList", joinList(spec.skipApps)) &&
                 registry.writeNumber(*key, "NotRetrievingImage", spec.notRetrievingImage) &&
                 registry.writeNumber(*key, "NeverDisplay", spec.neverDisplay) &&
                 registry.writeNumber(*displayInfo, "StartDate", spec.startDate) &&
                 registry.writeNumber(*displayInfo, "StopDate", spec.stopDate) &&
                 registry.writeNumber(*displayInfo, "MaxViews", spec.maxViews) &&
                 registry.writeNumber(*displayInfo, "Duration", spec.durationMs) &&
                 registry.writeString(*imageInfo, "ImageName", spec.imageName) &&
                 writeHotspots(registry, *imageInfo, spec.hotspots) &&
                 registry.writeNumber(*imagePieces, "NumPieces", spec.numPieces) &&
                 registry.writeNumber(*imagePieces, "NextPiece", spec.nextPiece);
  if (written && (spec.rawNumViews || spec.writeNumViews)) {
    written = registry.writeBinary(*key, "NumViews",
                                   spec.rawNumViews.value_or(encodeNumViews(spec.numViews, spec.showApps.size())));
  }
  return written && transaction.commit();
}

bool writeApp(cVSXRegistry& registry, const std::string& appKey, std::optional<uint32_t> active) {
  if (appKey.empty() || appKey.find('\\') != std::string::npos) return false;
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> app = registry.createKey(kRootKey, std::string(kVsxKeyPath) + "\\AppList\\" + appKey);
  if (!transaction.began() || !app) return false;
  if (active && !registry.writeNumber(*app, "Active", *active)) return false;
  return transaction.commit();
}

bool writeDefaultRecord(cVSXRegistry& registry, const std::string& appKey, const DefaultRecordSpec& spec) {
  if (appKey.empty() || appKey.find('\\') != std::string::npos) return false;
  cVSXRegistry::Transaction transaction(registry);
  std::optional<RegistryKey> app = registry.createKey(kRootKey, std::string(kVsxKeyPath) + "\\AppList\\" + appKey);
  std::optional<RegistryKey> key = app ? freshKey(registry, *app, "Default") : std::nullopt;
  if (!transaction.began() || !key) return false;
  std::optional<RegistryKey> displayInfo = registry.createKey(*key, "DisplayInfo");
  std::optional<RegistryKey> imageInfo = registry.createKey(*key, "ImageInfo");
  bool written = displayInfo && imageInfo && registry.writeString(*key, "ID", spec.id) &&
                 registry.writeNumber(*key, "Version", spec.version) &&
                 registry.writeNumber(*displayInfo, "Duration", spec.durationMs) &&
                 registry.writeString(*imageInfo, "ImageName", spec.imageName) &&
                 writeHotspots(registry, *imageInfo, spec.hotspots);
  return written && transaction.commit();
}

bool writeVsxText(cVSXRegistry& registry, const std::string& name, const std::string& text) {
  std::optional<RegistryKey> vsx = registry.createKey(kRootKey, kVsxKeyPath);
  return vsx && registry.writeString(*vsx, name, text);
}

}  // namespace lumiscreen
