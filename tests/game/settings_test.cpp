/*
 * Checks how the settings file is read, what suppress flags and data root follow from it, and what
 * a ticked warning box writes back. The tests put real files in a fresh folder and compare the
 * bytes left on disk. What was read stays in force, so ForgetSettings stands between a rewrite of
 * the file and the next look at it. WarningAnswers takes the player's place at the warnings, and
 * where file modes matter the test drops to an ordinary user.
 */
#include "game/base/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/base/messages.h"
#include "host/files.h"
#include "host/modal_dialog.h"
#include "tests/game/game_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_folder.h"

namespace {

// Answers every warning: records its text, ticks the box when asked to, and leaves or goes on.
struct WarningAnswers {
  bool tick = false;
  int result = host::kDialogCancel;
  std::vector<std::string> shown;
  // The hook that stood before, put back by the destructor because the new one must not outlive
  // this object.
  host::DialogHook previous;

  // The hook holds this object's address, so the object must stay in place while it is installed.
  // In return tick and result are read at the moment of a warning, and a test can change them
  // between two warnings.
  WarningAnswers() {
    previous = host::SetDialogHook([this](const host::DialogRequest& request) {
      shown.push_back(request.texts.at(101));
      host::DialogAnswer answer{result, {}};
      if (tick) answer.checked.push_back(102);
      return answer;
    });
  }
  ~WarningAnswers() { host::SetDialogHook(std::move(previous)); }
};

using SettingsTest = GameFolderTest;

TEST_F(SettingsTest, AMissingFileReadsAsNoKeys) {
  EXPECT_EQ(ReadSetting("CDDrive"), "");
  EXPECT_EQ(DataRootFolder(), "D:\\Data\\");
  ReadSuppressFlags();
  for (int index = 1; index <= 6; ++index) EXPECT_FALSE(IsSuppressed(index)) << index;
}

// The first character of the value decides: 1abc sets a flag and 01 does not, though as a number
// it is one. The section name matches in another letter case, and blanks around the equals sign
// are skipped. An empty value leaves the flag clear.
TEST_F(SettingsTest, AFlagIsSetByAValueThatBeginsWithOne) {
  Write(kSettingsFileName,
        "[quorvane 6TH grade - cd]\r\nDefaultResolution=1abc\r\nDefaultColorDepth=01\r\nUseGDI = 1\r\n"
        "UseDirectDraw=\r\nNoWinG=0\r\n");
  ReadSuppressFlags();
  EXPECT_TRUE(IsSuppressed(kSuppressResolution));
  EXPECT_FALSE(IsSuppressed(kSuppressColorDepth));
  EXPECT_TRUE(IsSuppressed(kSuppressDisplayMode));
  EXPECT_FALSE(IsSuppressed(kSuppressUnused));
  EXPECT_FALSE(IsSuppressed(kSuppressDirectDraw));
  EXPECT_FALSE(IsSuppressed(kSuppressWinG));
}

TEST_F(SettingsTest, TheDataRootAlwaysEndsInASeparator) {
  const std::pair<const char*, const char*> cases[] = {{"E:\\Jogo", "E:\\Jogo\\"},
                                                       {"E:\\Jogo\\", "E:\\Jogo\\"},
                                                       {"/srv/tamsel/data/", "/srv/tamsel/data/"},
                                                       {"/srv/tamsel", "/srv/tamsel/"},
                                                       {".\\", "./"},
                                                       {"\".\\\"", "./"},
                                                       {"'E:\\Jogo'", "E:\\Jogo\\"},
                                                       {"", "D:\\Data\\"}};
  for (const auto& [value, root] : cases) {
    Write(kSettingsFileName, std::string("[Quorvane 6th Grade - CD]\nCDDrive=") + value + "\n");
    ForgetSettings();
    EXPECT_EQ(DataRootFolder(), root) << value;
  }
}

TEST_F(SettingsTest, FoldersThatMacRomanCannotHoldKeepTheirBytes) {
  const std::string here = Folder().File("łódź");
  Write("łódź/Tamsel.ini", "[Quorvane 6th Grade - CD]\nCDDrive=" + Folder().File("код") + "\n");
  Write("код/RSC/a.rsc", "");
  CurrentFolderScope scope(here);
  ForgetSettings();
  EXPECT_EQ(host::FullNativePath(CurrentFolder() + kSettingsFileName), here + "/Tamsel.ini");
  EXPECT_EQ(host::FullNativePath(DataRootFolder()), Folder().File("код/"));
  // The game's path differs from the disk in separator and letter case and still finds RSC/a.rsc,
  // which is why that file was written above.
  EXPECT_EQ(host::NativePath(DataRootFolder() + "rsc\\A.RSC"), Folder().File("код/RSC/a.rsc"));
  // The file is read and written there, and the warning's box sticks.
  ASSERT_TRUE(WriteSetting("UseGDI", "1"));
  ReadSuppressFlags();
  EXPECT_TRUE(IsSuppressed(kSuppressDisplayMode));
  EXPECT_EQ(SettingsFolder(), CurrentFolder());
  // A relative folder is the system's too, below the current one.
  Write("łódź/Tamsel.ini", "[Quorvane 6th Grade - CD]\nCDDrive=游戏\\dados\n");
  ForgetSettings();
  EXPECT_EQ(host::FullNativePath(DataRootFolder()), here + "/游戏/dados/");
}

TEST_F(SettingsTest, TickingTheBoxAddsOneLineAndKeepsTheRest) {
  const std::string before = "; settings\r\n[Other]\r\nUseGDI=0\r\n[Quorvane 6th Grade - CD]\r\nCDDrive=E:\\\r\n";
  Write(kSettingsFileName, before);
  WarningAnswers answers;
  answers.tick = true;
  answers.result = 3;
  ReadSuppressFlags();
  // Answer 3 leaves, hence false, yet the tick is stored. The new line goes to the end of the
  // game's section with the file's CRLF, and UseGDI under [Other] stays as it was.
  EXPECT_FALSE(ShowWarningDialog(kMessageScreenLarger, kMessageDoNotShowAgain, kSuppressResolution));
  EXPECT_EQ(Read(kSettingsFileName), before + "DefaultResolution=1\r\n");
  // The box of the library warning turns the exclusive display off for good.
  answers.result = 2;
  EXPECT_TRUE(ShowWarningDialog(kMessageDirectDrawMissing, kMessageDoNotShowAgain, kSuppressDirectDraw));
  EXPECT_EQ(Read(kSettingsFileName), before + "DefaultResolution=1\r\nUseDirectDraw=0\r\n");
  // Ticked warnings stay away.
  EXPECT_TRUE(ShowWarningDialog(kMessageScreenLarger, kMessageDoNotShowAgain, kSuppressResolution));
  // Three warnings were asked for and two shown: the third call returned true without reaching the
  // hook.
  EXPECT_EQ(answers.shown.size(), 2u);
  EXPECT_EQ(answers.shown[0], LoadMessageText(kMessageScreenLarger));
}

TEST_F(SettingsTest, AFolderThatCannotBeWrittenLosesNothingAndTheWarningComesBack) {
  const std::string before = "[Quorvane 6th Grade - CD]\nCDDrive=E:\\\n";
  Write(kSettingsFileName, before);
  // The cache folder has to be made while the game folder can still be written, and open to
  // everyone because the ordinary user below may not own it.
  ASSERT_EQ(::mkdir(Folder().File("cache").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Folder().File("cache").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Folder().File(kSettingsFileName).c_str(), 0444), 0);
  // A writable folder would let a new file be renamed over the read-only one, so the folder loses
  // its write permission too.
  ASSERT_EQ(::chmod(Folder().Path().c_str(), 0555), 0);
  WarningAnswers answers;
  answers.tick = true;
  answers.result = 2;
  {
    // Root is not held back by file modes, so the checks run as an ordinary user; the scope ends
    // before the folder's mode is put back.
    AsOrdinaryUser user;
    ReadSuppressFlags();
    EXPECT_TRUE(ShowWarningDialog(kMessageMoreColors, kMessageDoNotShowAgain, kSuppressColorDepth));
    EXPECT_EQ(Read(kSettingsFileName), before);
    EXPECT_NE(SettingsFolder(), CurrentFolder());
    // The next start shows the warning again.
    ForgetSettings();
    ReadSuppressFlags();
    EXPECT_TRUE(ShowWarningDialog(kMessageMoreColors, kMessageDoNotShowAgain, kSuppressColorDepth));
  }
  ::chmod(Folder().Path().c_str(), 0700);
  EXPECT_EQ(answers.shown.size(), 2u);
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  const std::string before = "[Quorvane 6th Grade - CD]\nCDDrive=E:\\\nUseGDI=0\n";
  Write(kSettingsFileName, before);
  ASSERT_EQ(::chmod(Folder().File(kSettingsFileName).c_str(), 0200), 0);  // writable, not readable
  WarningAnswers answers;
  answers.tick = true;
  answers.result = 2;
  {
    AsOrdinaryUser user;
    ReadSuppressFlags();
    EXPECT_TRUE(ShowWarningDialog(kMessageMoreColors, kMessageDoNotShowAgain, kSuppressColorDepth));
    // With the old lines unreadable a write could not carry them over, so it has to fail and leave
    // the file alone.
    EXPECT_FALSE(WriteSetting("UseGDI", "1"));
  }
  ASSERT_EQ(::chmod(Folder().File(kSettingsFileName).c_str(), 0600), 0);
  EXPECT_EQ(Read(kSettingsFileName), before);
  // A folder in the file's place is not a file that reads as empty either.
  ASSERT_EQ(::unlink(Folder().File(kSettingsFileName).c_str()), 0);
  ASSERT_EQ(::mkdir(Folder().File(kSettingsFileName).c_str(), 0700), 0);
  EXPECT_FALSE(WriteSetting("UseGDI", "1"));
  // The slash at the end makes the path resolve for a folder but not for a plain file, so this
  // shows that the folder is still there.
  EXPECT_EQ(::access(Folder().File(kSettingsFileName + std::string("/")).c_str(), F_OK), 0);
}

TEST_F(SettingsTest, WritingKeepsTheFilesModeAndItsLink) {
  Write("real/settings.ini", "[Quorvane 6th Grade - CD]\nCDDrive=E:\\\n");
  ASSERT_EQ(::chmod(Folder().File("real/settings.ini").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("real/settings.ini", Folder().File(kSettingsFileName).c_str()), 0);
  ASSERT_TRUE(WriteSetting("UseGDI", "1"));
  struct stat link {};
  // lstat looks at the link itself where stat would follow it, so a plain file put in the link's
  // place would show here.
  ASSERT_EQ(::lstat(Folder().File(kSettingsFileName).c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Read("real/settings.ini"), "[Quorvane 6th Grade - CD]\nCDDrive=E:\\\nUseGDI=1\n");
  struct stat target {};
  ASSERT_EQ(::stat(Folder().File("real/settings.ini").c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 0777, 0600u);
  // A link that leads nowhere is left alone.
  ASSERT_EQ(::unlink(Folder().File(kSettingsFileName).c_str()), 0);
  ASSERT_EQ(::symlink("missing/settings.ini", Folder().File(kSettingsFileName).c_str()), 0);
  EXPECT_FALSE(WriteSetting("UseGDI", "1"));
  ASSERT_EQ(::lstat(Folder().File(kSettingsFileName).c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

TEST_F(SettingsTest, TheSettingsFolderIsTheCurrentOneWhenTheFileCanBeWritten) {
  EXPECT_NE(SettingsFolder(), CurrentFolder());
  EXPECT_EQ(SettingsFolder(), Folder().File("cache/tamsel/"));
  Write(kSettingsFileName, "");
  // The folder chosen above has to be forgotten before the new file counts. An empty file is
  // enough, as its being writable is what matters.
  ForgetSettings();
  EXPECT_EQ(SettingsFolder(), CurrentFolder());
  EXPECT_EQ(CurrentFolder(), Folder().Path() + "/");
}

}  // namespace
