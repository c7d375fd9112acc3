/*
 * Resource files, written into a temporary game folder, are opened through the data root and read
 * back by type and id, to test how scripts activate and cache them, how the game's services lend
 * them out and how cursors are made from them. The tests write their files first, then call
 * SetUpResourceFolders(), because only files found by that scan are known to the script commands.
 * The cursor tests build on the same set-up and record what a fake cursor maker is handed. The
 * opened files, the caches and the installed hooks are shared by the whole process, so the set-up
 * and tear-down order matters.
 */
#include "game/base/resource_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/cursor.h"
#include "engine/platform/file_cache.h"
#include "engine/platform/font.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "engine/script/animation.h"
#include "engine/script/command.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/trinket.h"
#include "game/app/game_services.h"
#include "game/app/module_state.h"
#include "game/base/cursor_cache.h"
#include "game/base/font_cache.h"
#include "game/base/settings.h"
#include "game/base/text_resource.h"
#include "host/files.h"
#include "tests/game/game_fixture.h"
#include "tests/support/nfnt_test_font.h"

namespace {

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// The text a stream holds, which it deletes; "<none>" for no stream.
std::string StreamText(ZQIStream* taken) {
  // Ownership is taken before the null test, so both returns free the stream and a caller can pass
  // a loader's result straight in.
  const std::unique_ptr<ZQIStream> stream(taken);
  if (!stream) return "<none>";
  const std::vector<uint8_t> bytes = ReadWholeStream(*stream);
  // Resources are read in whole units of the file's alignment.
  std::string text(bytes.begin(), bytes.end());
  // Cuts at the first zero, which drops the padding; with no zero, find() gives npos and the whole
  // text is kept.
  return text.substr(0, text.find('\0'));
}

std::string ResourceText(int16_t id, const char* type) {
  return StreamText(OpenResourceStream(id, type, ZQIStream::kWholeData));
}

std::vector<std::string> EntryNames() {
  std::vector<std::string> names;
  for (const ResourceFileEntry& entry : ResourceFileEntries()) names.push_back(entry.name);
  return names;
}

// Gives -1 for a name that is not open, so that an unknown file cannot pass for one with no
// activations.
int Activations(const char* name) {
  ZQResourceFile* file = FindResourceFile(name);
  return file ? file->ActivationCount() : -1;
}

class ResourceFolderTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    CreateFileCacheLock();
    RegisterResourceFileCommands();
  }
  // Not a plain reverse of SetUp: the lock goes last, after the base class's TearDown, so it still
  // exists while that runs.
  void TearDown() override {
    ReleaseScriptCommands();
    GameFolderTest::TearDown();
    DeleteFileCacheLock();
  }
};

