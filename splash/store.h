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
//     SSIDs\<id>        one downloaded record (see cVSXRecord and LoadRecord)
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "splash/registry.h"

namespace lumiscreen {

inline constexpr const char* kVsxKeyPath = "Software\\Ashgrove Software\\VSX";
inline constexpr size_t kShortTextLimit = 15;    // IDs, application keys
inline constexpr size_t kHotspotNameLimit = 39;  // hot-spot subkey names
inline constexpr int kMaxHotspotPoints = 32;
inline constexpr size_t kRegionValueSize = 130;  // 32 points of two int16, then an int16 count
inline constexpr uint32_t kDefaultDurationMs = 3000;
inline constexpr uint16_t kSupportedRecordVersion = 256;
// How long a change waits for another host that is changing the store.
inline constexpr int kStoreBusyTimeoutMs = 10000;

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
  bool is_default = false;
  bool not_retrieving_image = false;
  bool never_display = false;
  std::string id;
  uint32_t duration_ms = kDefaultDurationMs;
  uint32_t max_views = 0;
  uint32_t start_date = 0;
  uint32_t stop_date = 0;
  std::vector<std::string> skip_app_list;
  std::vector<std::string> show_app_list;
  std::string image_path;
  uint16_t num_pieces = 0;
  uint16_t next_piece = 0;
  std::vector<cVSXHotspotRecord> hotspots;

  void Reset() { *this = cVSXRecord(); }
};

// Parses a "Region" value: the points actually used. A value shorter than its
// layout gives no points; the count is clamped to 0..32.
std::vector<HotspotPoint> ParseRegionValue(const std::vector<uint8_t>& bytes);
// Splits "a,b,c" into entries, each cut to kShortTextLimit characters. Empty
// entries stay ("a,,c" has three), so that counts kept per entry stay in
// step; only the empty text is the empty list.
std::vector<std::string> SplitList(std::string_view text);
std::string JoinList(const std::vector<std::string>& entries);

// $LUMISCREEN_STORE, else $XDG_DATA_HOME/lumiscreen/store.db, else
// ~/.local/share/lumiscreen/store.db; the folder is made (mode 0700) when
// missing. Empty when no place can be found.
std::string DefaultStorePath();

class cVSXStore {
 public:
  cVSXStore();

  // The local date as year * 10000 + month * 100 + day, and seconds since 1970;
  // tests replace them.
  std::function<uint32_t()> today_ymd;
  std::function<uint32_t()> now_seconds;

  // Takes at most 15 characters of the application key.
  void SetAppKey(std::string_view key);
  const std::string& AppKey() const { return app_key_; }

  // Opens the file, creates the VSX and SSIDs keys when missing, and loads the
  // SSID names, the AppList names and the RecentlySeen list.
  bool OpenStore(const std::string& path, int busy_timeout_ms = kStoreBusyTimeoutMs);
  bool IsOpen() const { return registry_.IsOpen(); }
  cVSXRegistry& Registry() { return registry_; }

  // The normal choice: purges records whose pictures are gone, then the first
  // never-seen eligible record, else the eligible one seen longest ago, else
  // the application's default record. One transaction; while another host
  // keeps the store busy, the default record.
  bool ChooseCandidate(cVSXRecord& record);
  // The record shown last to this application, else its default record.
  bool ChooseLastSeen(cVSXRecord& record);
  // Before a record chosen by ChooseCandidate is shown: RecentlySeen, LastSeen
  // and NumViews, in one transaction that checks the record again. False when
  // the record may no longer be shown (another host took its last view since
  // the choice, or the store stayed busy); a record removed since is shown
  // without bookkeeping.
  bool RecordView(const cVSXRecord& chosen);

  bool ReadActive();
  // Switches the application's Active value between 0 and 1, trying again
  // until the busy time-out has passed; false when it could not.
  bool ToggleActive();
  void WriteLastRun();
  std::string ReadLastSeen();

  bool LoadRecord(const std::string& ssid, cVSXRecord& record);
  bool LoadDefaultRecord(const std::string& app_key, cVSXRecord& record);
  // The record's picture is known to be gone: its absolute path names nothing.
  // Other failures (a relative path, no access, media not mounted) may pass.
  bool ImageKnownMissing(const cVSXRecord& record) const;
  bool HasViewsLeft(const cVSXRecord& record);
  void PurgeMissingImages();
  void DeleteSsid(const std::string& id);
  void MarkNeverDisplay(cVSXRecord& record);

  const std::vector<std::string>& SsidNames() const { return ssid_names_; }
  const std::vector<std::string>& RecentlySeen() const { return recently_seen_; }
  const std::vector<std::string>& AppListNames() const { return app_list_names_; }

 private:
  std::optional<RegistryKey> VsxKey();
  std::optional<RegistryKey> SsidsKey();
  std::optional<RegistryKey> AppKeyOf(const std::string& app_key);
  std::optional<RegistryKey> SsidKeyOf(const std::string& ssid);
  std::vector<std::string> ReadRecentlySeen();
  void SaveRecentlySeen(const std::vector<std::string>& list);
  void LoadLists();
  void LoadHotspotRecords(RegistryKey image_info, cVSXRecord& record);
  std::string ReadShortText(RegistryKey key, std::string_view name);
  // The position of the application key in the record's ShowAppList, or -1.
  int ShowListPosition(const cVSXRecord& record) const;
  bool ChooseEligible(cVSXRecord& record);
  bool TryToggleActive();

  cVSXRegistry registry_;
  int busy_timeout_ms_ = kStoreBusyTimeoutMs;
  std::string app_key_;
  std::vector<std::string> ssid_names_;
  std::vector<std::string> recently_seen_;
  std::vector<std::string> app_list_names_;
};

}  // namespace lumiscreen
