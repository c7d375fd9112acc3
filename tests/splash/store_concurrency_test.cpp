// Two hosts on one store: a second connection takes the store, records views or
// removes records between this connection's choice and its bookkeeping.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::cVSXRecord;
using lumiscreen::cVSXRegistry;
using lumiscreen::RecordSpec;

// How long the first host waits for a store the other one holds before it gives up. A test that
// keeps the store held pays this wait in full.
constexpr int kShortBusyTimeoutMs = 200;

// Plays both hosts in one process: f_.store is the first, other_ the second, each with its own
// connection to the same path. Record A allows one view and DEF is the fallback, so a single
// recorded view uses A up.
class TwoHosts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lumiscreen::WriteApp(f_.store.Registry(), "App", 1));
    lumiscreen::DefaultRecordSpec fallback;
    fallback.id = "DEF";
    fallback.image_name = f_.WritePicture("default.jpg");
    ASSERT_TRUE(lumiscreen::WriteDefaultRecord(f_.store.Registry(), "App", fallback));
    RecordSpec spec = f_.Eligible("A");
    spec.max_views = 1;
    ASSERT_TRUE(lumiscreen::WriteRecord(f_.store.Registry(), spec));
    ASSERT_TRUE(f_.store.OpenStore(f_.StorePath(), kShortBusyTimeoutMs));
    other_.today_ymd = f_.store.today_ymd;
    other_.SetAppKey("App");
    ASSERT_TRUE(other_.OpenStore(f_.StorePath()));
  }

  cVSXRegistry& Store() { return other_.Registry(); }

  std::optional<lumiscreen::RegistryKey> KeyOf(const std::string& path) {
    return Store().OpenKey(lumiscreen::kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\" + path);
  }

  // A missing NumViews counts as 0. Only the first byte is read, enough for the 0 or 1 view these
  // tests reach. Call it only while A's key exists.
  uint32_t ViewsOfA() {
    std::vector<uint8_t> views = Store().ReadBinary(*KeyOf("SSIDs\\A"), "NumViews").value_or(std::vector<uint8_t>(4));
    return views[0];
  }

  // The first host's choice, which must be record A.
  cVSXRecord ChooseA() {
    cVSXRecord record;
    EXPECT_TRUE(f_.store.ChooseCandidate(record));
    EXPECT_EQ(record.id, "A");
    return record;
  }

  splash_test::StoreFixture f_;
  lumiscreen::cVSXStore other_;
};

TEST_F(TwoHosts, ABusyStoreStillGivesTheDefaultRecord) {
  cVSXRegistry::Transaction held(Store());
  ASSERT_TRUE(held.Began());
  cVSXRecord record;
  ASSERT_TRUE(f_.store.ChooseCandidate(record));
  EXPECT_EQ(record.id, "DEF");
  EXPECT_TRUE(record.is_default);
}

TEST_F(TwoHosts, TheLastViewGoesToOneHostOnly) {
  // Both hosts choose before either records. The second host's recording takes the count to 1 of
  // 1, and the first must find that in the store, since its own copy of A dates from before.
  cVSXRecord mine = ChooseA();
  cVSXRecord theirs;
  ASSERT_TRUE(other_.ChooseCandidate(theirs));
  ASSERT_EQ(theirs.id, "A");
  EXPECT_TRUE(other_.RecordView(theirs));
  EXPECT_FALSE(f_.store.RecordView(mine));  // A's one view is gone: it must not be shown
  EXPECT_EQ(ViewsOfA(), 1u);
}

TEST_F(TwoHosts, RecordingKeepsTheMaxViewsWrittenSinceTheChoice) {
  cVSXRecord mine = ChooseA();
  // The record in memory still says 1, so writing it back whole would undo the 9.
  ASSERT_TRUE(Store().WriteNumber(*KeyOf("SSIDs\\A\\DisplayInfo"), "MaxViews", 9));
  EXPECT_TRUE(f_.store.RecordView(mine));
  EXPECT_EQ(Store().ReadNumber(*KeyOf("SSIDs\\A\\DisplayInfo"), "MaxViews"), 9u);
  EXPECT_EQ(ViewsOfA(), 1u);
}

TEST_F(TwoHosts, ARecordRemovedSinceTheChoiceLeavesNoTrace) {
  cVSXRecord mine = ChooseA();
  {
    cVSXRegistry::Transaction transaction(Store());
    other_.DeleteSsid("A");
    ASSERT_TRUE(transaction.Commit());
  }
  EXPECT_TRUE(f_.store.RecordView(mine));  // shown from memory, recorded nowhere
  // An absent RecentlySeen passes as an empty one, whereas LastSeen must not exist at all.
  EXPECT_EQ(Store().ReadString(*KeyOf(""), "RecentlySeen").value_or(""), "");
  EXPECT_EQ(Store().ReadString(*KeyOf("AppList\\App"), "LastSeen"), std::nullopt);
  EXPECT_FALSE(KeyOf("SSIDs\\A"));
}

TEST_F(TwoHosts, ACheckBoxToggleWaitsForTheStoreAndReportsWhenItCannot) {
  {
    cVSXRegistry::Transaction held(Store());
    ASSERT_TRUE(held.Began());
    EXPECT_FALSE(f_.store.ToggleActive());
  }
  // The failed toggle must leave the setting on, as it was.
  EXPECT_TRUE(f_.store.ReadActive());

  // Held for less than the time-out: the toggle goes through once the store is free.
  ASSERT_TRUE(f_.store.OpenStore(f_.StorePath(), 5000));
  // On the heap so that the other thread can end the transaction with reset, 100 ms into a wait of
  // up to 5000. Until the join, this thread must leave held alone.
  auto held = std::make_unique<cVSXRegistry::Transaction>(Store());
  ASSERT_TRUE(held->Began());
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    held.reset();
  });
  EXPECT_TRUE(f_.store.ToggleActive());
  release.join();
  EXPECT_FALSE(f_.store.ReadActive());
}

}  // namespace
