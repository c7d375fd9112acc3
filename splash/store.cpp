/*
 * Chooses which splash record to show and counts its views, working on a registry tree that other
 * processes may change at the same time. OpenStore comes first, and SetAppKey decides for which
 * application the choices are made. ChooseCandidate refreshes the lists, drops records whose image
 * is gone and picks an eligible record or else the application's default; RecordView later notes
 * that it was shown. Each of the two holds its own write transaction, so RecordView reads the
 * record again instead of relying on the earlier choice. The lists of names are snapshots in
 * memory, while key ids are looked up afresh.
 */
#include "splash/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace lumiscreen {
namespace {

uint32_t LocalTodayYmd() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0. Month and day fill two digits each, so the ninth
  // of May ends in 0509, and comparing two such numbers compares the days in calendar order.
  return static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

uint32_t SecondsSince1970() { return static_cast<uint32_t>(std::time(nullptr)); }

std::string CutShort(std::string_view text) { return std::string(text.substr(0, kShortTextLimit)); }

// The first exact match, case included, or -1. The position matters as well as the presence: it
// selects a view counter and ranks how recently a record was seen.
int PositionOf(const std::vector<std::string>& list, const std::string& entry) {
  auto found = std::find(list.begin(), list.end(), entry);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool Contains(const std::vector<std::string>& list, const std::string& entry) { return PositionOf(list, entry) >= 0; }

int16_t ReadInt16(const std::vector<uint8_t>& bytes, size_t offset) {
  // Low byte first, with the sign kept: FE FF reads as -2. The caller makes sure that two bytes
  // are there.
  return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t ReadUint32(const std::vector<uint8_t>& bytes, size_t offset) {
  // The top byte is made unsigned before the shift, as it would otherwise be shifted into the sign
  // bit of an int.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void WriteUint32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // The counterpart of ReadUint32: 258 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Names read from the store become key names: a name that would reach another
// key than its own (a separator, or nothing) is refused.
bool IsKeyName(std::string_view name) { return !name.empty() && name.find('\\') == std::string_view::npos; }

// Subkey names that fit a buffer of `limit` characters; longer ones are skipped.
std::vector<std::string> NamesWithin(std::vector<std::string> names, size_t limit) {
  // Long names are dropped, not cut, because a cut name would no longer open the key it came from.
  std::erase_if(names, [limit](const std::string& name) { return name.size() > limit; });
  return names;
}

// Makes every missing folder of `path`, the new ones private to the user.
bool MakeFolders(const std::string& path) {
  // The search starts after the leading slash, so "/a/b" makes "/a" and then "/a/b". The end is
  // tested after mkdir, which is how the last component gets made too.
  for (size_t cut = path.find('/', 1);; cut = path.find('/', cut + 1)) {
    std::string folder = path.substr(0, cut);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (cut == std::string::npos) return true;
  }
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// LUMISCREEN_STORE is taken as it is, without making folders for it. An empty result means that
// there is no usable place for a store.
std::string DefaultStorePath() {
  std::string explicit_path = Environment("LUMISCREEN_STORE");
  if (!explicit_path.empty()) return explicit_path;
  std::string data_home = Environment("XDG_DATA_HOME");
  // The base-directory rules ignore a relative XDG_DATA_HOME.
  if (data_home.empty() || data_home[0] != '/') {
    std::string home = Environment("HOME");
    if (home.empty() || home[0] != '/') return "";
    data_home = home + "/.local/share";
  }
  std::string folder = data_home + "/lumiscreen";
  return MakeFolders(folder) ? folder + "/store.db" : "";
}

std::vector<HotspotPoint> ParseRegionValue(const std::vector<uint8_t>& bytes) {
  std::vector<HotspotPoint> points;
  // The count sits in the last two bytes of the fixed size and the points come first, four bytes
  // each: point 2 takes bytes 8 to 11. A shorter value gives no points, and bytes beyond the fixed
  // size are ignored.
  if (bytes.size() < kRegionValueSize) return points;
  // A negative count becomes 0 and one that is too large becomes kMaxHotspotPoints.
  int count = std::clamp<int>(ReadInt16(bytes, kRegionValueSize - 2), 0, kMaxHotspotPoints);
  for (int i = 0; i < count; ++i) {
    size_t offset = static_cast<size_t>(i) * 4;
    points.push_back({ReadInt16(bytes, offset), ReadInt16(bytes, offset + 2)});
  }
  return points;
}

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  for (;;) {
    size_t cut = text.find(',');
    // Empty entries are kept, so "a,,b" gives three. Dropping them would shift later entries away
    // from their view counters, which are found by position. An empty text, however, gives no
    // entries at all.
    entries.push_back(CutShort(text.substr(0, cut)));
    if (cut == std::string_view::npos) return entries;
    text.remove_prefix(cut + 1);
  }
}

std::string JoinList(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) text += ',';
    text += entry;
  }
  return text;
}

// The clocks are members, so the date check and LastRun follow whatever functions are set there.
cVSXStore::cVSXStore() : today_ymd(LocalTodayYmd), now_seconds(SecondsSince1970) {}

void cVSXStore::SetAppKey(std::string_view key) { app_key_ = CutShort(key); }

bool cVSXStore::OpenStore(const std::string& path, int busy_timeout_ms) {
  // Kept because ToggleActive uses the same time-out for its own retries.
  busy_timeout_ms_ = busy_timeout_ms;
  if (!registry_.Open(path, busy_timeout_ms)) return false;
  {
    cVSXRegistry::Transaction transaction(registry_);
    std::optional<RegistryKey> vsx = registry_.CreateKey(kRootKey, kVsxKeyPath);
    if (!transaction.Began() || !vsx || !registry_.CreateKey(*vsx, "SSIDs") || !transaction.Commit()) {
      // Closing discards what was not committed; if the transaction is still pending, its
      // destructor then finds no connection and does nothing.
      registry_.Close();
      return false;
    }
  }
  LoadLists();
  return true;
}

// Looked up at each use, since another process may delete the key and create it again under a
// different id.
std::optional<RegistryKey> cVSXStore::VsxKey() { return registry_.OpenKey(kRootKey, kVsxKeyPath); }

std::optional<RegistryKey> cVSXStore::SsidsKey() {
  std::optional<RegistryKey> vsx = VsxKey();
  return vsx ? registry_.OpenKey(*vsx, "SSIDs") : std::nullopt;
}

std::optional<RegistryKey> cVSXStore::AppKeyOf(const std::string& app_key) {
  std::optional<RegistryKey> vsx = VsxKey();
  std::optional<RegistryKey> app_list = vsx ? registry_.OpenKey(*vsx, "AppList") : std::nullopt;
  // An empty name would open AppList itself, because an empty path means the parent, and a name
  // with a separator would reach a key further down.
  if (!app_list || !IsKeyName(app_key)) return std::nullopt;
  return registry_.OpenKey(*app_list, app_key);
}

std::optional<RegistryKey> cVSXStore::SsidKeyOf(const std::string& ssid) {
  std::optional<RegistryKey> ssids = SsidsKey();
  if (!ssids || !IsKeyName(ssid)) return std::nullopt;
  return registry_.OpenKey(*ssids, ssid);
}

std::string cVSXStore::ReadShortText(RegistryKey key, std::string_view name) {
  return CutShort(registry_.ReadString(key, name).value_or(""));
}

std::vector<std::string> cVSXStore::ReadRecentlySeen() {
  std::optional<RegistryKey> vsx = VsxKey();
  return vsx ? SplitList(registry_.ReadString(*vsx, "RecentlySeen").value_or("")) : std::vector<std::string>();
}

void cVSXStore::SaveRecentlySeen(const std::vector<std::string>& list) {
  if (std::optional<RegistryKey> vsx = VsxKey()) registry_.WriteString(*vsx, "RecentlySeen", JoinList(list));
  // The copy in memory follows the store, so that ChooseEligible ranks by the new order.
  recently_seen_ = list;
}

// Missing keys give empty lists. The names arrive sorted, and that is the order in which
// ChooseEligible tries them.
void cVSXStore::LoadLists() {
  std::optional<RegistryKey> ssids = SsidsKey();
  ssid_names_ = ssids ? NamesWithin(registry_.SubkeyNames(*ssids), kShortTextLimit) : std::vector<std::string>();
  std::optional<RegistryKey> vsx = VsxKey();
  std::optional<RegistryKey> app_list = vsx ? registry_.OpenKey(*vsx, "AppList") : std::nullopt;
  app_list_names_ =
      app_list ? NamesWithin(registry_.SubkeyNames(*app_list), kShortTextLimit) : std::vector<std::string>();
  recently_seen_ = ReadRecentlySeen();
}

void cVSXStore::LoadHotspotRecords(RegistryKey image_info, cVSXRecord& record) {
  for (const std::string& name : NamesWithin(registry_.SubkeyNames(image_info), kHotspotNameLimit)) {
    std::optional<RegistryKey> spot = registry_.OpenKey(image_info, name);
    if (!spot) continue;
    cVSXHotspotRecord hotspot;
    hotspot.url = registry_.ReadString(*spot, "URL").value_or("");
    // A missing or short Region leaves the hotspot without points, but the hotspot is still added
    // with its URL.
    hotspot.points = ParseRegionValue(registry_.ReadBinary(*spot, "Region").value_or(std::vector<uint8_t>()));
    record.hotspots.push_back(std::move(hotspot));
  }
}

bool cVSXStore::LoadRecord(const std::string& ssid, cVSXRecord& record) {
  // Reset comes before the checks, so after a failure the caller holds an empty record and not the
  // previous one.
  record.Reset();
  std::optional<RegistryKey> key = SsidKeyOf(ssid);
  if (!key) return false;
  std::optional<RegistryKey> display_info = registry_.OpenKey(*key, "DisplayInfo");
  std::optional<RegistryKey> image_info = registry_.OpenKey(*key, "ImageInfo");
  std::optional<RegistryKey> image_pieces = registry_.OpenKey(*key, "ImagePieces");
  // A record lacking one of its three subkeys is treated as absent, so it is neither chosen nor
  // purged.
  if (!display_info || !image_info || !image_pieces) return false;

  record.ssid = ssid;
  record.id = ReadShortText(*key, "ID");
  record.version = static_cast<uint16_t>(registry_.ReadNumber(*key, "Version").value_or(0));
  record.show_app_list = SplitList(registry_.ReadString(*key, "ShowAppList").value_or(""));
  record.skip_app_list = SplitList(registry_.ReadString(*key, "SkipAppList").value_or(""));
  record.not_retrieving_image = registry_.ReadNumber(*key, "NotRetrievingImage").value_or(0) != 0;
  record.never_display = registry_.ReadNumber(*key, "NeverDisplay").value_or(0) != 0;

  // Missing numbers read as 0, which differs in effect: no StartDate means no lower limit, but no
  // StopDate makes any day too late, and no MaxViews leaves no views.
  record.start_date = registry_.ReadNumber(*display_info, "StartDate").value_or(0);
  record.stop_date = registry_.ReadNumber(*display_info, "StopDate").value_or(0);
  record.max_views = registry_.ReadNumber(*display_info, "MaxViews").value_or(0);
  uint32_t duration = registry_.ReadNumber(*display_info, "Duration").value_or(0);
  // A stored 0 and a missing duration both mean the default.
  record.duration_ms = duration ? duration : kDefaultDurationMs;

  record.image_path = registry_.ReadString(*image_info, "ImageName").value_or("");
  LoadHotspotRecords(*image_info, record);

  record.num_pieces = static_cast<uint16_t>(registry_.ReadNumber(*image_pieces, "NumPieces").value_or(0));
  record.next_piece = static_cast<uint16_t>(registry_.ReadNumber(*image_pieces, "NextPiece").value_or(0));
  return true;
}

// Asks for less than LoadRecord: the Default key and its ImageInfo must exist, while DisplayInfo
// may be missing. The is_default mark is what later tells RecordView that there is nothing to
// count.
bool cVSXStore::LoadDefaultRecord(const std::string& app_key, cVSXRecord& record) {
  record.Reset();
  std::optional<RegistryKey> app = AppKeyOf(app_key);
  std::optional<RegistryKey> key = app ? registry_.OpenKey(*app, "Default") : std::nullopt;
  std::optional<RegistryKey> image_info = key ? registry_.OpenKey(*key, "ImageInfo") : std::nullopt;
  if (!image_info) return false;

  record.is_default = true;
  record.id = ReadShortText(*key, "ID");
  record.version = static_cast<uint16_t>(registry_.ReadNumber(*key, "Version").value_or(0));
  uint32_t duration = 0;
  if (std::optional<RegistryKey> display_info = registry_.OpenKey(*key, "DisplayInfo")) {
    duration = registry_.ReadNumber(*display_info, "Duration").value_or(0);
  }
  record.duration_ms = duration ? duration : kDefaultDurationMs;
  record.image_path = registry_.ReadString(*image_info, "ImageName").value_or("");
  LoadHotspotRecords(*image_info, record);
  return true;
}

bool cVSXStore::ImageKnownMissing(const cVSXRecord& record) const {
  // A record judged missing gets deleted, so doubtful cases count as present: an image not to be
  // retrieved, an empty path and a relative one.
  if (record.not_retrieving_image || record.image_path.empty() || record.image_path[0] != '/') return false;
  struct stat info;
  // Other failures, such as a folder that may not be searched, do not prove that the file is gone.
  return ::stat(record.image_path.c_str(), &info) != 0 && errno == ENOENT;
}

int cVSXStore::ShowListPosition(const cVSXRecord& record) const {
  // An empty entry of the list names no application.
  return app_key_.empty() ? -1 : PositionOf(record.show_app_list, app_key_);
}

bool cVSXStore::HasViewsLeft(const cVSXRecord& record) {
  std::optional<RegistryKey> key = SsidKeyOf(record.ssid);
  int position = ShowListPosition(record);
  if (!key || position < 0) return false;
  std::optional<std::vector<uint8_t>> views = registry_.ReadBinary(*key, "NumViews");
  // A value shorter than one count per ShowAppList entry counts as missing.
  if (!views || views->size() < 4 * record.show_app_list.size()) return false;
  // NumViews holds one 32-bit count per ShowAppList entry, in the same order. The application at
  // position 1 uses bytes 4 to 7; with max_views 3, a count of 2 still allows a view and a count
  // of 3 does not.
  return ReadUint32(*views, 4 * static_cast<size_t>(position)) < record.max_views;
}

void cVSXStore::PurgeMissingImages() {
  // Names are collected first because DeleteSsid erases from ssid_names_, which would upset the
  // loop over it.
  std::vector<std::string> missing;
  for (const std::string& name : ssid_names_) {
    cVSXRecord record;
    if (LoadRecord(name, record) && ImageKnownMissing(record)) missing.push_back(name);
  }
  for (const std::string& name : missing) DeleteSsid(name);
}

void cVSXStore::DeleteSsid(const std::string& id) {
  if (id.empty()) return;
  std::erase(ssid_names_, id);
  // Read from the store and not from recently_seen_, so that writing the list back does not undo
  // another process's changes.
  std::vector<std::string> recent = ReadRecentlySeen();
  if (Contains(recent, id)) {
    std::erase(recent, id);
    SaveRecentlySeen(recent);
  }
  std::optional<RegistryKey> vsx = VsxKey();
  // A missing value compares unequal to the id, so nothing is deleted then.
  if (vsx && registry_.ReadString(*vsx, "PartialDownload") == id) registry_.DeleteValue(*vsx, "PartialDownload");
  if (std::optional<RegistryKey> ssids = SsidsKey(); ssids && IsKeyName(id)) registry_.DeleteKeyTree(*ssids, id);
}

void cVSXStore::MarkNeverDisplay(cVSXRecord& record) {
  if (std::optional<RegistryKey> key = SsidKeyOf(record.ssid)) registry_.WriteNumber(*key, "NeverDisplay", 1);
  record.never_display = true;
}

// Takes the first eligible record that was never seen, or else the one seen longest ago.
// RecordView appends to the end of the list, so a lower position means longer ago: with A, B, C
// seen in that order and B and C eligible, B wins at position 1.
bool cVSXStore::ChooseEligible(cVSXRecord& record) {
  uint32_t today = today_ymd();
  std::optional<RegistryKey> vsx = VsxKey();
  std::string partial = vsx ? ReadShortText(*vsx, "PartialDownload") : std::string();
  const std::vector<std::string>& recent = recently_seen_;
  // Starts one past the last valid position, so the first seen candidate is accepted.
  int best_position = static_cast<int>(recent.size());
  std::string chosen;
  for (const std::string& name : std::vector<std::string>(ssid_names_)) {
    cVSXRecord candidate;
    if (!LoadRecord(name, candidate)) continue;
    if (candidate.never_display) continue;
    if (!Contains(candidate.show_app_list, app_key_)) continue;
    if (today < candidate.start_date || today > candidate.stop_date) continue;
    // One application from AppList on the record's skip list is enough. The mark below is stored,
    // so the record stays out even if that application's key later disappears.
    bool skipped = std::any_of(app_list_names_.begin(), app_list_names_.end(),
                               [&](const std::string& app) { return Contains(candidate.skip_app_list, app); });
    if (skipped) {
      MarkNeverDisplay(candidate);
      continue;
    }
    if (!HasViewsLeft(candidate)) continue;
    if (candidate.version > kSupportedRecordVersion) continue;
    // Still being downloaded: with five pieces, a next_piece of 3 is passed over and one of 5 is
    // complete. Two missing counts, 0 and 0, also pass as complete.
    if (candidate.id == partial || candidate.next_piece < candidate.num_pieces) continue;

    int position = PositionOf(recent, candidate.id);
    if (position < 0) {
      chosen = name;
      // Nothing ranks above an unseen record, so the remaining names need no look.
      break;
    }
    if (position < best_position) {
      chosen = name;
      best_position = position;
    }
  }
  return !chosen.empty() && LoadRecord(chosen, record);
}

bool cVSXStore::ChooseCandidate(cVSXRecord& record) {
  cVSXRegistry::Transaction transaction(registry_);
  // When the write lock cannot be had, the default record is still readable, so the caller need
  // not go without a picture.
  if (!transaction.Began()) return LoadDefaultRecord(app_key_, record);
  LoadLists();
  // Comes before the choice, so that a record whose image has gone cannot win it.
  PurgeMissingImages();
  bool chosen = ReadActive() && !ssid_names_.empty() && ChooseEligible(record);
  if (!chosen) chosen = LoadDefaultRecord(app_key_, record);
  // Makes the deletions and NeverDisplay marks last. The result is not needed: if they are lost,
  // the next choice finds the same records again.
  transaction.Commit();
  return chosen;
}

// Repeats the last picture without testing dates or remaining views, and changes nothing in the
// store.
bool cVSXStore::ChooseLastSeen(cVSXRecord& record) {
  if (ReadActive()) {
    std::string last = ReadLastSeen();
    if (!last.empty() && LoadRecord(last, record)) return true;
  }
  return LoadDefaultRecord(app_key_, record);
}

bool cVSXStore::RecordView(const cVSXRecord& chosen) {
  if (chosen.is_default) return true;
  cVSXRegistry::Transaction transaction(registry_);
  if (!transaction.Began()) return false;
  // Another host may have changed or removed the record since the choice.
  cVSXRecord record;
  // A record that has vanished has no counter left to raise, so this counts as success and the
  // transaction ends without changes.
  if (!LoadRecord(chosen.ssid, record)) return true;
  // Tested again under the write lock, as another process may have used the last view since the
  // choice; false tells the caller so.
  if (!HasViewsLeft(record)) return false;

  std::vector<std::string> recent = ReadRecentlySeen();
  // Erasing before appending moves the id to the end without a duplicate: A, B, C becomes B, C, A
  // after a view of A.
  std::erase(recent, record.id);
  recent.push_back(record.id);
  SaveRecentlySeen(recent);

  if (std::optional<RegistryKey> app = AppKeyOf(app_key_)) registry_.WriteString(*app, "LastSeen", record.id);

  std::optional<RegistryKey> key = SsidKeyOf(record.ssid);
  if (std::optional<RegistryKey> display_info = registry_.OpenKey(*key, "DisplayInfo")) {
    registry_.WriteNumber(*display_info, "MaxViews", record.max_views);
  }
  // HasViewsLeft has checked that the counts hold this application's entry.
  std::vector<uint8_t> views = *registry_.ReadBinary(*key, "NumViews");
  size_t offset = 4 * static_cast<size_t>(ShowListPosition(record));
  // Reading and raising the count within one transaction keeps two processes from storing the same
  // new number. Position 2 means offset 8.
  WriteUint32(views, offset, ReadUint32(views, offset) + 1);
  registry_.WriteBinary(*key, "NumViews", views);
  return transaction.Commit();
}

bool cVSXStore::ReadActive() {
  std::optional<RegistryKey> app = AppKeyOf(app_key_);
  // Just the low 16 bits decide: 1 is active, while 0x10000 is not. A missing value or application
  // key means inactive.
  return app && (registry_.ReadNumber(*app, "Active").value_or(0) & 0xFFFF) != 0;
}

bool cVSXStore::ToggleActive() {
  // A change can fail at once where SQLite gives up on waiting (a busy commit),
  // so it is tried again until the time-out has passed.
  using Clock = std::chrono::steady_clock;
  // The steady clock is not moved by changes of the system time. A try begun just before the
  // deadline may itself wait for the lock, so the call can last longer than the time-out.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(busy_timeout_ms_);
  // The first try comes before the deadline test, so it happens even with a time-out of 0.
  while (!TryToggleActive()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool cVSXStore::TryToggleActive() {
  cVSXRegistry::Transaction transaction(registry_);
  if (!transaction.Began()) return false;
  std::optional<RegistryKey> app = AppKeyOf(app_key_);
  // The library never creates an application's key: without one there is nothing to switch.
  if (!app) return true;
  // ReadActive runs inside the transaction, so two processes switching at once take turns and do
  // not both act on the same old state. A failed write skips the commit, and the destructor rolls
  // back.
  return registry_.WriteNumber(*app, "Active", ReadActive() ? 0 : 1) && transaction.Commit();
}

void cVSXStore::WriteLastRun() {
  // A single write needs no transaction of its own; without the application's key nothing is
  // written.
  if (std::optional<RegistryKey> app = AppKeyOf(app_key_)) registry_.WriteNumber(*app, "LastRun", now_seconds());
}

std::string cVSXStore::ReadLastSeen() {
  std::optional<RegistryKey> app = AppKeyOf(app_key_);
  return app ? ReadShortText(*app, "LastSeen") : std::string();
}

}  // namespace lumiscreen
