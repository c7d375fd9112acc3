#include "splash/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace lumiscreen {
namespace {

uint32_t localTodayYmd() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

uint32_t secondsSince1970() { return static_cast<uint32_t>(std::time(nullptr)); }

std::string cutShort(std::string_view text) { return std::string(text.substr(0, kShortTextLimit)); }

int positionOf(const std::vector<std::string>& list, const std::string& entry) {
  auto found = std::find(list.begin(), list.end(), entry);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool contains(const std::vector<std::string>& list, const std::string& entry) { return positionOf(list, entry) >= 0; }

int16_t readInt16(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t readUint32(const std::vector<uint8_t>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void writeUint32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Names read from the store become key names: a name that would reach another
// key than its own (a separator, or nothing) is refused.
bool isKeyName(std::string_view name) { return !name.empty() && name.find('\\') == std::string_view::npos; }

// Subkey names that fit a buffer of `limit` characters; longer ones are skipped.
std::vector<std::string> namesWithin(std::vector<std::string> names, size_t limit) {
  std::erase_if(names, [limit](const std::string& name) { return name.size() > limit; });
  return names;
}

// Makes every missing folder of `path`, the new ones private to the user.
bool makeFolders(const std::string& path) {
  for (size_t cut = path.find('/', 1);; cut = path.find('/', cut + 1)) {
    std::string folder = path.substr(0, cut);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (cut == std::string::npos) return true;
  }
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string defaultStorePath() {
  std::string explicitPath = environment("LUMISCREEN_STORE");
  if (!explicitPath.empty()) return explicitPath;
  std::string dataHome = environment("XDG_DATA_HOME");
  // The base-directory rules ignore a relative XDG_DATA_HOME.
  if (dataHome.empty() || dataHome[0] != '/') {
    std::string home = environment("HOME");
    if (home.empty() || home[0] != '/') return "";
    dataHome = home + "/.local/share";
  }
  std::string folder = dataHome + "/lumiscreen";
  return makeFolders(folder) ? folder + "/store.db" : "";
}

std::vector<HotspotPoint> parseRegionValue(const std::vector<uint8_t>& bytes) {
  std::vector<HotspotPoint> points;
  if (bytes.size() < kRegionValueSize) return points;
  int count = std::clamp<int>(readInt16(bytes, kRegionValueSize - 2), 0, kMaxHotspotPoints);
  for (int i = 0; i < count; ++i) {
    size_t offset = static_cast<size_t>(i) * 4;
    points.push_back({readInt16(bytes, offset), readInt16(bytes, offset + 2)});
  }
  return points;
}

std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    size_t cut = text.find(',');
    std::string_view entry = text.substr(0, cut);
    if (!entry.empty()) entries.push_back(cutShort(entry));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return entries;
}

std::string joinList(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) text += ',';
    text += entry;
  }
  return text;
}

cVSXStore::cVSXStore() : todayYmd(localTodayYmd), nowSeconds(secondsSince1970) {}

void cVSXStore::setAppKey(std::string_view key) { appKey_ = cutShort(key); }

bool cVSXStore::openStore(const std::string& path) {
  if (!registry_.open(path)) return false;
  {
    cVSXRegistry::Transaction transaction(registry_);
    std::optional<RegistryKey> vsx = registry_.createKey(kRootKey, kVsxKeyPath);
    if (!transaction.began() || !vsx || !registry_.createKey(*vsx, "SSIDs") || !transaction.commit()) {
      registry_.close();
      return false;
    }
  }
  loadLists();
  return true;
}

std::optional<RegistryKey> cVSXStore::vsxKey() { return registry_.openKey(kRootKey, kVsxKeyPath); }

std::optional<RegistryKey> cVSXStore::ssidsKey() {
  std::optional<RegistryKey> vsx = vsxKey();
  return vsx ? registry_.openKey(*vsx, "SSIDs") : std::nullopt;
}

std::optional<RegistryKey> cVSXStore::appKeyOf(const std::string& appKey) {
  std::optional<RegistryKey> vsx = vsxKey();
  std::optional<RegistryKey> appList = vsx ? registry_.openKey(*vsx, "AppList") : std::nullopt;
  if (!appList || !isKeyName(appKey)) return std::nullopt;
  return registry_.openKey(*appList, appKey);
}

std::optional<RegistryKey> cVSXStore::ssidKeyOf(const std::string& ssid) {
  std::optional<RegistryKey> ssids = ssidsKey();
  if (!ssids || !isKeyName(ssid)) return std::nullopt;
  return registry_.openKey(*ssids, ssid);
}

std::string cVSXStore::readShortText(RegistryKey key, std::string_view name) {
  return cutShort(registry_.readString(key, name).value_or(""));
}

std::vector<std::string> cVSXStore::readRecentlySeen() {
  std::optional<RegistryKey> vsx = vsxKey();
  return vsx ? splitList(registry_.readString(*vsx, "RecentlySeen").value_or("")) : std::vector<std::string>();
}

void cVSXStore::saveRecentlySeen(const std::vector<std::string>& list) {
  if (std::optional<RegistryKey> vsx = vsxKey()) registry_.writeString(*vsx, "RecentlySeen", joinList(list));
  recentlySeen_ = list;
}

void cVSXStore::loadLists() {
  std::optional<RegistryKey> ssids = ssidsKey();
  ssidNames_ = ssids ? namesWithin(registry_.subkeyNames(*ssids), kShortTextLimit) : std::vector<std::string>();
  std::optional<RegistryKey> vsx = vsxKey();
  std::optional<RegistryKey> appList = vsx ? registry_.openKey(*vsx, "AppList") : std::nullopt;
  appListNames_ = appList ? namesWithin(registry_.subkeyNames(*appList), kShortTextLimit) : std::vector<std::string>();
  recentlySeen_ = readRecentlySeen();
}

void cVSXStore::loadHotspotRecords(RegistryKey imageInfo, cVSXRecord& record) {
  for (const std::string& name : namesWithin(registry_.subkeyNames(imageInfo), kHotspotNameLimit)) {
    std::optional<RegistryKey> spot = registry_.openKey(imageInfo, name);
    if (!spot) continue;
    cVSXHotspotRecord hotspot;
    hotspot.url = registry_.readString(*spot, "URL").value_or("");
    hotspot.points = parseRegionValue(registry_.readBinary(*spot, "Region").value_or(std::vector<uint8_t>()));
    record.hotspots.push_back(std::move(hotspot));
  }
}

bool cVSXStore::loadRecord(const std::string& ssid, cVSXRecord& record) {
  record.reset();
  std::optional<RegistryKey> key = ssidKeyOf(ssid);
  if (!key) return false;
  std::optional<RegistryKey> displayInfo = registry_.openKey(*key, "DisplayInfo");
  std::optional<RegistryKey> imageInfo = registry_.openKey(*key, "ImageInfo");
  std::optional<RegistryKey> imagePieces = registry_.openKey(*key, "ImagePieces");
  if (!displayInfo || !imageInfo || !imagePieces) return false;

  record.ssid = ssid;
  record.id = readShortText(*key, "ID");
  record.version = static_cast<uint16_t>(registry_.readNumber(*key, "Version").value_or(0));
  record.showAppList = splitList(registry_.readString(*key, "ShowAppList").value_or(""));
  record.skipAppList = splitList(registry_.readString(*key, "SkipAppList").value_or(""));
  record.notRetrievingImage = registry_.readNumber(*key, "NotRetrievingImage").value_or(0) != 0;
  record.neverDisplay = registry_.readNumber(*key, "NeverDisplay").value_or(0) != 0;

  record.startDate = registry_.readNumber(*displayInfo, "StartDate").value_or(0);
  record.stopDate = registry_.readNumber(*displayInfo, "StopDate").value_or(0);
  record.maxViews = registry_.readNumber(*displayInfo, "MaxViews").value_or(0);
  uint32_t duration = registry_.readNumber(*displayInfo, "Duration").value_or(0);
  record.durationMs = duration ? duration : kDefaultDurationMs;

  record.imagePath = registry_.readString(*imageInfo, "ImageName").value_or("");
  loadHotspotRecords(*imageInfo, record);

  record.numPieces = static_cast<uint16_t>(registry_.readNumber(*imagePieces, "NumPieces").value_or(0));
  record.nextPiece = static_cast<uint16_t>(registry_.readNumber(*imagePieces, "NextPiece").value_or(0));
  return true;
}

bool cVSXStore::loadDefaultRecord(const std::string& appKey, cVSXRecord& record) {
  record.reset();
  std::optional<RegistryKey> app = appKeyOf(appKey);
  std::optional<RegistryKey> key = app ? registry_.openKey(*app, "Default") : std::nullopt;
  std::optional<RegistryKey> imageInfo = key ? registry_.openKey(*key, "ImageInfo") : std::nullopt;
  if (!imageInfo) return false;

  record.isDefault = true;
  record.id = readShortText(*key, "ID");
  record.version = static_cast<uint16_t>(registry_.readNumber(*key, "Version").value_or(0));
  uint32_t duration = 0;
  if (std::optional<RegistryKey> displayInfo = registry_.openKey(*key, "DisplayInfo")) {
    duration = registry_.readNumber(*displayInfo, "Duration").value_or(0);
  }
  record.durationMs = duration ? duration : kDefaultDurationMs;
  record.imagePath = registry_.readString(*imageInfo, "ImageName").value_or("");
  loadHotspotRecords(*imageInfo, record);
  return true;
}

bool cVSXStore::imageAvailable(const cVSXRecord& record) const {
  if (record.notRetrievingImage) return true;
  struct stat info;
  return !record.imagePath.empty() && ::stat(record.imagePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int cVSXStore::showListPosition(const cVSXRecord& record) const { return positionOf(record.showAppList, appKey_); }

bool cVSXStore::hasViewsLeft(const cVSXRecord& record) {
  std::optional<RegistryKey> key = ssidKeyOf(record.ssid);
  int position = showListPosition(record);
  if (!key || position < 0) return false;
  std::optional<std::vector<uint8_t>> views = registry_.readBinary(*key, "NumViews");
  // A value shorter than one count per ShowAppList entry counts as missing.
  if (!views || views->size() < 4 * record.showAppList.size()) return false;
  return readUint32(*views, 4 * static_cast<size_t>(position)) < record.maxViews;
}

void cVSXStore::purgeMissingImages() {
  std::vector<std::string> missing;
  for (const std::string& name : ssidNames_) {
    cVSXRecord record;
    if (loadRecord(name, record) && !imageAvailable(record)) missing.push_back(name);
  }
  for (const std::string& name : missing) deleteSsid(name);
}

void cVSXStore::deleteSsid(const std::string& id) {
  if (id.empty()) return;
  std::erase(ssidNames_, id);
  std::vector<std::string> recent = readRecentlySeen();
  if (contains(recent, id)) {
    std::erase(recent, id);
    saveRecentlySeen(recent);
  }
  std::optional<RegistryKey> vsx = vsxKey();
  if (vsx && registry_.readString(*vsx, "PartialDownload") == id) registry_.deleteValue(*vsx, "PartialDownload");
  if (std::optional<RegistryKey> ssids = ssidsKey(); ssids && isKeyName(id)) registry_.deleteKeyTree(*ssids, id);
}

void cVSXStore::markNeverDisplay(cVSXRecord& record) {
  if (std::optional<RegistryKey> key = ssidKeyOf(record.ssid)) registry_.writeNumber(*key, "NeverDisplay", 1);
  record.neverDisplay = true;
}

bool cVSXStore::chooseEligible(cVSXRecord& record) {
  uint32_t today = todayYmd();
  std::optional<RegistryKey> vsx = vsxKey();
  std::string partial = vsx ? readShortText(*vsx, "PartialDownload") : std::string();
  const std::vector<std::string>& recent = recentlySeen_;
  int bestPosition = static_cast<int>(recent.size());
  std::string chosen;
  for (const std::string& name : std::vector<std::string>(ssidNames_)) {
    cVSXRecord candidate;
    if (!loadRecord(name, candidate)) continue;
    if (candidate.neverDisplay) continue;
    if (!contains(candidate.showAppList, appKey_)) continue;
    if (today < candidate.startDate || today > candidate.stopDate) continue;
    bool skipped = std::any_of(appListNames_.begin(), appListNames_.end(),
                               [&](const std::string& app) { return contains(candidate.skipAppList, app); });
    if (skipped) {
      markNeverDisplay(candidate);
      continue;
    }
    if (!hasViewsLeft(candidate)) continue;
    if (candidate.version > kSupportedRecordVersion) continue;
    if (candidate.id == partial || candidate.nextPiece < candidate.numPieces) continue;

    int position = positionOf(recent, candidate.id);
    if (position < 0) {
      chosen = name;
      break;
    }
    if (position < bestPosition) {
      chosen = name;
      bestPosition = position;
    }
  }
  return !chosen.empty() && loadRecord(chosen, record);
}

bool cVSXStore::chooseCandidate(cVSXRecord& record) {
  cVSXRegistry::Transaction transaction(registry_);
  if (!transaction.began()) return false;
  loadLists();
  purgeMissingImages();
  bool chosen = readActive() && !ssidNames_.empty() && chooseEligible(record);
  if (!chosen) chosen = loadDefaultRecord(appKey_, record);
  transaction.commit();
  return chosen;
}

bool cVSXStore::chooseLastSeen(cVSXRecord& record) {
  if (readActive()) {
    std::string last = readLastSeen();
    if (!last.empty() && loadRecord(last, record)) return true;
  }
  return loadDefaultRecord(appKey_, record);
}

void cVSXStore::recordView(const cVSXRecord& record) {
  if (record.isDefault) return;
  cVSXRegistry::Transaction transaction(registry_);
  if (!transaction.began()) return;

  std::vector<std::string> recent = readRecentlySeen();
  std::erase(recent, record.id);
  recent.push_back(record.id);
  saveRecentlySeen(recent);

  if (std::optional<RegistryKey> app = appKeyOf(appKey_)) registry_.writeString(*app, "LastSeen", record.id);

  if (std::optional<RegistryKey> key = ssidKeyOf(record.ssid)) {
    if (std::optional<RegistryKey> displayInfo = registry_.openKey(*key, "DisplayInfo")) {
      registry_.writeNumber(*displayInfo, "MaxViews", record.maxViews);
    }
    std::optional<std::vector<uint8_t>> views = registry_.readBinary(*key, "NumViews");
    int position = showListPosition(record);
    if (views && position >= 0 && views->size() >= 4 * record.showAppList.size()) {
      size_t offset = 4 * static_cast<size_t>(position);
      uint32_t count = readUint32(*views, offset);
      if (count < UINT32_MAX) writeUint32(*views, offset, count + 1);
      registry_.writeBinary(*key, "NumViews", *views);
    }
  }
  transaction.commit();
}

bool cVSXStore::readActive() {
  std::optional<RegistryKey> app = appKeyOf(appKey_);
  return app && (registry_.readNumber(*app, "Active").value_or(0) & 0xFFFF) != 0;
}

void cVSXStore::toggleActive() {
  cVSXRegistry::Transaction transaction(registry_);
  if (!transaction.began()) return;
  if (std::optional<RegistryKey> app = appKeyOf(appKey_)) {
    registry_.writeNumber(*app, "Active", readActive() ? 0 : 1);
  }
  transaction.commit();
}

void cVSXStore::writeLastRun() {
  if (std::optional<RegistryKey> app = appKeyOf(appKey_)) registry_.writeNumber(*app, "LastRun", nowSeconds());
}

std::string cVSXStore::readLastSeen() {
  std::optional<RegistryKey> app = appKeyOf(appKey_);
  return app ? readShortText(*app, "LastSeen") : std::string();
}

}  // namespace lumiscreen
