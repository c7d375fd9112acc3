// The store's key tree: the registry's model on SQLite, and several processes
// changing it at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "splash/registry.h"
#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::cVSXRegistry;
using lumiscreen::kRootKey;

TEST(Registry, NamesCompareWithoutCaseAndSubkeysListInRegistryOrder) {
  TempFolder folder;
  cVSXRegistry registry;
  ASSERT_TRUE(registry.open(folder.File("r.db")));
  auto key = registry.createKey(kRootKey, "Software\\Test");
  ASSERT_TRUE(key);
  EXPECT_EQ(registry.openKey(kRootKey, "SOFTWARE\\test"), key);
  EXPECT_EQ(registry.createKey(kRootKey, "software\\TEST"), key);
  // Upper-case order puts "_" (0x5F) after the letters, where lower-case order would not.
  for (const char* name : {"beta", "_under", "Alpha", "gamma", "Beta2"}) ASSERT_TRUE(registry.createKey(*key, name));
  EXPECT_EQ(registry.subkeyNames(*key), (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma", "_under"}));

  ASSERT_TRUE(registry.writeNumber(*key, "Count", 7));
  EXPECT_EQ(registry.readNumber(*key, "COUNT"), 7u);
  ASSERT_TRUE(registry.writeString(*key, "count", "seven"));  // replaces the value of the same name
  EXPECT_EQ(registry.readNumber(*key, "Count"), std::nullopt);
  EXPECT_EQ(registry.readString(*key, "Count"), "seven");
}

TEST(Registry, TypedValuesAndTreeDeletion) {
  cVSXRegistry registry;
  ASSERT_TRUE(registry.open(":memory:"));
  auto key = registry.createKey(kRootKey, "A\\B\\C");
  ASSERT_TRUE(registry.writeBinary(*key, "Bytes", {1, 2, 3}));
  ASSERT_TRUE(registry.writeBinary(*key, "Empty", {}));
  ASSERT_TRUE(registry.writeString(*key, "Text", std::string("ab\0cd", 5)));
  ASSERT_TRUE(registry.writeNumber(*key, "Max", 0xFFFFFFFFu));
  EXPECT_EQ(registry.readBinary(*key, "Bytes"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(registry.readBinary(*key, "Empty"), std::vector<uint8_t>());
  EXPECT_EQ(registry.readString(*key, "Text"), "ab");  // a registry text ends at its first zero
  EXPECT_EQ(registry.readNumber(*key, "Max"), 0xFFFFFFFFu);
  EXPECT_EQ(registry.readString(*key, "Bytes"), std::nullopt);
  EXPECT_EQ(registry.readBinary(*key, "Missing"), std::nullopt);
  EXPECT_TRUE(registry.deleteValue(*key, "bytes"));
  EXPECT_FALSE(registry.deleteValue(*key, "Bytes"));

  ASSERT_TRUE(registry.deleteKeyTree(kRootKey, "A\\B"));
  EXPECT_FALSE(registry.openKey(kRootKey, "A\\B\\C"));
  EXPECT_TRUE(registry.openKey(kRootKey, "A"));
  EXPECT_FALSE(registry.deleteKeyTree(kRootKey, ""));  // the root stays
}

TEST(Registry, AStoreThatCannotBeOpenedIsRefused) {
  TempFolder folder;
  cVSXRegistry registry;
  EXPECT_FALSE(registry.open(folder.Path()));  // a folder
  EXPECT_FALSE(registry.open(folder.File("missing/dir/r.db")));
  folder.Write("garbage.db", std::string(4096, 'x'));
  EXPECT_FALSE(registry.open(folder.File("garbage.db")));
  lumiscreen::cVSXStore store;
  EXPECT_FALSE(store.openStore(folder.File("garbage.db")));
}

// Two processes record views of one record at once; no update is lost.
TEST(Registry, TwoProcessesRecordingViewsLoseNothing) {
  splash_test::StoreFixture f;
  ASSERT_TRUE(lumiscreen::writeApp(f.store.registry(), "App", 1));
  lumiscreen::RecordSpec spec = f.eligible("A");
  spec.maxViews = 100000;
  ASSERT_TRUE(lumiscreen::writeRecord(f.store.registry(), spec));
  ASSERT_TRUE(lumiscreen::writeRecord(f.store.registry(), f.eligible("B")));
  f.store.registry().close();

  constexpr int kViewsEach = 60;
  std::vector<pid_t> children;
  for (int process = 0; process < 2; ++process) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      lumiscreen::cVSXStore store;
      store.setAppKey("App");
      if (!store.openStore(f.storePath())) _exit(3);
      lumiscreen::cVSXRecord a, b;
      if (!store.loadRecord("A", a) || !store.loadRecord("B", b)) _exit(4);
      for (int i = 0; i < kViewsEach; ++i) store.recordView(i % 2 ? a : (process ? b : a));
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  f.reopen();
  auto key = f.store.registry().openKey(kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
  std::vector<uint8_t> views = f.store.registry().readBinary(*key, "NumViews").value_or(std::vector<uint8_t>(4));
  uint32_t count = views[0] | views[1] << 8 | views[2] << 16 | static_cast<uint32_t>(views[3]) << 24;
  // Process 0 views A every time, process 1 every other time.
  EXPECT_EQ(count, static_cast<uint32_t>(kViewsEach + kViewsEach / 2));
  std::vector<std::string> recent = f.store.recentlySeen();
  std::sort(recent.begin(), recent.end());
  EXPECT_EQ(recent, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
