#include <gtest/gtest.h>

#include <algorithm>

#include "host/files.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Data/RSC/Sounds.rsc", "rsc");
    folder_.Write("Data/Scripts/startup.mps", "say hi");
    host::MapDrive('D', folder_.Path());
  }
  void TearDown() override { host::ClearDriveMap(); }
  TempFolder folder_;
};

TEST_F(FilesTest, EnginePathsResolveWithoutRegardToCaseOrSeparator) {
  struct Case {
    const char* engine_path;
    std::string native;
  };
  const std::string root = folder_.Path();
  for (const Case& c : {
           Case{"D:\\DATA\\rsc\\SOUNDS.RSC", root + "/Data/RSC/Sounds.rsc"},
           Case{"d:/data/scripts/Startup.MPS", root + "/Data/Scripts/startup.mps"},
           Case{"D:\\Data\\Users\\new.dat", root + "/Data/Users/new.dat"},  // missing parts kept as written
           Case{"D:\\Data\\RSC\\", root + "/Data/RSC/"},
           Case{"E:\\Data\\x", ""},  // unmapped drive
       }) {
    EXPECT_EQ(host::NativePath(c.engine_path), c.native) << c.engine_path;
  }
}

TEST_F(FilesTest, ReadsAndListsThroughEnginePaths) {
  std::vector<uint8_t> contents;
  ASSERT_TRUE(host::ReadWholeFile("D:\\data\\SCRIPTS\\STARTUP.MPS", contents));
  EXPECT_EQ(contents, Bytes("say hi"));
  EXPECT_TRUE(host::FileExists("D:\\data\\rsc\\sounds.rsc"));
  EXPECT_FALSE(host::FileExists("D:\\data\\rsc"));
  EXPECT_TRUE(host::DirectoryExists("D:\\data\\rsc"));
  std::vector<std::string> names = host::ListDirectory("D:\\DATA");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"RSC", "Scripts"}));

  host::File directory;
  EXPECT_FALSE(directory.Open("D:\\Data\\RSC", host::OpenMode::kRead));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(host::MakeDirectory("D:\\Data\\Users"));
  ASSERT_TRUE(host::WriteFileAtomically("D:\\Data\\users\\Player.dat", Bytes("first version, long")));
  ASSERT_TRUE(host::WriteFileAtomically("D:\\data\\USERS\\player.DAT", Bytes("second")));
  EXPECT_EQ(folder_.Read("Data/Users/Player.dat"), "second");
  EXPECT_EQ(host::ListDirectory("D:\\Data\\Users"), (std::vector<std::string>{"Player.dat"}));

  // A rename that fails (the name is taken by a folder) leaves everything as it was.
  ASSERT_TRUE(host::MakeDirectory("D:\\Data\\Users\\Taken"));
  EXPECT_FALSE(host::WriteFileAtomically("D:\\Data\\Users\\Taken", Bytes("third")));
  std::vector<std::string> names = host::ListDirectory("D:\\Data\\Users");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Player.dat", "Taken"}));
}

TEST_F(FilesTest, FileReadsWritesAndSeeks) {
  host::File file;
  ASSERT_TRUE(file.Open("D:\\Data\\scratch.bin", host::OpenMode::kCreate));
  EXPECT_EQ(file.Write("abcdef", 6), 6);
  EXPECT_TRUE(file.Seek(2));
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);  // a short read at the end is not a failure
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(file.Size(), 6);
  EXPECT_FALSE(file.Seek(-1));
  file.Close();
  EXPECT_EQ(file.Read(buffer, 1), -1);
  EXPECT_TRUE(host::RemoveFile("D:\\Data\\SCRATCH.bin"));
  EXPECT_FALSE(host::FileExists("D:\\Data\\scratch.bin"));
}