TEST_F(ResourceFolderTest, TheDataRootsResourceFilesOpenInNameOrder) {
  // Which file answers an id that two hold follows from the order the files
  // open in, which must not depend on the order the folder lists them in.
  std::vector<std::string> answers;
  // Both passes write the same two files, only in the opposite order of creation, so a folder
  // listed in creation order would show up as a different answer for TEXT 5.
  for (bool a_first : {true, false}) {
    std::filesystem::remove_all(Folder().File("Data"));
    const std::vector<rsc::NEResource> a = {GameResource("TEXT", 5, Text("from a"))};
    const std::vector<rsc::NEResource> b = {GameResource("TEXT", 5, Text("from b")),
                                            GameResource("TEXT", 6, Text("b6"))};
    WriteResourceFile(a_first ? "Data/RSC/a.rsc" : "Data/RSC/B.RSC", a_first ? a : b);
    WriteResourceFile(a_first ? "Data/RSC/B.RSC" : "Data/RSC/a.rsc", a_first ? b : a);
    // Three near misses follow: a name that merely contains .rsc, a different extension, and a
    // folder whose own name ends in .rsc. None may become an entry.
    WriteResourceFile("Data/RSC/c.rsc.old", {GameResource("TEXT", 7, Text("old"))});
    Write("Data/RSC/notes.txt", "not a resource file");
    Write("Data/RSC/folder.rsc/inside", "");
    ASSERT_TRUE(SetUpResourceFolders());
    // B.RSC is listed as b.rsc: names are kept in lower case, and the order ignores the case on
    // disk.
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"a.rsc", "b.rsc"}));
    EXPECT_EQ(ResourceText(6, "TEXT"), "b6");
    EXPECT_EQ(ResourceText(7, "TEXT"), "<none>");
    answers.push_back(ResourceText(5, "TEXT"));
    // A second scan adds nothing known.
    EXPECT_TRUE(ScanResourceFiles("D:\\Data\\RSC\\"));
    EXPECT_EQ(ResourceFileEntries().size(), 2u);
    ReleaseResourceFiles();
    EXPECT_EQ(FindResourceFile("a.rsc"), nullptr);
    EXPECT_TRUE(ResourceFileEntries().empty());
    // The search path and the table cache outlive the resource files, so they are emptied too;
    // otherwise the second pass could be answered from what the first one left.
    ClearSearchPath();
    FreeNETableCache();
  }
  // Which of the two files wins is left open; the answer only has to be the same in both passes.
  EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(ResourceFolderTest, NoResourceFileInTheDataRoot) {
  // This RSC folder lies beside the data root, not in it, so it does not count and the set-up
  // reports failure.
  WriteResourceFile("RSC/local.rsc", {GameResource("TEXT", 1, Text("x"))});
  EXPECT_FALSE(SetUpResourceFolders());
  EXPECT_TRUE(ResourceFileEntries().empty());
}

TEST_F(ResourceFolderTest, ActivationsByScriptsComeAndGoOnTopOfTheGamesOwn) {
  WriteResourceFile("Data/RSC/Sounds.rsc", {GameResource("WAVE", 1, Text("w"))});
  ASSERT_TRUE(SetUpResourceFolders());
  // The set-up itself holds one activation, the floor that the script commands below never go
  // under.
  ASSERT_EQ(Activations("sounds.rsc"), 1);
  RunCommand("ActivateDLL", {"SOUNDS.RSC"});
  RunCommand("ActivateDLL", {"sounds.rsc"});
  // Two activations by script add only one, 1 to 2, whatever case the name is written in, and a
  // single deactivation takes it back.
  EXPECT_EQ(Activations("sounds.rsc"), 2);
  RunCommand("DeactivateDLL", {"Sounds.rsc"});
  EXPECT_EQ(Activations("sounds.rsc"), 1);
  // The extra "1" makes the activation outlast a plain DeactivateDLL and a plain
  // DeactivateAllDLLs, so the count stays at 2; only DeactivateAllDLLs with "1" brings it back to
  // 1.
  RunCommand("ActivateDLL", {"sounds.rsc", "1"});
  RunCommand("DeactivateDLL", {"sounds.rsc"});
  RunCommand("DeactivateAllDLLs", {});
  EXPECT_EQ(Activations("sounds.rsc"), 2);
  RunCommand("DeactivateAllDLLs", {"1"});
  EXPECT_EQ(Activations("sounds.rsc"), 1);
  // Names not found at start-up do nothing.
  RunCommand("ActivateDLL", {"other.rsc"});
  RunCommand("CacheDLL", {"other.rsc"});
  EXPECT_EQ(FindResourceFile("other.rsc"), nullptr);
  EXPECT_FALSE(IsFileCached("other.rsc"));
}

