/*
 * Checks that the memory parser turns a figure in kB into bytes or gives no value, and that the
 * disk queries tell existing paths from missing ones.
 */
#include "host/system_info.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

TEST(SystemInfo, AvailableMemoryFromTheKernelsText) {
  EXPECT_EQ(host::ParseAvailableMemory("MemTotal:  100 kB\nMemFree: 5 kB\nMemAvailable:    2048 kB\n"), 2048u * 1024);
  EXPECT_EQ(host::ParseAvailableMemory("MemAvailable: 0 kB"), 0u);
  EXPECT_EQ(host::ParseAvailableMemory("MemTotal: 100 kB\n"), std::nullopt);
  // The key must not be found inside a longer name.
  EXPECT_EQ(host::ParseAvailableMemory("XMemAvailable: 5 kB"), std::nullopt);
  EXPECT_EQ(host::ParseAvailableMemory("MemAvailable: lots"), std::nullopt);
  // Twenty nines do not fit in 64 bits; overflow gives no value, not a wrapped number.
  EXPECT_EQ(host::ParseAvailableMemory("MemAvailable: 99999999999999999999 kB"), std::nullopt);
  // This machine tells.
  EXPECT_TRUE(host::AvailableMemoryBytes());
}

TEST(SystemInfo, FilesAndFolders) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  EXPECT_TRUE(host::CanWrite(folder.Path()));
  EXPECT_TRUE(host::CanWrite(folder.File("a.txt")));
  EXPECT_FALSE(host::CanWrite(folder.File("missing.txt")));
  EXPECT_TRUE(host::FreeDiskBytes(folder.Path()));
  EXPECT_FALSE(host::FreeDiskBytes(folder.File("missing/deeper")));
}

}  // namespace
