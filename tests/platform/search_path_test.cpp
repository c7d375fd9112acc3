/*
 * Checks how a bare file name becomes a full path through an ordered list of folders: the first
 * folder that holds the file wins, and the last one is the answer for a name found nowhere. Tests
 * write files below the fixture's folder, add search folders and compare the resolved paths, so
 * the order of the AddSearchFolder calls is part of what they expect. The last two tests use no
 * files and check the folder and file name rules alone.
 */
#include <gtest/gtest.h>

#include "engine/platform/search_path.h"
#include "host/files.h"
#include "tests/platform/rsc_fixture.h"

class SearchPathTest : public DataFolderTest {
 protected:
  // The game's folders: below the current folder (here C:), then below the data root.
  void AddGameFolders() {
    // C: shows the Local subfolder of the tree that D: shows whole, so Local/RSC/cursors.rsc is
    // found as C:\RSC\cursors.rsc.
    host::MapDrive('C', folder_.Path() + "/Local");
    // Adds the three C: folders before the three below D:\Data, which makes D:\Data\Movies the
    // last folder and so the one that takes unknown names.
    for (const char* root : {"C:\\", "D:\\Data\\"}) {
      for (const char* sub : {"RSC\\", "Scripts\\", "Movies\\"}) AddSearchFolder(std::string(root) + sub);
    }
  }
};

TEST_F(SearchPathTest, LocalFoldersComeFirstAndTheLastFolderTakesTheRest) {
  WriteFile("Local/RSC/cursors.rsc", "local");
  WriteFile("Data/RSC/cursors.rsc", "data");
  WriteFile("Data/Scripts/startup.mps", "script");
  AddGameFolders();
  EXPECT_EQ(ResolvePath("cursors.rsc"), "C:\\RSC\\cursors.rsc");
  EXPECT_EQ(ResolvePath("startup.mps"), "D:\\Data\\Scripts\\startup.mps");
  EXPECT_EQ(ResolvePath("nowhere.smk"), "D:\\Data\\Movies\\nowhere.smk");
  EXPECT_EQ(ResolvePath("STARTUP.MPS"), "D:\\Data\\Scripts\\STARTUP.MPS");  // the file system ignores case
}

TEST_F(SearchPathTest, NamesWithAFolderOrDriveStandAsTheyAre) {
  AddGameFolders();
  for (const char* name : {"Scripts\\startup.mps", "D:startup.mps", "C:\\x\\y.dat"}) {
    EXPECT_EQ(ResolvePath(name), name);
  }
  EXPECT_EQ(ResolvePath("sub/file.txt"), "D:\\Data\\Movies\\sub/file.txt");  // "/" is no separator here
  EXPECT_EQ(ResolvePath(""), "");
}

TEST_F(SearchPathTest, EmptyOrSingleFolderLists) {
  EXPECT_EQ(ResolvePath("a.rsc"), "a.rsc");
  AddSearchFolder("");
  EXPECT_EQ(ResolvePath("a.rsc"), "a.rsc");
  AddSearchFolder("D:\\Only");
  // No such file exists: a single folder is also the last one, so it takes the name unchecked.
  EXPECT_EQ(ResolvePath("a.rsc"), "D:\\Only\\a.rsc");
  ClearSearchPath();
  AddSearchFolder("D:\\Only\\");
  EXPECT_EQ(ResolvePath("a.rsc"), "D:\\Only\\a.rsc");
}

TEST_F(SearchPathTest, IndexedFoldersAnswerFromTheirSnapshot) {
  WriteFile("Indexed/CURSORS.RSC", "x");
  WriteFile("Indexed/Sub/inner.rsc", "x");
  WriteFile("Plain/.keep", "");
  AddSearchFolder("D:\\Indexed", true);
  AddSearchFolder("D:\\Plain");
  AddSearchFolder("D:\\Last");
  EXPECT_EQ(ResolvePath("cursors.rsc"), "D:\\Indexed\\cursors.rsc");
  EXPECT_EQ(ResolvePath("Sub"), "D:\\Last\\Sub");  // folders are not in the snapshot

  // Both files appear after the folders were added, so the snapshot lacks its copy while the plain
  // folder is looked up on disk.
  WriteFile("Indexed/late.rsc", "x");
  WriteFile("Plain/late.rsc", "x");
  EXPECT_EQ(ResolvePath("late.rsc"), "D:\\Plain\\late.rsc");
}

TEST(SearchFolderTest, PathsEndWithOneBackslash) {
  EXPECT_EQ(ZQSearchFolder("RSC", false).Path(), "RSC\\");
  EXPECT_EQ(ZQSearchFolder("RSC\\", false).Path(), "RSC\\");
}

TEST(SearchFolderTest, BareFileNamesStayInTheirFolder) {
  for (const char* name : {"startup.mps", "user1.dat", "a..b.rsc", ".hidden"})
    EXPECT_TRUE(IsBareFileName(name)) << name;
  for (const char* name : {"", ".", "..", "..\\Tamsel.ini", "Scripts\\x.mps", "sub/x", "C:x", "D:\\Data\\x"}) {
    EXPECT_FALSE(IsBareFileName(name)) << name;
  }
}
