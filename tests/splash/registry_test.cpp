// The store's key tree: the registry's model on SQLite, and several processes
// changing it at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "splash/registry.h"
#include "tests/splash/splash_fixtures.h"

namespace {

using lumiscreen::cVSXRegistry;
using lumiscreen::kRootKey;

// Keys are compared as optionals, so equality means that both spellings lead to the same stored
// key; a second CreateKey on an existing path opens it and adds no twin.
TEST(Registry, NamesCompareWithoutCaseAndSubkeysListInRegistryOrder) {
  TempFolder folder;
  cVSXRegistry registry;
  ASSERT_TRUE(registry.Open(folder.File("r.db")));
  auto key = registry.CreateKey(kRootKey, "Software\\Test");
  ASSERT_TRUE(key);
  EXPECT_EQ(registry.OpenKey(kRootKey, "SOFTWARE\\test"), key);
  EXPECT_EQ(registry.CreateKey(kRootKey, "software\\TEST"), key);
  // Upper-case order puts "_" (0x5F) after the letters, where lower-case order would not.
  for (const char* name : {"beta", "_under", "Alpha", "gamma", "Beta2"}) ASSERT_TRUE(registry.CreateKey(*key, name));
  // Only the comparison folds case: each name comes back as it was spelled when created. "beta"
  // comes before "Beta2" because a name sorts before a longer one that begins with it.
  EXPECT_EQ(registry.SubkeyNames(*key), (std::vector<std::string>{"Alpha", "beta", "Beta2", "gamma", "_under"}));

  ASSERT_TRUE(registry.WriteNumber(*key, "Count", 7));
  EXPECT_EQ(registry.ReadNumber(*key, "COUNT"), 7u);
  ASSERT_TRUE(registry.WriteString(*key, "count", "seven"));  // replaces the value of the same name
  // A read of the wrong type yields nothing, so callers can tell it from a stored 0.
  EXPECT_EQ(registry.ReadNumber(*key, "Count"), std::nullopt);
  EXPECT_EQ(registry.ReadString(*key, "Count"), "seven");
}

TEST(Registry, TypedValuesAndTreeDeletion) {
  cVSXRegistry registry;
  ASSERT_TRUE(registry.Open(":memory:"));
  auto key = registry.CreateKey(kRootKey, "A\\B\\C");
  ASSERT_TRUE(registry.WriteBinary(*key, "Bytes", {1, 2, 3}));
  ASSERT_TRUE(registry.WriteBinary(*key, "Empty", {}));
  // The explicit length keeps all five bytes; without it the literal would already end at its zero
  // and the read below would prove nothing.
  ASSERT_TRUE(registry.WriteString(*key, "Text", std::string("ab\0cd", 5)));
  ASSERT_TRUE(registry.WriteNumber(*key, "Max", 0xFFFFFFFFu));
  EXPECT_EQ(registry.ReadBinary(*key, "Bytes"), (std::vector<uint8_t>{1, 2, 3}));
  // A present but empty value must stay distinct from a missing one, which reads as nullopt below.
  EXPECT_EQ(registry.ReadBinary(*key, "Empty"), std::vector<uint8_t>());
  EXPECT_EQ(registry.ReadString(*key, "Text"), "ab");  // a registry text ends at its first zero
  EXPECT_EQ(registry.ReadNumber(*key, "Max"), 0xFFFFFFFFu);
  EXPECT_EQ(registry.ReadString(*key, "Bytes"), std::nullopt);
  EXPECT_EQ(registry.ReadBinary(*key, "Missing"), std::nullopt);
  EXPECT_TRUE(registry.DeleteValue(*key, "bytes"));
  // The result tells whether a value was removed, so the second deletion fails although the
  // spelling differs.
  EXPECT_FALSE(registry.DeleteValue(*key, "Bytes"));

  // Deleting B takes C with it, while the parent A stays.
  ASSERT_TRUE(registry.DeleteKeyTree(kRootKey, "A\\B"));
  EXPECT_FALSE(registry.OpenKey(kRootKey, "A\\B\\C"));
  EXPECT_TRUE(registry.OpenKey(kRootKey, "A"));
  EXPECT_FALSE(registry.DeleteKeyTree(kRootKey, ""));  // the root stays
}

TEST(Registry, AStoreThatCannotBeOpenedIsRefused) {
  TempFolder folder;
  cVSXRegistry registry;
  EXPECT_FALSE(registry.Open(folder.Path()));  // a folder
  // Open creates a missing file, as the first test needs, but not missing folders.
  EXPECT_FALSE(registry.Open(folder.File("missing/dir/r.db")));
  folder.Write("garbage.db", std::string(4096, 'x'));
  // SQLite opens a file handle without reading the contents, so this refusal shows that Open also
  // reads the database.
  EXPECT_FALSE(registry.Open(folder.File("garbage.db")));
  lumiscreen::cVSXStore store;
  EXPECT_FALSE(store.OpenStore(folder.File("garbage.db")));
}

TEST(Registry, ReadOnlyOpenNeedsAStoreAndChangesNothing) {
  TempFolder folder;
  cVSXRegistry registry;
  constexpr auto kReadOnly = cVSXRegistry::OpenMode::kReadOnly;
  EXPECT_FALSE(registry.Open(folder.File("missing.db"), 100, kReadOnly));
  EXPECT_NE(registry.LastError(), "");
  // A stream that cannot open the file converts to false, so the failed read-only open created
  // nothing.
  EXPECT_FALSE(std::ifstream(folder.File("missing.db")));
  folder.Write("garbage.db", std::string(4096, 'x'));
  EXPECT_FALSE(registry.Open(folder.File("garbage.db"), 100, kReadOnly));
  EXPECT_EQ(registry.LastError(), "file is not a database");

  ASSERT_TRUE(registry.Open(folder.File("r.db")));
  ASSERT_TRUE(registry.CreateKey(kRootKey, "A"));
  // This replaces the writable connection without a Close in between; the key has to be made
  // first, since nothing can be added afterwards.
  ASSERT_TRUE(registry.Open(folder.File("r.db"), 100, kReadOnly));
  EXPECT_TRUE(registry.OpenKey(kRootKey, "A"));
  EXPECT_FALSE(registry.CreateKey(kRootKey, "B"));
  EXPECT_EQ(registry.LastError(), "attempt to write a readonly database");
}

// Two processes record views of one record at once; no update is lost.
TEST(Registry, TwoProcessesRecordingViewsLoseNothing) {
  splash_test::StoreFixture f;
  ASSERT_TRUE(lumiscreen::WriteApp(f.store.Registry(), "App", 1));
  lumiscreen::RecordSpec spec = f.Eligible("A");
  spec.max_views = 100000;
  ASSERT_TRUE(lumiscreen::WriteRecord(f.store.Registry(), spec));
  ASSERT_TRUE(lumiscreen::WriteRecord(f.store.Registry(), f.Eligible("B")));
  // An SQLite connection must not be carried across fork, so the parent closes its own and each
  // child opens a new one.
  f.store.Registry().Close();

  constexpr int kViewsEach = 60;
  std::vector<pid_t> children;
  for (int process = 0; process < 2; ++process) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so the copies of the fixture and of the test framework it
    // inherited are never torn down. Codes 3 and 4 tell a failed opening from a failed load.
    if (child == 0) {
      lumiscreen::cVSXStore store;
      store.SetAppKey("App");
      if (!store.OpenStore(f.StorePath())) _exit(3);
      lumiscreen::cVSXRecord a, b;
      if (!store.LoadRecord("A", a) || !store.LoadRecord("B", b)) _exit(4);
      // On odd turns both processes view A; on even turns process 0 views A and process 1 views B.
      for (int i = 0; i < kViewsEach; ++i) store.RecordView(i % 2 ? a : (process ? b : a));
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  f.Reopen();
  auto key = f.store.Registry().OpenKey(kRootKey, std::string(lumiscreen::kVsxKeyPath) + "\\SSIDs\\A");
  // A lists one application, so its count is the first four bytes, lowest byte first.
  std::vector<uint8_t> views = f.store.Registry().ReadBinary(*key, "NumViews").value_or(std::vector<uint8_t>(4));
  uint32_t count = views[0] | views[1] << 8 | views[2] << 16 | static_cast<uint32_t>(views[3]) << 24;
  // Process 0 views A every time, process 1 every other time.
  EXPECT_EQ(count, static_cast<uint32_t>(kViewsEach + kViewsEach / 2));
  std::vector<std::string> recent = f.store.RecentlySeen();
  // Which process records last depends on scheduling, so only the set of names is compared, each
  // present once.
  std::sort(recent.begin(), recent.end());
  EXPECT_EQ(recent, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