TEST_F(ResourceFolderTest, CachingByScripts) {
  WriteResourceFile("Data/RSC/art.rsc", {GameResource("TEXT", 1, Text("art"))});
  ASSERT_TRUE(SetUpResourceFolders());
  RunCommand("CacheDLL", {"Art.rsc"});
  ASSERT_TRUE(IsFileCached("art.rsc"));
  // Without further arguments the file is cached as an image in memory, and a plain UncacheDLL
  // drops it.
  EXPECT_NE(FindCachedFile("art.rsc")->MemoryImage(), nullptr);
  EXPECT_FALSE(ResourceFileEntries().front().keep_cached);
  RunCommand("UncacheDLL", {"art.rsc"});
  EXPECT_FALSE(IsFileCached("art.rsc"));

  // The first "1" asks for a local copy in the settings folder, the second for keeping it: the
  // file then stays cached until UncacheAllDLLs is itself given "1".
  RunCommand("CacheDLL", {"art.rsc", "1", "1"});
  ASSERT_TRUE(IsFileCached("art.rsc"));
  EXPECT_EQ(FindCachedFile("art.rsc")->LocalPath(), SettingsFolder() + "art.rsc");
  RunCommand("UncacheDLL", {"art.rsc"});
  RunCommand("UncacheAllDLLs", {});
  EXPECT_TRUE(IsFileCached("art.rsc"));
  RunCommand("UncacheAllDLLs", {"1"});
  EXPECT_FALSE(IsFileCached("art.rsc"));
}

TEST_F(ResourceFolderTest, ALocalCopyIsMadeInAFolderWhoseNameMacRomanCannotHold) {
  WriteResourceFile("код/Data/RSC/art.rsc", {GameResource("TEXT", 1, Text("art"))});
  Write("код/Tamsel.ini", "");
  std::filesystem::current_path(Folder().File("код"));
  host::MapDrive('D', Folder().File("код"));
  // Settings already read belong to the old current folder; they are dropped so that the
  // Tamsel.ini in the new one decides the settings folder.
  ForgetSettings();
  ASSERT_TRUE(SetUpResourceFolders());
  ASSERT_EQ(host::FullNativePath(SettingsFolder()), Folder().File("код/"));
  RunCommand("CacheDLL", {"art.rsc", "1"});
  ZQCachedFile* copy = FindCachedFile("art.rsc");
  ASSERT_NE(copy, nullptr);
  // The copy's size is compared only once Finish() has reported success.
  EXPECT_TRUE(copy->Finish());
  EXPECT_EQ(Read("код/art.rsc").size(), std::filesystem::file_size(Folder().File("код/Data/RSC/art.rsc")));
  EXPECT_EQ(ResourceText(1, "TEXT"), "art");
}

TEST_F(ResourceFolderTest, ALocalCopyIsNeverMadeOntoItsOwnSource) {
  // The game runs in its data root's RSC folder, whose settings file makes it the local folder too.
  WriteResourceFile("RSC/art.rsc", {GameResource("TEXT", 1, Text("art"))});
  Write("RSC/Tamsel.ini", "[Quorvane 6th Grade - CD]\nCDDrive=..\\\n");
  std::filesystem::current_path(Folder().File("RSC"));
  ForgetSettings();
  ASSERT_TRUE(SetUpResourceFolders());
  // Checks the premise: the copy's target and the resource file are the same path, so copying
  // would write over the file being read.
  ASSERT_EQ(SettingsFolder() + "art.rsc", CurrentFolder() + "art.rsc");
  RunCommand("CacheDLL", {"art.rsc", "1"});
  ZQCachedFile* copy = FindCachedFile("art.rsc");
  ASSERT_NE(copy, nullptr);
  // The refused copy fails and leaves the cache, while the resource is still readable from the
  // untouched file.
  EXPECT_FALSE(copy->Finish());
  EXPECT_FALSE(IsFileCached("art.rsc"));
  EXPECT_EQ(ResourceText(1, "TEXT"), "art");
}

