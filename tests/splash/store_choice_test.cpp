// The choice of a splash from the store: one table of store fixtures with the
// record expected and the changes the choice leaves in the store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::RecordSpec;
using splash_test::kToday;
using splash_test::StoreFixture;

// One row of the table. The expected fields describe the store after ChooseCandidate, so a row
// also fails when the right record is chosen but the store is changed wrongly.
struct ChoiceCase {
  const char* name;
  // Fills the store beyond the common base: "App" (active) and "Other" under
  // AppList, and App's default record "DEF".
  std::function<void(StoreFixture&)> fill;
  std::string chosen;  // the chosen record's ID, "DEF" for the default, "" for no choice
  std::vector<std::string> ssids_after;
  std::string recent_after;
  std::vector<std::string> never_display_after = {};
  // Empty also covers a value that is missing, because the test reads it with value_or.
  std::string partial_after = "";
};

// A failed ASSERT returns only from this helper, so the calling fill function carries on and the
// case is still reported as failed.
void Add(StoreFixture& f, const RecordSpec& spec) { ASSERT_TRUE(lumiscreen::WriteRecord(f.store.Registry(), spec)); }

void SetVsx(StoreFixture& f, const std::string& name, const std::string& text) {
  ASSERT_TRUE(lumiscreen::WriteVsxText(f.store.Registry(), name, text));
}

