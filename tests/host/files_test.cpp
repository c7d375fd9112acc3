/*
 * Checks file access by engine paths, which have drive letters, backslashes and free letter case,
 * against a real folder tree on disk. The fixture maps drive D to a temporary folder; tests then
 * act through the host functions and look at the result by native path, so that a mistake in path
 * translation cannot hide itself. Atomic writes get the closest look: what they replace, which
 * modes and links they keep, and which stray files they leave or remove. The last test leaves the
 * fixture aside and works with relative paths from its own current folder, since the players'
 * folder is chosen by environment and current folder.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "host/files.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/read_faults.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Gives each test a fresh tree with mixed-case names, so that a path spelled in another case
// proves the lookup on a file system that tells cases apart.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Data/RSC/Sounds.rsc", "rsc");
    folder_.Write("Data/Scripts/startup.mps", "say hi");
    host::MapDrive('D', folder_.Path());
  }
  // The drive map outlives the test object, so it is cleared to keep later tests from resolving D
  // into this test's folder.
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
           Case{"D:\\Data\\Users\\new.dat", root + "/Data/Users/new.dat"},         // missing parts kept as written
           Case{"D:\\Data\\RSC\\", root + "/Data/RSC/"}, Case{"E:\\Data\\x", ""},  // unmapped drive
       }) {
    // Each part that exists takes its spelling from the disk, so DATA becomes Data; from the first
    // missing part on, the caller's spelling stays. An unmapped drive gives an empty path.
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
  // A directory is listed in no fixed order, so names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"RSC", "Scripts"}));

  host::File directory;
  // On POSIX systems open() itself accepts a folder for reading, so File has to turn it down on
  // its own.
  EXPECT_FALSE(directory.Open("D:\\Data\\RSC", host::OpenMode::kRead));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(host::MakeDirectory("D:\\Data\\Users"));
  ASSERT_TRUE(host::WriteFileAtomically("D:\\Data\\users\\Player.dat", Bytes("first version, long")));
  // The other spelling must find the existing file and keep its name on disk. The text is shorter
  // than the first one, so any bytes left from it would show in the read below.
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

// A writer killed between making its file beside the target and renaming it
// leaves a whole copy there: the next write removes it, and keeps the files
// of writers still running (this one, process 1) and names that only look alike.
TEST_F(FilesTest, AtomicWriteRemovesWhatGoneWritersLeftBesideTheFile) {
  // A child that ends at once supplies a real process number that no longer belongs to a running
  // process.
  const pid_t gone = ::fork();
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // program.
  if (gone == 0) ::_exit(0);
  // The child must be waited for: until then it remains as a zombie, and its number still counts
  // as an existing process.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), self = std::to_string(::getpid());
  // A leftover is named after the target plus ".tmp", a process number, "-" and a counter. The
  // names here each miss by one point: a running process (1 and this one), a process part that is
  // no number, an empty counter, a counter with a letter after it, another target, and a number
  // too large for a process id.
  const std::vector<std::string> kept = {"user3.dat",
                                         "user3.dat.tmp1-7",
                                         "user3.dat.tmp" + self + "-99",
                                         "user3.dat.tmpx-1",
                                         "user3.dat.tmp" + dead + "-",
                                         "user3.dat.tmp" + dead + "-1x",
                                         "user4.dat.tmp" + dead + "-0",
                                         "user3.dat.tmp99999999999-0"};
  for (const std::string& name : kept) folder_.Write("Data/Users/" + name, "kept");
  folder_.Write("Data/Users/user3.dat.tmp" + dead + "-0", "a whole copy");
  folder_.Write("Data/Users/user3.dat.tmp" + dead + "-12", "another");
  ASSERT_TRUE(host::WriteFileAtomically("D:\\Data\\Users\\user3.dat", Bytes("new")));
  std::vector<std::string> names = host::ListDirectory("D:\\Data\\Users");
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  // The target itself is among the kept names, so equal lists mean that exactly the two leftovers
  // with the dead number went and that the write left nothing of its own.
  EXPECT_EQ(names, expected);
}

// Permission bits of a native path.
mode_t ModeOf(const std::string& native) {
  struct stat info;
  // lstat looks at a link itself and not at its target. The mask drops the file type bits, and a
  // path that cannot be looked up gives 0.
  return ::lstat(native.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(FilesTest, AtomicWriteKeepsTheModeAndWritesThroughALink) {
  folder_.Write("Data/Users/user3.dat", "old");
  const std::string file = folder_.File("Data/Users/user3.dat");
  // 0640 is not what a new file gets under the common umask 022, so finding it afterwards shows
  // that the mode was carried over to the replacement.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  std::string reason;
  ASSERT_TRUE(host::WriteFileAtomically("D:\\DATA\\USERS\\USER3.DAT", Bytes("new"), &reason)) << reason;
  EXPECT_EQ(folder_.Read("Data/Users/user3.dat"), "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(host::ListDirectory("D:\\Data\\Users"), (std::vector<std::string>{"user3.dat"}));

  // A link (relative, through a second link) stays a link; its target takes the bytes.
  folder_.Write("Data/Real/player.dat", "target");
  // A relative link target is resolved from the folder that holds the link, so this leads from
  // Data/Users to Data/Real/player.dat.
  ASSERT_EQ(::symlink("../Real/player.dat", folder_.File("Data/Users/middle").c_str()), 0);
  ASSERT_EQ(::symlink("middle", folder_.File("Data/Users/link.dat").c_str()), 0);
  ASSERT_TRUE(host::WriteFileAtomically("D:\\Data\\Users\\LINK.DAT", Bytes("through"), &reason)) << reason;
  EXPECT_EQ(folder_.Read("Data/Real/player.dat"), "through");
  // Renaming a new file over the link would leave a regular file here, so the link itself is
  // examined and not what it points to.
  EXPECT_TRUE(S_ISLNK(([&] {
    struct stat info {};
    ::lstat(folder_.File("Data/Users/link.dat").c_str(), &info);
    return info.st_mode;
  })()));
  // A new file gets what the umask leaves of 0666.
  const mode_t mask = ::umask(022);
  // With the umask at 022, 0666 loses the write bits of group and others and becomes 0644. The
  // umask belongs to the whole process, so it is put back right after the write.
  ASSERT_TRUE(host::WriteFileAtomically("D:\\Data\\Users\\fresh.dat", Bytes("x")));
  ::umask(mask);
  EXPECT_EQ(ModeOf(folder_.File("Data/Users/fresh.dat")), 0644u);
}

TEST_F(FilesTest, AtomicWriteRefusesReadOnlyFilesAndFoldersAndAbsentFilesToReplace) {
  folder_.Write("Data/Users/locked.dat", "locked");
  folder_.Write("Data/Shut/inside.dat", "inside");
  // The ordinary user used below must be able to pass through the top folder, or each refusal
  // would come from there.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  // The folder is open to everyone so that only the file's own mode can refuse: a rename needs
  // write permission on the folder, not on the file it replaces, and would succeed over a
  // read-only file.
  ASSERT_EQ(::chmod(folder_.File("Data/Users").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder_.File("Data/Users/locked.dat").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder_.File("Data/Shut/inside.dat").c_str(), 0666), 0);
  // The opposite case: the file may be written but its folder may not, so the temporary file
  // cannot be made. This mode is set last because it stops an ordinary user from adding files.
  ASSERT_EQ(::chmod(folder_.File("Data/Shut").c_str(), 0555), 0);
  std::string reason;
  {
    // Permission bits do not hold back root, so the refusals are tried as an ordinary user, and
    // only inside this block.
    AsOrdinaryUser user;
    EXPECT_FALSE(host::WriteFileAtomically("D:\\Data\\Users\\locked.dat", Bytes("new"), &reason));
    EXPECT_EQ(reason, "Permission denied");
    EXPECT_FALSE(host::WriteFileAtomically("D:\\Data\\Shut\\inside.dat", Bytes("new"), &reason));
    EXPECT_EQ(reason, "cannot make a file beside it: Permission denied");
    // Unlike WriteFileAtomically, which creates a missing file, ReplaceFileAtomically needs one to
    // be there already.
    EXPECT_FALSE(host::ReplaceFileAtomically("D:\\Data\\Users\\gone.dat", Bytes("new"), &reason));
    EXPECT_EQ(reason, "No such file or directory");
  }
  EXPECT_EQ(folder_.Read("Data/Users/locked.dat"), "locked");
  EXPECT_EQ(folder_.Read("Data/Shut/inside.dat"), "inside");
  EXPECT_FALSE(host::PathExists("D:\\Data\\Users\\gone.dat"));
  std::vector<std::string> names = host::ListDirectory("D:\\Data\\Users");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"locked.dat"})) << "no temporary file stays";
  ::chmod(folder_.File("Data/Shut").c_str(), 0755);
}

TEST_F(FilesTest, FileReadsWritesAndSeeks) {
  host::File file;
  ASSERT_TRUE(file.Open("D:\\Data\\scratch.bin", host::OpenMode::kCreate));
  EXPECT_EQ(file.Write("abcdef", 6), 6);
  EXPECT_TRUE(file.Seek(2));
  // The zeros end the string for the comparison below: from offset 2 of 6 bytes only 4 arrive,
  // though 8 are asked for.
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);  // a short read at the end is not a failure
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(file.Size(), 6);
  EXPECT_FALSE(file.Seek(-1));
  file.Close();
  // A closed file reports -1, which stays distinct from the 0 of a read at the end.
  EXPECT_EQ(file.Read(buffer, 1), -1);
  EXPECT_TRUE(host::RemoveFile("D:\\Data\\SCRATCH.bin"));
  EXPECT_FALSE(host::FileExists("D:\\Data\\scratch.bin"));
}

TEST_F(FilesTest, DrivesMapFromTheEnvironmentAndDriveDDefaultsToTheCurrentFolder) {
  ScopedEnvironment drive_e("TAMSEL_DRIVE_E", folder_.Path() + "/Data");
  // Removes the variable for the length of the test, so that D has to fall back to its default.
  ScopedEnvironment drive_d("TAMSEL_DRIVE_D", std::nullopt);
  // The fixture has already mapped D; without this the default could not be seen.
  host::ClearDriveMap();
  host::MapDrivesFromEnvironment();
  // A drive may point below the root: here E is the Data folder, and the lookup without regard to
  // case goes on from there.
  EXPECT_EQ(host::NativePath("E:\\rsc\\sounds.rsc"), folder_.Path() + "/Data/RSC/Sounds.rsc");
  EXPECT_EQ(host::NativePath("D:\\Data\\"), host::CurrentDirectory() + "Data/");
  EXPECT_EQ(host::NativePath("F:\\x"), "");
}

TEST_F(FilesTest, StatusFullPathsAndReadsAtAnOffset) {
  const auto status = host::GetFileStatus("D:\\data\\scripts\\startup.mps");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->size, 6);
  EXPECT_GT(status->modified_seconds, 0);
  // Only regular files have a status: a folder gives none, just like a missing path.
  EXPECT_FALSE(host::GetFileStatus("D:\\data\\scripts"));
  EXPECT_FALSE(host::GetFileStatus("D:\\data\\none"));

  EXPECT_EQ(host::FullNativePath("D:\\Data"), folder_.Path() + "/Data");
  EXPECT_EQ(host::FullNativePath("some/file"), host::CurrentDirectory() + "some/file");

  host::File file;
  ASSERT_TRUE(file.Open("D:\\Data\\Scripts\\startup.mps", host::OpenMode::kRead));
  char buffer[8] = {};
  // The file holds 6 bytes, so reading from offset 4 yields the last 2.
  EXPECT_EQ(file.ReadAt(4, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "hi");
  EXPECT_EQ(file.Tell(), 0);  // the file position did not move
  EXPECT_EQ(file.ReadAt(-1, buffer, 1), -1);
}

TEST_F(FilesTest, IdentityRenamingAndAbsolutePaths) {
  host::File file;
  ASSERT_TRUE(file.Open("D:\\Data\\RSC\\Sounds.rsc", host::OpenMode::kRead));
  // One status comes from the open file and the other from a path in different case; they must
  // agree on which file it is.
  const auto opened = file.Status();
  const auto same = host::GetFileStatus("d:\\data\\rsc\\SOUNDS.RSC");
  const auto other = host::GetFileStatus("D:\\Data\\Scripts\\startup.mps");
  ASSERT_TRUE(opened && same && other);
  EXPECT_TRUE(opened->IsSameFileAs(*same));
  EXPECT_FALSE(opened->IsSameFileAs(*other));

  EXPECT_TRUE(host::RenameFile("D:\\Data\\RSC\\sounds.rsc", "D:\\Data\\RSC\\Moved.rsc"));
  const auto moved = host::GetFileStatus("D:\\Data\\RSC\\Moved.rsc");
  ASSERT_TRUE(moved);
  // Identity follows the file and not its name, so the status taken before the renaming still
  // matches.
  EXPECT_TRUE(moved->IsSameFileAs(*opened));
  // The source name is gone after the first renaming, and a missing source is a failure.
  EXPECT_FALSE(host::RenameFile("D:\\Data\\RSC\\sounds.rsc", "D:\\Data\\RSC\\again.rsc"));

  EXPECT_TRUE(host::IsAbsolutePath("D:\\Data"));
  EXPECT_TRUE(host::IsAbsolutePath("/srv/data"));
  EXPECT_FALSE(host::IsAbsolutePath("Data\\RSC"));
  EXPECT_FALSE(host::IsAbsolutePath("E:\\Data"));  // an unmapped drive
}

TEST_F(FilesTest, BlockSizeOfTheFileSystemAndTheLocalCacheFolder) {
  // The file need not exist for its file system's block size to be found.
  const uint32_t block = host::FileSystemBlockSize("D:\\Data\\RSC\\not-yet-there.rsc");
  EXPECT_GE(block, 512u);
  EXPECT_EQ(block & (block - 1), 0u);  // a power of two

  // Both variables point into the test's folder while it runs.
  ScopedEnvironment cache("XDG_CACHE_HOME", folder_.Path() + "/cache");
  ScopedEnvironment home("HOME", folder_.Path() + "/home");
  EXPECT_EQ(host::LocalCacheFolder(), folder_.Path() + "/cache/tamsel/");
  // Asking for the cache folder also creates it, along with the missing parent.
  EXPECT_TRUE(host::DirectoryExists(folder_.Path() + "/cache/tamsel"));
  // A relative XDG_CACHE_HOME counts as unset, so the folder falls back to .cache under HOME. The
  // scopes end in reverse order, which brings back the earlier value first and then the one from
  // before the test.
  ScopedEnvironment relative_cache("XDG_CACHE_HOME", "relative/is/ignored");
  ASSERT_TRUE(host::MakeDirectory(folder_.Path() + "/home"));
  EXPECT_EQ(host::LocalCacheFolder(), folder_.Path() + "/home/.cache/tamsel/");
}

TEST_F(FilesTest, NativeFoldersKeepTheirBytesAndTakeEngineNames) {
  const std::string root = folder_.Path();
  // The names cover what the engine's form has trouble with: letters Mac Roman has, letters it
  // lacks, a backslash and a colon that would read as separator and drive mark, and an e followed
  // by a combining accent, whose bytes must not be merged into one letter.
  for (const std::string folder : {"Área de trabalho", "łódź", "код", "游戏", "a\\b", "c:d", "Cafe\xCC\x81"}) {
    folder_.Write(folder + "/RSC/Sounds.rsc", "rsc");
    const std::string native = root + "/" + folder + "/";
    const std::string engine = host::EnginePathOfNative(native);
    // Going to the engine's form and back must return the same bytes, or the folder would not be
    // found on disk.
    EXPECT_EQ(host::NativePath(engine), native) << folder;
    // Names the engine appends are Mac Roman, found without regard to case.
    EXPECT_EQ(host::NativePath(engine + "rsc\\SOUNDS.RSC"), native + "RSC/Sounds.rsc") << folder;
    EXPECT_TRUE(host::FileExists(engine + "RSC\\Sounds.rsc")) << folder;
    // 0x87 is á in Mac Roman. The file does not exist, so its name is converted to UTF-8 instead
    // of being taken from the disk.
    EXPECT_EQ(host::NativePath(engine + "Ol\x87.txt"), native + "Olá.txt") << folder;
  }
  // Paths that Mac Roman holds keep their plain form.
  EXPECT_EQ(host::EnginePathOfNative("/home/ana/Área de trabalho/"), "/home/ana/\xE7rea de trabalho/");
  EXPECT_EQ(host::EnginePathOfNative("relative/out.png"), "relative/out.png");
  // Letters outside Mac Roman survive the round trip in a relative path too.
  EXPECT_EQ(host::NativePath(host::EnginePathOfNative("relative/łódź.png")), "relative/łódź.png");
  EXPECT_TRUE(host::IsAbsolutePath(host::EnginePathOfNative(root + "/łódź/")));
  // A \x01 that is never closed makes the path invalid, and it resolves to the empty path like an
  // unmapped drive.
  EXPECT_EQ(host::NativePath("\x01unclosed"), "");
}

TEST_F(FilesTest, TheReasonAPathCannotBeRead) {
  ASSERT_EQ(::symlink("nowhere.ini", folder_.File("Data/dangling.ini").c_str()), 0);
  // PathExists is satisfied by the link itself, while UnreadableReason follows it to the missing
  // target.
  EXPECT_TRUE(host::PathExists("D:\\Data\\dangling.ini"));
  EXPECT_EQ(host::UnreadableReason("D:\\Data\\dangling.ini"), "No such file or directory");
  EXPECT_EQ(host::UnreadableReason("D:\\Data"), "Is a directory");
  // The device exists and can be opened, but only regular files count as readable here.
  EXPECT_EQ(host::UnreadableReason("/dev/null"), "not a regular file");
  EXPECT_EQ(host::UnreadableReason("Q:\\x"), "no such drive");
  // No value means that nothing stands in the way of reading.
  EXPECT_EQ(host::UnreadableReason("D:\\Data\\rsc\\sounds.RSC"), std::nullopt);

  // Reading a whole file says why it could not.
  std::vector<uint8_t> bytes;
  std::string reason;
  EXPECT_FALSE(host::ReadWholeFile("D:\\Data\\missing.ini", bytes, &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(host::ReadWholeFile("D:\\Data", bytes, &reason));
  EXPECT_EQ(reason, "Is a directory");
  // The tests' seam: every read of the file's openings fails, from the second opening on.
  folder_.Write("Data/bad.dat", "bytes");
  {
    ReadFaults faults("bad.dat", 2);
    // This is the first opening, which still works. The File below is the second and the next
    // whole read the third, so both fail.
    EXPECT_TRUE(host::ReadWholeFile("D:\\Data\\bad.dat", bytes));
    host::File file;
    // Opening still succeeds, so the fault shows only in the reads, as with a damaged disk.
    ASSERT_TRUE(file.Open("D:\\Data\\BAD.DAT", host::OpenMode::kRead));
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), -1);
    EXPECT_EQ(file.ReadAt(0, &byte, 1), -1);
    EXPECT_FALSE(host::ReadWholeFile("D:\\Data\\bad.dat", bytes, &reason));
    EXPECT_EQ(reason, "Input/output error");
  }
  // The faults end with the block above, and the file reads normally again.
  EXPECT_TRUE(host::ReadWholeFile("D:\\Data\\bad.dat", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
}

// Engine paths whose first component is "Users" name the players' folder,
// wherever it lies: TAMSEL_USERS, else a "Users" folder here, else the
// user's data folder, made private at the first write.
TEST(UsersHomeTest, UsersPathsLandInTheUsersHome) {
  TempFolder folder;
  // An empty current folder makes sure that no "Users" folder is found here until the test makes
  // one.
  CurrentFolderScope here(folder.Path());
  ScopedEnvironment users("TAMSEL_USERS", std::nullopt);
  ScopedEnvironment data("XDG_DATA_HOME", folder.File("data"));
  const std::string home = folder.File("data") + "/tamsel/Users/";
  // The path is worked out before any such folder exists; nothing needs to be created to ask for
  // it.
  EXPECT_EQ(host::UsersHome(), home);
  struct Case {
    const char* engine_path;
    std::string native;
  };
  for (const Case& c : {
           Case{"Users\\Tamsel.dat", home + "Tamsel.dat"}, Case{"USERS\\USER1.DAT", home + "USER1.DAT"},
           Case{"users/x/y.dat", home + "x/y.dat"}, Case{"Users\\", home},
           Case{"Userside\\a.dat", "Userside/a.dat"},       // not the folder's name
           Case{"Data\\Users\\a.dat", "Data/Users/a.dat"},  // not the first component
           Case{"/Users/a.dat", "/Users/a.dat"},            // not relative
       }) {
    EXPECT_EQ(host::NativePath(c.engine_path), c.native) << c.engine_path;
    // The expected answer follows from the native path, so the last three cases must be reported
    // as outside the players' folder.
    EXPECT_EQ(host::IsInUsersHome(c.engine_path), c.native.starts_with(home)) << c.engine_path;
  }

  // Made at the first write, private to the user, with the folders above it.
  ASSERT_TRUE(host::WriteFileAtomically("USERS\\Tamsel.dat", Bytes("index")));
  EXPECT_EQ(folder.Read("data/tamsel/Users/Tamsel.dat"), "index");
  EXPECT_EQ(ModeOf(folder.File("data/tamsel/Users")), 0700u);
  // The parent made on the way is as private as the folder itself.
  EXPECT_EQ(ModeOf(folder.File("data/tamsel")), 0700u);
  EXPECT_TRUE(host::FileExists("users\\tamsel.DAT"));

  // Without XDG_DATA_HOME: ~/.local/share.
  {
    // Only this block goes without XDG_DATA_HOME; the checks after it see the earlier value again.
    ScopedEnvironment no_data("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment user_home("HOME", folder.File("home"));
    EXPECT_EQ(host::UsersHome(), folder.File("home") + "/.local/share/tamsel/Users/");
    ASSERT_TRUE(host::MakeUsersHome());
    EXPECT_EQ(ModeOf(folder.File("home/.local/share/tamsel/Users")), 0700u);
  }

  // A "Users" folder here (any case) wins, also one this process may only
  // read: its players are still there, and what keeps them from being saved is told.
  EXPECT_EQ(host::UsersHomeUnwritableReason(), std::nullopt);
  ASSERT_EQ(::mkdir(folder.File("users").c_str(), 0755), 0);
  // The result is relative, because the folder was found from the current one, and it keeps the
  // lower case of the disk.
  EXPECT_EQ(host::UsersHome(), "users/");
  EXPECT_EQ(host::NativePath("Users\\Tamsel.dat"), "users/Tamsel.dat");
  EXPECT_EQ(host::UsersHomeUnwritableReason(), std::nullopt);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  // Read and search permission remain but writing is gone, so the folder is still chosen and the
  // reason is told separately.
  ASSERT_EQ(::chmod(folder.File("users").c_str(), 0555), 0);
  {
    AsOrdinaryUser user;
    EXPECT_EQ(host::UsersHome(), "users/");
    EXPECT_EQ(host::UsersHomeUnwritableReason(), "Permission denied");
  }

  // TAMSEL_USERS comes before both.
  ScopedEnvironment chosen("TAMSEL_USERS", folder.File("chosen"));
  // The "users" folder is still here and is passed over. The chosen folder does not exist yet, and
  // the slash at the end is added.
  EXPECT_EQ(host::UsersHome(), folder.File("chosen") + "/");
  ASSERT_TRUE(host::WriteFileAtomically("Users\\user3.dat", Bytes("progress")));
  EXPECT_EQ(folder.Read("chosen/user3.dat"), "progress");
  // A folder named by the variable is also made private when the first write creates it.
  EXPECT_EQ(ModeOf(folder.File("chosen")), 0700u);
}