TEST_F(ResourceFolderTest, TheLoadersOpenResourcesByTypeAndId) {
  WriteResourceFile("Data/RSC/all.rsc", {GameResource("ASEQ", 1, Text("aseq")), GameResource("WAVE", 1, Text("wave")),
                                         GameResource("NFNT", 1, Text("nfnt")), GameResource("RRGB", 1, Text("rrgb")),
                                         GameResource("TEXT", 1, Text("text"))});
  ASSERT_TRUE(SetUpResourceFolders());
  const std::pair<ZQIStream* (*)(int16_t), const char*> loaders[] = {{LoadAseqResource, "aseq"},
                                                                     {LoadWaveResource, "wave"},
                                                                     {LoadNfntResource, "nfnt"},
                                                                     {LoadRrgbResource, "rrgb"},
                                                                     {LoadTextResource, "text"}};
  for (const auto& [load, text] : loaders) {
    std::unique_ptr<ZQIStream> stream(load(1));
    ASSERT_NE(stream, nullptr) << text;
    const std::vector<uint8_t> bytes = ReadWholeStream(*stream);
    // Only the first four bytes are compared, because the stream may carry padding after them.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), text);
    EXPECT_EQ(load(2), nullptr) << text;
  }
  std::unique_ptr<ZQIStream> chunked(LoadWaveResourceChunked(1, 2));
  ASSERT_NE(chunked, nullptr);
  // With a chunk size of 2 the first read yields two bytes, "wa" out of "wave".
  EXPECT_EQ(chunked->ReadChunk(), 2);
  EXPECT_EQ(std::string(chunked->Data(), chunked->Data() + 2), "wa");
}

TEST_F(ResourceFolderTest, TheGameLendsItsResourcesAndFontsUntilTheServicesAreReset) {
  WriteResourceFile("Data/RSC/all.rsc", {GameResource("ASEQ", 1, Text("aseq")), GameResource("WAVE", 1, Text("wave")),
                                         GameResource("TEXT", 1, Text("text")),
                                         GameResource("NFNT", 1, WriteNfnt(TestNfntFont('A', 8, 2), false))});
  ASSERT_TRUE(SetUpResourceFolders());
  InstallGameServices();
  // By type and id, for the game's classes and the animation class's own hooks alike.
  EXPECT_EQ(StreamText(LoadServedResource(1, "TEXT")), "text");
  EXPECT_EQ(StreamText(LoadServedResource(2, "TEXT")), "<none>");
  // Id 1 exists under four other types here, so this shows that the type has to match as well as
  // the id.
  EXPECT_EQ(StreamText(LoadServedResource(1, "RRGB")), "<none>");
  EXPECT_EQ(ReadTextResource(1), "text");
  ASSERT_NE(ZQAnimation::GetLoaderHook(), nullptr);
  EXPECT_EQ(StreamText(ZQAnimation::GetLoaderHook()(1)), "aseq");
  ASSERT_NE(ZQAnimation::GetSoundLoaderHook(), nullptr);
  EXPECT_EQ(StreamText(ZQAnimation::GetSoundLoaderHook()(1)), "wave");
  // Fonts come from the files into the font cache, counted by their users.
  ZQFont* font = Services().get_font(1);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Ascent(), 8);
  // The users go from 1 to 2 by sharing, then back to 0 by two releases, at which point the font
  // leaves the cache and the pointer must not be used again.
  EXPECT_TRUE(Services().share_font(font));
  EXPECT_EQ(CachedFontUsers(), 2);
  Services().release_font(font);
  Services().release_font(font);
  EXPECT_EQ(CachedFontCount(), 0);

  ResetServices();
  EXPECT_EQ(StreamText(LoadServedResource(1, "TEXT")), "<none>");
  EXPECT_EQ(ReadTextResource(1), std::nullopt);
  EXPECT_EQ(ZQAnimation::GetLoaderHook(), nullptr);
  EXPECT_EQ(ZQAnimation::GetSoundLoaderHook(), nullptr);
  EXPECT_EQ(Services().get_font, nullptr);
  EXPECT_EQ(ServedCursor(1000), nullptr);
}

// ---- Cursors ----

struct MadeCursor {
  int16_t id;
  // Empty when the maker was handed a null hot spot, which is how an undeclared one arrives.
  std::optional<ZQPoint> hot_spot;
};
// In order of making, one entry for each call of the maker; cleared in SetUp because it outlives a
// single test.
std::vector<MadeCursor> made;

class FakeCursor : public ZQCursor {};

// The maker owns the stream and must delete it. The hot spot is copied, so the record does not
// depend on how long the caller's point lives.
ZQCursor* MakeCursor(ZQIStream* stream, int16_t id, const ZQPoint* hot_spot) {
  delete stream;
  made.push_back({id, hot_spot ? std::optional<ZQPoint>(*hot_spot) : std::nullopt});
  return new FakeCursor;
}