// Takes the record by value, so a temporary from Eligible can be altered inside an expression and
// each case names only what differs from an eligible record.
RecordSpec With(RecordSpec spec, const std::function<void(RecordSpec&)>& change) {
  change(spec);
  return spec;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const ChoiceCase kCases[] = {
    {"NeverSeenBeforeSeen",
     [](StoreFixture& f) {
       Add(f, f.Eligible("A"));
       Add(f, f.Eligible("B"));
       // A is in the list and B is not, so B wins although A comes first in key order. The list
       // stays "A" because choosing does not record a view.
       SetVsx(f, "RecentlySeen", "A");
     },
     "B",
     {"A", "B"},
     "A"},
    {"FirstNeverSeenInOrder",
     [](StoreFixture& f) {
       Add(f, f.Eligible("A"));
       Add(f, f.Eligible("B"));
       // X names no record, so A and B both count as never seen and key order decides. The unknown
       // name is left in the list.
       SetVsx(f, "RecentlySeen", "X");
     },
     "A",
     {"A", "B"},
     "X"},
    {"SeenLongestAgo",
     [](StoreFixture& f) {
       Add(f, f.Eligible("A"));
       Add(f, f.Eligible("B"));
       // The list runs from oldest to newest, since RecordView appends at the end. B stands first
       // and is chosen, ahead of A, which would win by key order.
       SetVsx(f, "RecentlySeen", "B,Z,A");
     },
     "B",
     {"A", "B"},
     "B,Z,A"},
    {"NeverDisplay",
     [](StoreFixture& f) { Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.never_display = true; })); },
     "DEF",
     {"A"},
     "",
     {"A"}},
    {"NotInShowAppList",
     [](StoreFixture& f) { Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.show_apps = {"Other"}; })); },
     "DEF",
     {"A"},
     ""},
    {"StopDateYesterdaySkippedTodayShown",
     [](StoreFixture& f) {
       // The stop date is the last day shown: 20240614 is over, while 20240615 still counts on
       // that same day.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.stop_date = kToday - 1; }));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) { s.stop_date = kToday; }));
     },
     "B",
     {"A", "B"},
     ""},
    {"StartDateTomorrowSkippedTodayShown",
     [](StoreFixture& f) {
       // The start date is inclusive too: 20240616 is too early, and 20240615 may be shown.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.start_date = kToday + 1; }));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) { s.start_date = kToday; }));
     },
     "B",
     {"A", "B"},
     ""},
    {"SkipListNamingRegisteredAppMarksNeverDisplay",
     [](StoreFixture& f) { Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.skip_apps = {"Other"}; })); },
     "DEF",
     {"A"},
     "",
     {"A"}},
    {"SkipListNamingUnregisteredApp",
     [](StoreFixture& f) { Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.skip_apps = {"Nobody"}; })); },
     "A",
     {"A"},
     ""},
    {"ViewsUsedUp",
     [](StoreFixture& f) {
       // A has used 2 of 2 views and is out, since the count must stay below the limit.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) {
             s.max_views = 2;
             s.num_views = {2};
           }));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) {
             s.show_apps = {"Other", "App"};
             s.max_views = 2;
             // Counts run parallel to show_apps. App is the second entry, so its count is 1 of 2
             // and B may be shown; the 9 belongs to Other and must not matter.
             s.num_views = {9, 1};
           }));
     },
     "B",
     {"A", "B"},
     ""},
    {"ViewsMissingOrShorterThanTheirLayout",
     [](StoreFixture& f) {
       // A missing count makes the record ineligible; it is not taken as zero views.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.write_num_views = false; }));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) {
             s.show_apps = {"Other", "App"};
             // Two applications need eight bytes. These four cover only Other, so there is no
             // count for App and B is passed over as well.
             s.raw_num_views = std::vector<uint8_t>{0, 0, 0, 0};
           }));
     },
     "DEF",
     {"A", "B"},
     ""},
    {"VersionAboveSupported",
     [](StoreFixture& f) {
       // 256 is the highest version accepted; 257 is one above it.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.version = 257; }));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) { s.version = 256; }));
     },
     "B",
     {"A", "B"},
     ""},
    {"PartialDownloads",
     [](StoreFixture& f) {
       // A is complete in itself and is held back only by being named in PartialDownload below.
       Add(f, f.Eligible("A"));
       Add(f, With(f.Eligible("B"), [](RecordSpec& s) {
             s.num_pieces = 4;
             // Piece 3 of 4 means the download is still going on; C, with next_piece equal to
             // num_pieces, counts as complete.
             s.next_piece = 3;
           }));
       Add(f, With(f.Eligible("C"), [](RecordSpec& s) {
             s.num_pieces = 4;
             s.next_piece = 4;
           }));
       SetVsx(f, "PartialDownload", "A");
     },
     "C",
     {"A", "B", "C"},
     "",
     {},
     "A"},
    {"InactiveShowsDefault",
     [](StoreFixture& f) {
       Add(f, f.Eligible("A"));
       ASSERT_TRUE(lumiscreen::WriteApp(f.store.Registry(), "App", 0x10000));  // low 16 bits are 0
     },
     "DEF",
     {"A"},
     ""},
    {"PurgeRecordsWithoutPictures",
     [](StoreFixture& f) {
       // The absolute path names a file that does not exist, so A's key is deleted and its name
       // leaves both RecentlySeen and PartialDownload.
       Add(f, With(f.Eligible("A"), [&](RecordSpec& s) { s.image_name = f.folder.File("gone.jpg"); }));
       Add(f, With(f.Eligible("B"), [&](RecordSpec& s) {
             s.image_name = f.folder.File("coming.jpg");
             // This flag protects B from the purge although its picture is missing as well.
             s.not_retrieving_image = true;
           }));
       Add(f, f.Eligible("C"));
       // Removing A must keep the order of the others: "C,A,B" becomes "C,B". C, seen longest ago,
       // is chosen.
       SetVsx(f, "RecentlySeen", "C,A,B");
       SetVsx(f, "PartialDownload", "A");
     },
     "C",
     {"B", "C"},
     "C,B"},
    // Only a picture known to be gone removes its record: a relative path says
    // nothing about the folder the downloader meant, and other errors may pass.
    {"PictureNotKnownToBeGoneKeepsItsRecord",
     [](StoreFixture& f) {
       // A is even chosen, being first in RecentlySeen: the choice does not insist that a relative
       // path leads to a picture.
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) { s.image_name = "no-such-folder/picture.jpg"; }));
       // Eligible has just written picture.jpg as a plain file, so a path below it fails because
       // its parent is not a folder.
       Add(f, With(f.Eligible("B"), [&](RecordSpec& s) { s.image_name = f.folder.File("picture.jpg/below"); }));
       ::symlink(f.folder.File("loop").c_str(), f.folder.File("loop").c_str());
       // The link points to itself, so looking it up fails with a loop error, which does not prove
       // the picture gone.
       Add(f, With(f.Eligible("C"), [&](RecordSpec& s) { s.image_name = f.folder.File("loop"); }));
       SetVsx(f, "RecentlySeen", "A,B,C");
     },
     "A",
     {"A", "B", "C"},
     "A,B,C"},
    // An empty entry of ShowAppList still has its view count.
    {"EmptyListEntriesKeepTheirPlace",
     [](StoreFixture& f) {
       Add(f, With(f.Eligible("A"), [](RecordSpec& s) {
             // App is at index 2 and has 1 view of 2. If the empty entry were dropped, App would
             // move to index 1, read the count 5 and be refused.
             s.show_apps = {"X", "", "App"};
             s.max_views = 2;
             s.num_views = {5, 5, 1};
           }));
     },
     "A",
     {"A"},
     ""},
    {"RecordWithoutRequiredSubkeyIsSkipped",
     [](StoreFixture& f) {
       Add(f, f.Eligible("A"));
       auto ssid =
           f.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
       // The damaged record is passed over but its key stays, unlike that of a record whose
       // picture is gone.
       ASSERT_TRUE(f.store.Registry().DeleteKeyTree(*ssid, "ImagePieces"));
     },
     "DEF",
     {"A"},
     ""},
    {"NothingEligibleAndNoDefault",
     [](StoreFixture& f) {
       auto app =
           f.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
       // With no records and no default, ChooseCandidate has nothing to return and must report
       // false.
       ASSERT_TRUE(f.store.Registry().DeleteKeyTree(*app, "Default"));
     },
     "",
     {},
     ""},
};

class StoreChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(StoreChoice, ChoosesAndLeavesTheStoreAsExpected) {
  const ChoiceCase& c = GetParam();
  StoreFixture f;
  ASSERT_TRUE(f.store.IsOpen());
  ASSERT_TRUE(lumiscreen::WriteApp(f.store.Registry(), "App", 1));
  ASSERT_TRUE(lumiscreen::WriteApp(f.store.Registry(), "Other", 1));
  lumiscreen::DefaultRecordSpec fallback;
  fallback.id = "DEF";
  fallback.image_name = f.WritePicture("default.jpg");
  ASSERT_TRUE(lumiscreen::WriteDefaultRecord(f.store.Registry(), "App", fallback));
  // The fill runs after the common base, so a case can overwrite or delete parts of it, such as
  // App's active value or its default record.
  c.fill(f);
  f.Reopen();

  lumiscreen::cVSXRecord record;
  bool chosen = f.store.ChooseCandidate(record);
  EXPECT_EQ(chosen, !c.chosen.empty());
  if (chosen) {
    EXPECT_EQ(record.id, c.chosen);
    // The ID alone would not show whether the default path was taken, so the flag has to agree
    // with it.
    EXPECT_EQ(record.is_default, c.chosen == "DEF");
  }

  // What the choice left in the store, as a new opening sees it.
  f.Reopen();
  EXPECT_EQ(f.store.SsidNames(), c.ssids_after);
  EXPECT_EQ(lumiscreen::JoinList(f.store.RecentlySeen()), c.recent_after);
  std::vector<std::string> never_display;
  for (const std::string& ssid : f.store.SsidNames()) {
    lumiscreen::cVSXRecord loaded;
    // A record that does not load is left out here, so the case with a missing subkey expects no
    // entry for A.
    if (f.store.LoadRecord(ssid, loaded) && loaded.never_display) never_display.push_back(ssid);
  }
  EXPECT_EQ(never_display, c.never_display_after);
  auto vsx = f.store.Registry().OpenKey(lumiscreen::kRootKey, lumiscreen::kVsxKeyPath);
  EXPECT_EQ(f.store.Registry().ReadString(*vsx, "PartialDownload").value_or(""), c.partial_after);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, StoreChoice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChoiceCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class StoreBookkeeping : public testing::Test {
 protected:
  // App is deliberately second in A's list, with 1 of 3 views used, so code that takes the first
  // count would touch Other's 7 instead. App gets no default record here.
  void SetUp() override {
    ASSERT_TRUE(lumiscreen::WriteApp(f_.store.Registry(), "App", 1));
    RecordSpec spec = f_.Eligible("A");
    spec.show_apps = {"Other", "App"};
    spec.num_views = {7, 1};
    spec.max_views = 3;
    Add(f_, spec);
    Add(f_, f_.Eligible("B"));
    SetVsx(f_, "RecentlySeen", "A,B");
    f_.Reopen();
  }

  // Reads bytes 4 to 7, the second count, lowest byte first. It fits only a record that lists App
  // second, as A does; B lists one application and has a single count.
  uint32_t ViewsOfApp(const std::string& ssid) {
    auto key =
        f_.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\" + ssid);
    std::vector<uint8_t> views = f_.store.Registry().ReadBinary(*key, "NumViews").value_or(std::vector<uint8_t>(8));
    return views[4] | views[5] << 8 | views[6] << 16 | static_cast<uint32_t>(views[7]) << 24;
  }

  StoreFixture f_;
};

TEST_F(StoreBookkeeping, RecordViewMovesToEndSetsLastSeenAndCountsForThisApplication) {
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f_.store.LoadRecord("A", record));
  f_.store.RecordView(record);
  f_.Reopen();
  // A is taken from its old place and put at the end, so "A,B" becomes "B,A" with no duplicate.
  EXPECT_EQ(lumiscreen::JoinList(f_.store.RecentlySeen()), "B,A");
  EXPECT_EQ(f_.store.ReadLastSeen(), "A");
  // One view raises App's count from 1 to 2.
  EXPECT_EQ(ViewsOfApp("A"), 2u);
  lumiscreen::cVSXRecord reloaded;
  ASSERT_TRUE(f_.store.LoadRecord("A", reloaded));
  EXPECT_EQ(reloaded.max_views, 3u);
}

