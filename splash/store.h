#pragma once
// The store of splash records: which splashes exist, which applications may
// show them, what was shown, and the rules that choose the next splash.
//
// Layout (key paths below the store's root; names compare without regard to
// case, IDs and application keys compare exactly):
//   Software\Ashgrove Software\VSX
//     "PartialDownload" text    ID of the record being downloaded
//     "RecentlySeen"    text    shown IDs joined by ",", least recently shown first
//     AppList\<app>     "Active" number, "LastRun" number (seconds since 1970),
//                       "LastSeen" text; subkey Default holds the app's default record
//     SSIDs\<id>        one downloaded record (see cVSXRecord and loadRecord)
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "splash/registry.h"

namespace lumiscreen {

inline constexpr const char* kVsxKeyPath = "Software\\Ashgrove Software\\VSX";
inline constexpr size_t kShortTextLimit = 15;      // IDs, application keys
inline constexpr size_t kHotspotNameLimit = 39;    // hot-spot subkey names
inline constexpr int kMaxHotspotPoints = 32;
inline constexpr size_t kRegionValueSize = 130;    // 32 points of two int16, then an int16 count
inline constexpr uint32_t kDefaultDurationMs = 3000;
inline constexpr uint16_t kSupportedRecordVersion = 256;

struct HotspotPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const HotspotPoint&) const = default;
};

struct cVSXHotspotRecord {
  std::string url;
  std::vector<HotspotPoint> points;  // at most kMaxHotspotPoints
};

struct cVSXRecord {
  std::string ssid;  // the record's key under SSIDs; empty for a default record
  uint16_t version = 0;
  bool isDefault = false;
  bool notRetrievingImage = false;
  bool neverDisplay = false;
  std::string id;
  uint32_t durationMs = kDefaultDurationMs;
  uint32_t maxViews = 0;
  uint32_t startDate = 0;
  uint32_t stopDate = 0;
  std::vector<std::string> skipAppList;
  std::vector<std::string> showAppList;
  std::string imagePath;
  uint16_t numPieces = 0;
  uint16_t nextPiece = 0;
  std::vector<cVSXHotspotRecord> hotspots;

  void reset() { *this = cVSXRecord(); }
};

// Parses a "Region" value: the points actually used. A value shorter than its
// layout gives no points; the count is clamped to 0..32.
std::vector<HotspotPoint> parseRegionValue(const std::vector<uint8_t>& bytes);
// Splits "a,b,c" into entries, each cut to kShortTextLimit characters.
std::vector<std::string> splitList(std::string_view text);
std::string joinList(const std::vector<std::string>& entries);

// $LUMISCREEN_STORE, else $XDG_DATA_HOME/lumiscreen/store.db, else
// ~/.local/share/lumiscreen/store.db; the folder is made (mode 0700) when
// missing. Empty when no place can be found.
std::string defaultStorePath();

class cVSXStore {
 public:
  cVSXStore();

  // The local date as year * 10000 + month * 100 + day, and seconds since 1970;
  // tests replace them.
  std::function<uint32_t()> todayYmd;
  std::function<uint32_t()> nowSeconds;

  // Takes at most 15 characters of the application key.
  void setAppKey(std::string_view key);
  const std::string& appKey() const { return appKey_; }

  // Opens the file, creates the VSX and SSIDs keys when missing, and loads the
  // SSID names, the AppList names and the RecentlySeen list.
  bool openStore(const std::string& path);
  bool isOpen() const { return registry_.isOpen(); }
  cVSXRegistry& registry() { return registry_; }

  // The normal choice: purges records whose pictures are gone, then the first
  // never-seen eligible record, else the eligible one seen longest ago, else
  // the application's default record. One transaction.
  bool chooseCandidate(cVSXRecord& record);
  // The record shown last to this application, else its default record.
  bool chooseLastSeen(cVSXRecord& record);
  // After a normal display: RecentlySeen, LastSeen and NumViews. One transaction.
  void recordView(const cVSXRecord& record);

  bool readActive();
  // Switches the application's Active value between 0 and 1. One transaction.
  void toggleActive();
  void writeLastRun();
  std::string readLastSeen();

  bool loadRecord(const std::string& ssid, cVSXRecord& record);
  bool loadDefaultRecord(const std::string& appKey, cVSXRecord& record);
  bool imageAvailable(const cVSXRecord& record) const;
  bool hasViewsLeft(const cVSXRecord& record);
  void purgeMissingImages();
  void deleteSsid(const std::string& id);
  void markNeverDisplay(cVSXRecord& record);

  const std::vector<std::string>& ssidNames() const { return ssidNames_; }
  const std::vector<std::string>& recentlySeen() const { return recentlySeen_; }
  const std::vector<std::string>& appListNames() const { return appListNames_; }

 private:
  std::optional<RegistryKey> vsxKey();
  std::optional<RegistryKey> ssidsKey();
  std::optional<RegistryKey> appKeyOf(const std::string& appKey);
  std::optional<RegistryKey> ssidKeyOf(const std::string& ssid);
  std::vector<std::string> readRecentlySeen();
  void saveRecentlySeen(const std::vector<std::string>& list);
  void loadLists();
  void loadHotspotRecords(RegistryKey imageInfo, cVSXRecord& record);
  std::string readShortText(RegistryKey key, std::string_view name);
  // The position of the application key in the record's ShowAppList, or -1.
  int showListPosition(const cVSXRecord& record) const;
  bool chooseEligible(cVSXRecord& record);

  cVSXRegistry registry_;
  std::string appKey_;
  std::vector<std::string> ssidNames_;
  std::vector<std::string> recentlySeen_;
  std::vector<std::string> appListNames_;
};

}  // namespace lumiscreen
