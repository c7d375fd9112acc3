// The choice of a splash from the store: one table of store fixtures with the
// record expected and the changes the choice leaves in the store.
#include <gtest/gtest.h>

#include <functional>

#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::RecordSpec;
using splash_test::kToday;
using splash_test::StoreFixture;

struct ChoiceCase {
  const char* name;
  // Fills the store beyond the common base: "App" (active) and "Other" under
  // AppList, and App's default record "DEF".
  std::function<void(StoreFixture&)> fill;
  std::string chosen;  // the chosen record's ID, "DEF" for the default, "" for no choice
  std::vector<std::string> ssidsAfter;
  std::string recentAfter;
  std::vector<std::string> neverDisplayAfter = {};
  std::string partialAfter = "";
};

void add(StoreFixture& f, const RecordSpec& spec) { ASSERT_TRUE(lumiscreen::writeRecord(f.store.registry(), spec)); }

void setVsx(StoreFixture& f, const std::string& name, const std::string& text) {
  ASSERT_TRUE(lumiscreen::writeVsxText(f.store.registry(), name, text));
}

RecordSpec with(RecordSpec spec, const std::function<void(RecordSpec&)>& change) {
  change(spec);
  return spec;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const ChoiceCase kCases[] = {
    {"NeverSeenBeforeSeen",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       add(f, f.eligible("B"));
       setVsx(f, "RecentlySeen", "A");
     },
     "B", {"A", "B"}, "A"},
    {"FirstNeverSeenInOrder",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       add(f, f.eligible("B"));
       setVsx(f, "RecentlySeen", "X");
     },
     "A", {"A", "B"}, "X"},
    {"SeenLongestAgo",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       add(f, f.eligible("B"));
       setVsx(f, "RecentlySeen", "B,Z,A");
     },
     "B", {"A", "B"}, "B,Z,A"},
    {"NeverDisplay",
     [](StoreFixture& f) { add(f, with(f.eligible("A"), [](RecordSpec& s) { s.neverDisplay = true; })); },
     "DEF", {"A"}, "", {"A"}},
    {"NotInShowAppList",
     [](StoreFixture& f) { add(f, with(f.eligible("A"), [](RecordSpec& s) { s.showApps = {"Other"}; })); },
     "DEF", {"A"}, ""},
    {"StopDateYesterdaySkippedTodayShown",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [](RecordSpec& s) { s.stopDate = kToday - 1; }));
       add(f, with(f.eligible("B"), [](RecordSpec& s) { s.stopDate = kToday; }));
     },
     "B", {"A", "B"}, ""},
    {"StartDateTomorrowSkippedTodayShown",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [](RecordSpec& s) { s.startDate = kToday + 1; }));
       add(f, with(f.eligible("B"), [](RecordSpec& s) { s.startDate = kToday; }));
     },
     "B", {"A", "B"}, ""},
    {"SkipListNamingRegisteredAppMarksNeverDisplay",
     [](StoreFixture& f) { add(f, with(f.eligible("A"), [](RecordSpec& s) { s.skipApps = {"Other"}; })); },
     "DEF", {"A"}, "", {"A"}},
    {"SkipListNamingUnregisteredApp",
     [](StoreFixture& f) { add(f, with(f.eligible("A"), [](RecordSpec& s) { s.skipApps = {"Nobody"}; })); },
     "A", {"A"}, ""},
    {"ViewsUsedUp",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [](RecordSpec& s) {
         s.maxViews = 2;
         s.numViews = {2};
       }));
       add(f, with(f.eligible("B"), [](RecordSpec& s) {
         s.showApps = {"Other", "App"};
         s.maxViews = 2;
         s.numViews = {9, 1};
       }));
     },
     "B", {"A", "B"}, ""},
    {"ViewsMissingOrShorterThanTheirLayout",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [](RecordSpec& s) { s.writeNumViews = false; }));
       add(f, with(f.eligible("B"), [](RecordSpec& s) {
         s.showApps = {"Other", "App"};
         s.rawNumViews = std::vector<uint8_t>{0, 0, 0, 0};
       }));
     },
     "DEF", {"A", "B"}, ""},
    {"VersionAboveSupported",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [](RecordSpec& s) { s.version = 257; }));
       add(f, with(f.eligible("B"), [](RecordSpec& s) { s.version = 256; }));
     },
     "B", {"A", "B"}, ""},
    {"PartialDownloads",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       add(f, with(f.eligible("B"), [](RecordSpec& s) {
         s.numPieces = 4;
         s.nextPiece = 3;
       }));
       add(f, with(f.eligible("C"), [](RecordSpec& s) {
         s.numPieces = 4;
         s.nextPiece = 4;
       }));
       setVsx(f, "PartialDownload", "A");
     },
     "C", {"A", "B", "C"}, "", {}, "A"},
    {"InactiveShowsDefault",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "App", 0x10000));  // low 16 bits are 0
     },
     "DEF", {"A"}, ""},
    {"PurgeRecordsWithoutPictures",
     [](StoreFixture& f) {
       add(f, with(f.eligible("A"), [&](RecordSpec& s) { s.imageName = f.folder.File("gone.jpg"); }));
       add(f, with(f.eligible("B"), [&](RecordSpec& s) {
         s.imageName = f.folder.File("coming.jpg");
         s.notRetrievingImage = true;
       }));
       add(f, f.eligible("C"));
       setVsx(f, "RecentlySeen", "C,A,B");
       setVsx(f, "PartialDownload", "A");
     },
     "C", {"B", "C"}, "C,B"},
    {"RecordWithoutRequiredSubkeyIsSkipped",
     [](StoreFixture& f) {
       add(f, f.eligible("A"));
       auto ssid = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
       ASSERT_TRUE(f.store.registry().deleteKeyTree(*ssid, "ImagePieces"));
     },
     "DEF", {"A"}, ""},
    {"NothingEligibleAndNoDefault",
     [](StoreFixture& f) {
       auto app = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
       ASSERT_TRUE(f.store.registry().deleteKeyTree(*app, "Default"));
     },
     "", {}, ""},
};

class StoreChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(StoreChoice, ChoosesAndLeavesTheStoreAsExpected) {
  const ChoiceCase& c = GetParam();
  StoreFixture f;
  ASSERT_TRUE(f.store.isOpen());
  ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "App", 1));
  ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "Other", 1));
  lumiscreen::DefaultRecordSpec fallback;
  fallback.id = "DEF";
  fallback.imageName = f.writePicture("default.jpg");
  ASSERT_TRUE(lumiscreen::writeDefaultRecord(f.store.registry(), "App", fallback));
  c.fill(f);
  f.reopen();

  lumiscreen::cVSXRecord record;
  bool chosen = f.store.chooseCandidate(record);
  EXPECT_EQ(chosen, !c.chosen.empty());
  if (chosen) {
    EXPECT_EQ(record.id, c.chosen);
    EXPECT_EQ(record.isDefault, c.chosen == "DEF");
  }

  // What the choice left in the store, as a new opening sees it.
  f.reopen();
  EXPECT_EQ(f.store.ssidNames(), c.ssidsAfter);
  EXPECT_EQ(lumiscreen::joinList(f.store.recentlySeen()), c.recentAfter);
  std::vector<std::string> neverDisplay;
  for (const std::string& ssid : f.store.ssidNames()) {
    lumiscreen::cVSXRecord loaded;
    if (f.store.loadRecord(ssid, loaded) && loaded.neverDisplay) neverDisplay.push_back(ssid);
  }
  EXPECT_EQ(neverDisplay, c.neverDisplayAfter);
  auto vsx = f.store.registry().openKey(lumiscreen::kRootKey, lumiscreen::kVsxKeyPath);
  EXPECT_EQ(f.store.registry().readString(*vsx, "PartialDownload").value_or(""), c.partialAfter);
}

INSTANTIATE_TEST_SUITE_P(Rules, StoreChoice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChoiceCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class StoreBookkeeping : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "App", 1));
    RecordSpec spec = f.eligible("A");
    spec.showApps = {"Other", "App"};
    spec.numViews = {7, 1};
    spec.maxViews = 3;
    add(f, spec);
    add(f, f.eligible("B"));
    setVsx(f, "RecentlySeen", "A,B");
    f.reopen();
  }

  uint32_t viewsOfApp(const std::string& ssid) {
    auto key = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\" + ssid);
    std::vector<uint8_t> views = f.store.registry().readBinary(*key, "NumViews").value_or(std::vector<uint8_t>(8));
    return views[4] | views[5] << 8 | views[6] << 16 | static_cast<uint32_t>(views[7]) << 24;
  }

  StoreFixture f;
};

TEST_F(StoreBookkeeping, RecordViewMovesToEndSetsLastSeenAndCountsForThisApplication) {
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f.store.loadRecord("A", record));
  f.store.recordView(record);
  f.reopen();
  EXPECT_EQ(lumiscreen::joinList(f.store.recentlySeen()), "B,A");
  EXPECT_EQ(f.store.readLastSeen(), "A");
  EXPECT_EQ(viewsOfApp("A"), 2u);
  lumiscreen::cVSXRecord reloaded;
  ASSERT_TRUE(f.store.loadRecord("A", reloaded));
  EXPECT_EQ(reloaded.maxViews, 3u);
}