TEST_F(StoreBookkeeping, DefaultRecordViewChangesNothing) {
  lumiscreen::cVSXRecord record;
  record.is_default = true;
  // The ID matches a real record on purpose: if is_default were ignored, the list would turn into
  // "B,A" and LastSeen would be set.
  record.id = "A";
  f_.store.RecordView(record);
  f_.Reopen();
  EXPECT_EQ(lumiscreen::JoinList(f_.store.RecentlySeen()), "A,B");
  EXPECT_EQ(f_.store.ReadLastSeen(), "");
}

TEST_F(StoreBookkeeping, LastSeenIsShownWithoutChecksWhileActive) {
  auto key = f_.store.Registry().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
  // LastSeen is kept under the application's own key, whereas RecentlySeen is shared by all
  // applications.
  f_.store.Registry().WriteString(*key, "LastSeen", "A");  // A has no views left for App
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f_.store.ChooseLastSeen(record));
  EXPECT_EQ(record.id, "A");

  f_.store.ToggleActive();
  EXPECT_FALSE(f_.store.ReadActive());
  EXPECT_FALSE(f_.store.ChooseLastSeen(record));  // inactive, and App has no default record
}

TEST_F(StoreBookkeeping, ToggleActiveSwitchesBetweenOneAndZero) {
  EXPECT_TRUE(f_.store.ReadActive());
  f_.store.ToggleActive();
  EXPECT_FALSE(f_.store.ReadActive());
  f_.store.ToggleActive();
  EXPECT_TRUE(f_.store.ReadActive());

  f_.store.SetAppKey("Unregistered");
  f_.store.ToggleActive();  // the library never creates an application's key
  // Without a key under AppList an application reads as inactive, so toggling it has no effect.
  EXPECT_FALSE(f_.store.ReadActive());
  EXPECT_FALSE(f_.store.Registry().OpenKey(lumiscreen::kRootKey,
                                           std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\Unregistered"));
}

TEST_F(StoreBookkeeping, ApplicationKeysAreCutAndMayNotReachOtherKeys) {
  // A backslash separates keys in a path, so this name would reach below App. App itself is
  // active, so reading false also shows that the name is not shortened to "App".
  f_.store.SetAppKey("App\\Default");
  EXPECT_FALSE(f_.store.ReadActive());
  f_.store.SetAppKey("0123456789abcdefXYZ");
  // The 19 characters are cut to the first 15.
  EXPECT_EQ(f_.store.AppKey(), "0123456789abcde");
}

// Empty text gives no entries at all, but every comma separates two entries, so ",A," gives three.
// Entries are cut to 15 characters like application keys, so a long name still matches itself.
TEST(StoreRecordLoader, ListsKeepEmptyEntriesAndCutLongOnes) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"X,,App", {"X", "", "App"}},
      {",A,", {"", "A", ""}},
      {"0123456789abcdefXYZ,B", {"0123456789abcde", "B"}},
  };
  for (const auto& [text, entries] : cases) EXPECT_EQ(lumiscreen::SplitList(text), entries) << text;
  EXPECT_EQ(lumiscreen::JoinList({"X", "", "App"}), "X,,App");
}