class CursorCacheTest : public ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    made.clear();
    WriteResourceFile("Data/RSC/cursors.rsc",
                      {GameResource("ASEQ", 1000, Text("arrow")), GameResource("ASEQ", 1002, Text("hand")),
                       GameResource("ASEQ", 1005, Text("pencil"))});
    ASSERT_TRUE(SetUpResourceFolders());
    SetAnimatedCursorMaker(MakeCursor);
  }
  // The cached cursors go first, while the resource files are still open, and the maker is unset
  // so that later tests do not inherit it.
  void TearDown() override {
    DestroyCursorCache();
    ClearCursorHotSpots();
    SetAnimatedCursorMaker(nullptr);
    ResourceFolderTest::TearDown();
  }
};

TEST_F(CursorCacheTest, EachCursorIsMadeOnceWithTheFirstHotSpotDeclaredBefore) {
  RunCommand("HotSpot", {"1005", "3", "4"});
  RunCommand("HotSpot", {"1005", "8", "8"});
  RunCommand("HotSpot", {"1002", "1", "1"});
  ZQCursor* pencil = GetCursorById(1005);
  ASSERT_NE(pencil, nullptr);
  // Declared after 1005 was made but before 1000 was, so it still counts for 1000.
  RunCommand("HotSpot", {"1000", "5", "6"});
  EXPECT_EQ(GetCursorById(1005), pencil);
  GetCursorById(1002);
  GetCursorById(1000);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].hot_spot, ZQPoint(3, 4));
  // Cursor 1002 gets (7, 0) although the script declared (1, 1): its hot spot is not the script's
  // to set.
  EXPECT_EQ(made[1].hot_spot, ZQPoint(7, 0));
  EXPECT_EQ(made[2].hot_spot, ZQPoint(5, 6));
}

TEST_F(CursorCacheTest, AMissingCursorIsNotKept) {
  EXPECT_EQ(GetCursorById(1001), nullptr);
  // Asked twice, since a failed lookup must give null again and must not reach the maker.
  EXPECT_EQ(GetCursorById(1001), nullptr);
  EXPECT_TRUE(made.empty());
  ZQCursor* arrow = GetCursorById(1000);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].hot_spot, std::nullopt);
  EXPECT_NE(arrow, nullptr);
}

TEST_F(CursorCacheTest, TheGamesResetForgetsTheMakerAndTheHotSpots) {
  RunCommand("HotSpot", {"1005", "3", "4"});
  ResetGameState();
  // The reset also drops the commands and the opened files; with the files set up again, the null
  // below can only come from the lack of a maker.
  RegisterResourceFileCommands();
  ASSERT_TRUE(SetUpResourceFolders());
  EXPECT_EQ(GetCursorById(1000), nullptr) << "no maker";
  SetAnimatedCursorMaker(MakeCursor);
  EXPECT_NE(GetCursorById(1005), nullptr);
  ASSERT_EQ(made.size(), 1u);
  // The (3, 4) declared before the reset is gone, so 1005 is now made without a hot spot.
  EXPECT_EQ(made[0].hot_spot, std::nullopt);
}

TEST_F(CursorCacheTest, TheDefaultCursorsAreTakenBackBeforeTheCursorsGo) {
  InstallGameServices();
  EXPECT_EQ(ZQTrinketStage::StageDefaultCursor(), GetCursorById(1000));
  EXPECT_EQ(ZQTrinket::DefaultGrabCursor(), GetCursorById(1002));
  EXPECT_EQ(ZQTrinket::DefaultHoverCursor(), GetCursorById(1002));
  // The stage and trinket classes hold plain pointers into the cache, so destroying it has to
  // clear them or they would dangle.
  DestroyCursorCache();
  EXPECT_EQ(ZQTrinketStage::StageDefaultCursor(), nullptr);
  EXPECT_EQ(ZQTrinket::DefaultGrabCursor(), nullptr);
  EXPECT_EQ(ZQTrinket::DefaultHoverCursor(), nullptr);
}

}  // namespace