TEST_F(StoreBookkeeping, DefaultRecordViewChangesNothing) {
  lumiscreen::cVSXRecord record;
  record.isDefault = true;
  record.id = "A";
  f.store.recordView(record);
  f.reopen();
  EXPECT_EQ(lumiscreen::joinList(f.store.recentlySeen()), "A,B");
  EXPECT_EQ(f.store.readLastSeen(), "");
}

TEST_F(StoreBookkeeping, LastSeenIsShownWithoutChecksWhileActive) {
  auto key = f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\App");
  f.store.registry().writeString(*key, "LastSeen", "A");  // A has no views left for App
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f.store.chooseLastSeen(record));
  EXPECT_EQ(record.id, "A");

  f.store.toggleActive();
  EXPECT_FALSE(f.store.readActive());
  EXPECT_FALSE(f.store.chooseLastSeen(record));  // inactive, and App has no default record
}

TEST_F(StoreBookkeeping, ToggleActiveSwitchesBetweenOneAndZero) {
  EXPECT_TRUE(f.store.readActive());
  f.store.toggleActive();
  EXPECT_FALSE(f.store.readActive());
  f.store.toggleActive();
  EXPECT_TRUE(f.store.readActive());

  f.store.setAppKey("Unregistered");
  f.store.toggleActive();  // the library never creates an application's key
  EXPECT_FALSE(f.store.readActive());
  EXPECT_FALSE(f.store.registry().openKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\AppList\\Unregistered"));
}

TEST_F(StoreBookkeeping, ApplicationKeysAreCutAndMayNotReachOtherKeys) {
  f.store.setAppKey("App\\Default");
  EXPECT_FALSE(f.store.readActive());
  f.store.setAppKey("0123456789abcdefXYZ");
  EXPECT_EQ(f.store.appKey(), "0123456789abcde");
}

TEST(StoreRecordLoader, RegionValuesAreClampedOrMissing) {
  std::vector<lumiscreen::HotspotPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    std::vector<uint8_t> region;
    size_t points;
  } cases[] = {
      {lumiscreen::encodeRegion(square, 4), 4},
      {lumiscreen::encodeRegion(square, 3), 3},
      {lumiscreen::encodeRegion(square, -5), 0},
      {lumiscreen::encodeRegion(square, 33), 32},
      {lumiscreen::encodeRegion(square, 32767), 32},
      {std::vector<uint8_t>(129, 4), 0},  // shorter than its layout
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lumiscreen::parseRegionValue(c.region).size(), c.points);
  EXPECT_EQ(lumiscreen::parseRegionValue(lumiscreen::encodeRegion({{-3, 32767}, {7, -32768}}, 2)),
            (std::vector<lumiscreen::HotspotPoint>{{-3, 32767}, {7, -32768}}));
}

TEST(StoreRecordLoader, ReadsEveryFieldOfARecord) {
  StoreFixture f;
  RecordSpec spec = f.eligible("Rec1");
  spec.version = 0x10102;  // the low 16 bits are used
  spec.showApps = {"App", "LongApplicationNameCut"};
  spec.skipApps = {"X"};
  spec.startDate = 20240101;
  spec.stopDate = 20241231;
  spec.durationMs = 0;  // the default display time
  spec.numPieces = 3;
  spec.nextPiece = 2;
  spec.hotspots = {{"Spot1", "http://a", {{1, 2}, {3, 4}, {5, 6}}, std::nullopt, std::nullopt},
                   {"spot0", "", {}, std::nullopt, std::vector<uint8_t>(10)}};
  add(f, spec);
  f.reopen();
  lumiscreen::cVSXRecord record;
  ASSERT_TRUE(f.store.loadRecord("rec1", record));  // key names compare without regard to case
  EXPECT_EQ(record.id, "Rec1");
  EXPECT_EQ(record.version, 0x0102);
  EXPECT_EQ(record.showAppList, (std::vector<std::string>{"App", "LongApplication"}));
  EXPECT_EQ(record.skipAppList, std::vector<std::string>{"X"});
  EXPECT_EQ(record.startDate, 20240101u);
  EXPECT_EQ(record.stopDate, 20241231u);
  EXPECT_EQ(record.durationMs, lumiscreen::kDefaultDurationMs);
  EXPECT_EQ(record.numPieces, 3);
  EXPECT_EQ(record.nextPiece, 2);
  ASSERT_EQ(record.hotspots.size(), 2u);  // in the registry's order: "spot0" before "Spot1"
  EXPECT_TRUE(record.hotspots[0].points.empty());
  EXPECT_EQ(record.hotspots[1].url, "http://a");
  EXPECT_EQ(record.hotspots[1].points.size(), 3u);
}

}  // namespace