// The second argument of EncodeRegion is the point count written into the value, whatever the list
// holds. Reading limits it to 0 to 32: -5 gives 0, and 33 gives 32 although only four points were
// supplied.
TEST(StoreRecordLoader, RegionValuesAreClampedOrMissing) {
  std::vector<lumiscreen::HotspotPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    std::vector<uint8_t> region;
    size_t points;
  } cases[] = {
      {lumiscreen::EncodeRegion(square, 4), 4},
      {lumiscreen::EncodeRegion(square, 3), 3},
      {lumiscreen::EncodeRegion(square, -5), 0},
      {lumiscreen::EncodeRegion(square, 33), 32},
      {lumiscreen::EncodeRegion(square, 32767), 32},
      {std::vector<uint8_t>(129, 4), 0},  // shorter than its layout
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lumiscreen::ParseRegionValue(c.region).size(), c.points);
  // Coordinates are signed 16-bit numbers, and both ends of that range must survive the round
  // trip.
  EXPECT_EQ(lumiscreen::ParseRegionValue(lumiscreen::EncodeRegion({{-3, 32767}, {7, -32768}}, 2)),
            (std::vector<lumiscreen::HotspotPoint>{{-3, 32767}, {7, -32768}}));
}

// Loading applies none of the checks made by the choice: App is not registered here, and the
// record still loads in full.
TEST(StoreRecordLoader, ReadsEveryFieldOfARecord) {
  StoreFixture f;
  RecordSpec spec = f.Eligible("Rec1");
  // Masking leaves 0x0102, which is 258 and thus above the 256 the choice accepts, yet LoadRecord
  // returns it.
  spec.version = 0x10102;  // the low 16 bits are used
  spec.show_apps = {"App", "LongApplicationNameCut"};
  spec.skip_apps = {"X"};
  spec.start_date = 20240101;
  spec.stop_date = 20241231;
  spec.duration_ms = 0;  // the default display time
  spec.num_pieces = 3;
  spec.next_piece = 2;
  spec.hotspots = {{"Spot1", "http://a", {{1, 2}, {3, 4}, {5, 6}}, std::nullopt, std::nullopt},
                   {"spot0", "", {}, std::nullopt, std::vector<uint8_t>(10)}};
  Add(f, spec);
  f.Reopen();
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f.store.LoadRecord("rec1", record));  // key names compare without regard to case
  // The ID is the stored spelling of the key, not the "rec1" that was asked for.
  EXPECT_EQ(record.id, "Rec1");
  EXPECT_EQ(record.version, 0x0102);
  EXPECT_EQ(record.show_app_list, (std::vector<std::string>{"App", "LongApplication"}));
  EXPECT_EQ(record.skip_app_list, std::vector<std::string>{"X"});
  EXPECT_EQ(record.start_date, 20240101u);
  EXPECT_EQ(record.stop_date, 20241231u);
  EXPECT_EQ(record.duration_ms, lumiscreen::kDefaultDurationMs);
  EXPECT_EQ(record.num_pieces, 3);
  EXPECT_EQ(record.next_piece, 2);
  ASSERT_EQ(record.hotspots.size(), 2u);  // in the registry's order: "spot0" before "Spot1"
  // A hot spot without points keeps its place in the list instead of being dropped.
  EXPECT_TRUE(record.hotspots[0].points.empty());
  EXPECT_EQ(record.hotspots[1].url, "http://a");
  EXPECT_EQ(record.hotspots[1].points.size(), 3u);
}

}  // namespace
