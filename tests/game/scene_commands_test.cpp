// The scene commands on a game stage: Random with its exclusions, scenes and
// their cursor, stamping, pausing everything in nests and around a dialog,
// overlaps, printing the stage to a PDF file with every object's own
// visibility kept, and file names that must stay inside the current folder.
#include "game/stage/scene_commands.h"
#include "game/base/random_draw.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/functor.h"
#include "engine/platform/stream.h"
#include "engine/script/animation.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/command.h"
#include "engine/script/dialog.h"
#include "engine/script/movie.h"
#include "engine/script/services.h"
#include "game/base/settings.h"
#include "game/objects/character.h"
#include "game/objects/game_animation.h"
#include "game/objects/motion_paths.h"
#include "game/objects/timer.h"
#include "game/stage/game_stage.h"
#include "game/stage/pause_everything.h"
#include "game/stage/scene_cursor.h"
#include "host/cairo/linked_printing.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/printer.h"
#include "host/random.h"
#include "tests/game/game_fixture.h"
#include "tests/movie/movie_fixtures.h"
#include "tests/script/test_objects.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// SetUp refills the whole map before each test, so a test may rely on exactly three entries:
// picture 7, its palette 1007 and the square 5. Any other id, such as 99 or 4242, stands for a
// resource that does not exist.
std::map<int16_t, std::vector<uint8_t>> resources;

// Gives null for an unknown id, which is how the tests play a missing resource. The stream is
// built on the bytes held in the map, so the entry should stay in place while a stream on it is in
// use.
ZQIStream* Serve(int16_t id) {
  auto found = resources.find(id);
  return found == resources.end() ? nullptr
                                  : new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}
// Palettes are kept 1000 ids above their pictures.
ZQIStream* ServeByType(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  // Picture 7 is asked for as ASEQ 7 and its palette as RRGB 7, which becomes 1007 here. A type
  // other than these two gets null.
  if (type == "RRGB") return Serve(static_cast<int16_t>(id + 1000));
  return type == "ASEQ" ? Serve(id) : nullptr;
}

// A square picture of one colour.
std::vector<uint8_t> Square(int32_t side, uint8_t colour) {
  // With every pixel the same, one pixel read inside the square is enough to tell whether it was
  // drawn.
  const std::vector<uint8_t> pixels(static_cast<size_t>(side * side), colour);
  return EncodeSpritePicture(pixels.data(), side, side, side, -1);
}

// The tests compare the addresses of these two, never their looks: one is the stage's usual
// cursor, the other the one a script asks for.
ZQCursor stage_cursor, start_cursor;
ZQCursor* CursorById(int16_t id) { return id == 1001 ? &start_cursor : nullptr; }

// Each test gets a new application, stage and set of commands. The commands reach the stage
// through global pointers, so SetUp sets these and TearDown clears them, or one test would see the
// stage of another.
class SceneCommandTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    resources = {{7, ScenePicture(20, 30)}, {1007, PaletteData(0)}, {5, Square(10, 90)}};
    ZQServices services;
    services.load_resource = ServeByType;
    services.cursor_by_id = CursorById;
    InstallServices(services);
    // The services' loader and this hook both end in Serve, so pictures come from the same map
    // whichever way they are loaded.
    ZQAnimation::SetLoaderHook(Serve);
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    stage_ = MakeOwned<GameStage>(ZQRect(0, 0, 640, 480));
    SetGameStage(stage_.get());
    ZQTrinketStage::SetCurrentStage(stage_.get());
    ZQTrinketStage::SetStageDefaultCursor(&stage_cursor, false);
    RegisterSceneCommands();
  }
  // The pause and the scene cursor are undone first, while the stage is still the current one. The
  // global pointers are then cleared before the stage is destroyed, and the application goes last
  // because it was made first.
  void TearDown() override {
    ForgetPause();
    RestoreSceneCursor();
    ReleaseScriptCommands();
    ZQTrinketStage::SetStageDefaultCursor(nullptr, false);
    SetGameStage(nullptr);
    ZQTrinketStage::SetCurrentStage(nullptr);
    stage_.reset();
    app_.reset();
    GameFolderTest::TearDown();
  }

  // Commands leave their answer in the script variable RESULT, always read here as text, so
  // numbers are compared as strings or converted by the test.
  std::string Result() { return scope_.Text("RESULT"); }
  // A picture of resource 5 held by the variable.
  ZQAnimation* Picture(const std::string& name, int32_t x, int32_t y) {
    auto* picture = new ZQAnimation(*ZQAnimation::LoadData(5), x, y, stage_.get());
    picture->Show();
    scope_.Var(name).BindObject(picture);
    return picture;
  }
  // Needs a scene: without one Backdrop() is null. The cast is unchecked and relies on the
  // backdrop being drawn in memory. The value is a palette index, not a colour.
  uint32_t BackgroundAt(int x, int y) {
    return static_cast<ZQMemCanvas*>(stage_->Backdrop()->Canvas())->Pixels().PixelAt(x, y);
  }

  std::unique_ptr<ZQApplication> app_;
  ZQOwned<GameStage> stage_;
  ScriptTableScope scope_;
};

TEST_F(SceneCommandTest, RandomDrawsOutsideItsExclusions) {
  // A fixed seed makes the draws the same in every run, so a failure can be repeated.
  host::SeedRandom(3);
  struct Case {
    std::initializer_list<const char*> args;
    // Compared for equality with what was seen, so a value drawn wrongly and a value never drawn
    // both fail.
    std::set<int> results;
  };
  // The first two arguments are the ends of the range, both included; the rest are exclusions,
  // closed by 0. So 1 4 2 3 0 draws from 1 to 4 without 2 and 3, leaving 1 and 4. An exclusion
  // outside the range, such as 9, has no effect.
  const Case cases[] = {{{"3", "3", "9", "0"}, {3}},
                        {{"1", "4", "2", "3", "0"}, {1, 4}},
                        {{"1", "4", "9", "0"}, {1, 2, 3, 4}},
                        {{"1", "2", "1", "2", "0"}, {1, 2}},                 // every value excluded: the exclusions go
                        {{"1", "7", "1", "2", "3", "4", "5", "0"}, {6, 7}},  // more than four exclusions
                        {{"10", "12", "-4", "0"}, {10, 11, 12}},
                        {{"2147483647", "-5"}, {2147483647}}};  // a range the wrong way round is its low end
  for (const Case& c : cases) {
    std::set<int> seen;
    // With at most four values to find, even draws would miss one of them in 200 tries with a
    // chance far below one in a billion.
    for (int draw = 0; draw < 200; ++draw) {
      RunCommand("Random", c.args);
      seen.insert(std::stoi(Result()));
    }
    EXPECT_EQ(seen, c.results) << *c.args.begin() << " " << *(c.args.begin() + 1);
  }
  // The function behind the command is also called directly: a first argument of 0 must still give
  // 0, and the second argument is the value that must not come up.
  EXPECT_EQ(RandomExcept(0, -1), 0);
  for (int draw = 0; draw < 50; ++draw) EXPECT_NE(RandomExcept(3, 1), 1);
}

TEST_F(SceneCommandTest, ASceneWithOneIdAndItsCursor) {
  RunCommand("Scene", {"7"});
  // An assertion that stops the test, since BackgroundAt would follow a null pointer.
  ASSERT_NE(stage_->Backdrop(), nullptr);
  EXPECT_EQ(BackgroundAt(10, 10), 20u) << "the picture's id names its palette too";

  RunCommand("SceneCursor", {"1001"});
  EXPECT_EQ(ZQTrinketStage::StageDefaultCursor(), &start_cursor);
  // CursorById gives null for 4242, so the cursor set just before must stay.
  RunCommand("SceneCursor", {"4242"});
  EXPECT_EQ(SceneCursor(), &start_cursor) << "a missing cursor changes nothing";
  RunCommand("RestoreCursor", {});
  EXPECT_EQ(ZQTrinketStage::StageDefaultCursor(), &stage_cursor);
  // The scripted cursor is set again because RestoreCursor has just taken it away; otherwise the
  // new scene would have nothing to undo and the last check would prove nothing.
  RunCommand("SceneCursor", {"1001"});
  RunCommand("Scene", {"7"});
  EXPECT_EQ(ZQTrinketStage::StageDefaultCursor(), &stage_cursor) << "a new scene restores the cursor";
}

TEST_F(SceneCommandTest, StampingNeedsAScene) {
  // No scene has run yet, so there is no backdrop to stamp on. The command must do nothing and
  // leave no object behind on the stage.
  RunCommand("Stamp", {"5", "100", "100"});
  EXPECT_TRUE(stage_->Trinkets().Count() == 0);
  RunCommand("Scene", {"7"});
  RunCommand("Stamp", {"5", "100", "100"});
  // Resource 99 is not in the map: a stamp whose picture cannot be loaded must pass without harm.
  RunCommand("Stamp", {"99", "200", "200"});
  // The square is 10 pixels wide, so a stamp at 100, 100 covers 100 to 109 each way. The point
  // 105, 105 lies inside it and 99, 99 just outside, where the scene's 20 must remain.
  EXPECT_EQ(BackgroundAt(105, 105), 90u);
  EXPECT_EQ(BackgroundAt(99, 99), 20u);
  EXPECT_EQ(stage_->Trinkets().Count(), 0) << "the stamping picture goes";
}

TEST_F(SceneCommandTest, PausesNestAndEachTrinketGetsItsOwnBitsBack) {
  RunCommand("Scene", {"7"});
  ZQAnimation* plain = Picture("plain", 0, 0);
  ZQAnimation* deaf = Picture("deaf", 50, 0);
  // Gives this picture one of the stand-still bits before the pause, so that the test can tell a
  // resume that restores from one that clears everything.
  deaf->SetFlags(kTrinketIgnoresMouseDown);

  RunCommand("ResumeEverything", {});
  EXPECT_EQ(PauseDepth(), 0) << "an unmatched resume changes nothing";
  // The pause is asked for twice, once with an argument and once without; both count, so it takes
  // two resumes to end it.
  RunCommand("PauseEverything", {"1"});
  RunCommand("PauseEverything", {});
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, kTrinketStandStill);
  // Paths, timers and fidgets are held by switches of their own, apart from the objects' flags, so
  // each is checked on both sides of the pause.
  EXPECT_TRUE(ArePathsPaused());
  EXPECT_FALSE(AreTimersRunning());
  EXPECT_TRUE(AreFidgetsPaused());
  RunCommand("ResumeEverything", {});
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, kTrinketStandStill) << "still paused";
  RunCommand("ResumeEverything", {});
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, 0);
  // Only the bit it had before comes back. Clearing the whole mask on resume would make the
  // picture hear the mouse again.
  EXPECT_EQ(deaf->Flags() & kTrinketStandStill, kTrinketIgnoresMouseDown);
  EXPECT_FALSE(ArePathsPaused());
  EXPECT_TRUE(AreTimersRunning());
  EXPECT_FALSE(AreFidgetsPaused());
}

TEST_F(SceneCommandTest, ADialogUpOrClosedDuringAPause) {
  RunCommand("Scene", {"7"});
  ZQAnimation* plain = Picture("plain", 0, 0);
  // The class must be registered before CreateScriptObject can make it by name; it is unregistered
  // at the end of the test.
  ZQTrinketDialog::Register();
  // Closed during the pause: its stand-still goes with it.
  ZQScriptObject* dialog = CreateScriptObject("ZQTrinketDialog", {"100", "100", "300", "200"});
  RunCommand("PauseEverything", {});
  // The dialog was up before the pause began and goes while it lasts, so the resume must not bring
  // back a stand-still that belonged to the dialog.
  DestroyObject(dialog);
  RunCommand("ResumeEverything", {});
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, 0);
  // Up since the pause: the game stands still until it closes.
  RunCommand("PauseEverything", {});
  dialog = CreateScriptObject("ZQTrinketDialog", {"100", "100", "300", "200"});
  RunCommand("ResumeEverything", {});
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, kTrinketStandStill);
  DestroyObject(dialog);
  EXPECT_EQ(plain->Flags() & kTrinketStandStill, 0);
  ZQTrinketDialog::Unregister();
}

TEST_F(SceneCommandTest, OverlapsMeasuresTheCommonArea) {
  Picture("a", 0, 0);
  // The pictures are 10 by 10, so they share columns 6 to 9 and rows 7 to 9: 4 times 3 is 12.
  Picture("b", 6, 7);
  scope_.Var("text").SetText("hello");
  RunCommand("Overlaps", {"a", "b"});
  EXPECT_EQ(Result(), "12");
  // A variable that holds text and a name that was never set both count as no object, and the area
  // is 0.
  for (const char* other : {"text", "nobody"}) {
    RunCommand("Overlaps", {"a", other});
    EXPECT_EQ(Result(), "0") << other;
  }
  // A character covers what its parts cover.
  auto* guide = new RCharacter(3, 4, 0);
  guide->SetHeadBodyArm(RCharacter::kHead, 5);
  guide->Show();
  scope_.Var("guide").BindObject(guide);
  RunCommand("Overlaps", {"guide", "a"});
  // Picture "a" ends at 10 both ways, so the common area follows from where the head really
  // stands. A head at 3, 4 would give 7 times 6, which is 42.
  EXPECT_EQ(Result(), std::to_string((10 - guide->PartAt(RCharacter::kHead)->X()) *
                                     (10 - guide->PartAt(RCharacter::kHead)->Y())));
  // Guards the check above, which would also pass if the head lay at the edge of "a" and both
  // sides were 0.
  EXPECT_NE(Result(), "0");
}

TEST_F(SceneCommandTest, PrintingKeepsEachObjectsOwnVisibility) {
  const std::string pdf = Folder().File("page.pdf");
  host::UseCupsPrinting();
  // Sends the print to a file in the test's folder, and the variable is put back when the test
  // ends.
  ScopedEnvironment print_to("TAMSEL_PRINT_TO", pdf);
  RunCommand("Scene", {"7"});
  ZQAnimation* shown = Picture("shown", 0, 0);
  ZQAnimation* hidden = Picture("hidden", 20, 0);
  hidden->Hide();
  ZQAnimation* other = Picture("other", 40, 0);
  other->Hide();
  // Hide "shown" and the already hidden "hidden"; show "other" and a name with no object.
  RunCommand("PrintScreen", {"2", "shown", "hidden", "2", "other", "nobody"});
  // Every PDF file begins with these five characters, so this shows that a page was really
  // written.
  EXPECT_EQ(Read("page.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_FALSE(other->IsVisible());
  EXPECT_TRUE(stage_->BlitEnabled());
  // Frames kept off the window stay off after a print.
  stage_->DisableBlit();
  RunCommand("PrintScreen", {"0", "0"});
  EXPECT_FALSE(stage_->BlitEnabled());
  // A count beyond the names written ends with the names, at once.
  RunCommand("PrintScreen", {"3000000000", "shown"});
  EXPECT_TRUE(shown->IsVisible());
  host::UsePrinterBackend(nullptr);
}

TEST_F(SceneCommandTest, FileNamesStayInsideTheCurrentFolder) {
  Write("a.dat", "x");
  Write("Users/a.dat", "x");
  std::filesystem::create_directories(Folder().File("folder"));
  // A neighbour of the test's folder, so a name can reach it only by leaving the current folder.
  const std::string outside = std::filesystem::path(Folder().Path()).parent_path() / "scene_test_outside";
  std::filesystem::create_directories(outside);
  std::filesystem::create_symlink(outside, Folder().File("link"));
  const std::string outside_file = outside + "/a";
  Write("link/a", "x");  // lands outside, through the link
  struct Case {
    const char* name;
    const char* exists;
  };
  // The first two are plain names, one with a backslash as separator. The others are refused for
  // going up, for starting at a root or a drive, for being a folder or for leading out through a
  // link; the last simply is not there.
  const Case cases[] = {{"a.dat", "1"}, {"Users\\a.dat", "1"}, {"..\\a", "0"},   {"/tmp/a", "0"},
                        {"C:\\a", "0"}, {"folder", "0"},       {"link\\a", "0"}, {"missing", "0"}};
  for (const Case& c : cases) {
    RunCommand("FileExist", {c.name});
    EXPECT_EQ(Result(), c.exists) << c.name;
    // Run for the refused names too, so the checks after the loop show that only the two accepted
    // files went.
    RunCommand("RemoveFile", {c.name});
  }
  EXPECT_FALSE(std::filesystem::exists(Folder().File("a.dat")));
  EXPECT_FALSE(std::filesystem::exists(Folder().File("Users/a.dat")));
  EXPECT_TRUE(std::filesystem::exists(Folder().File("folder")));
  EXPECT_TRUE(std::filesystem::exists(outside_file)) << "nothing outside the folder is removed";
  // This folder lies beside the temporary one, so the test clears it away itself.
  std::filesystem::remove_all(outside);
}

// The players' files count as inside the current folder wherever their folder lies.
TEST_F(SceneCommandTest, ThePlayersFolderCountsAsInsideTheCurrentFolder) {
  TempFolder elsewhere;
  ScopedEnvironment users("TAMSEL_USERS", elsewhere.Path());
  elsewhere.Write("user1.dat", "x");
  // This file exists, so the answer 0 for the name with ".." shows that the name is refused rather
  // than the file missing.
  Write("x.dat", "x");
  struct Case {
    const char* name;
    const char* exists;
  };
  for (const Case& c : {Case{"Users\\USER1.DAT", "1"}, Case{"users\\user2.dat", "0"}, Case{"Users\\..\\x.dat", "0"}}) {
    RunCommand("FileExist", {c.name});
    EXPECT_EQ(Result(), c.exists) << c.name;
  }
  // Written in a third mix of cases, it must still find the lower-case file in the other folder.
  RunCommand("RemoveFile", {"USERS\\user1.dat"});
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("user1.dat")));
}

TEST_F(SceneCommandTest, FileNamesWorkInAFolderWhoseNameMacRomanCannotHold) {
  Write("游戏/Olá.dat", "x");
  // The script names only the file; the folder's own name, which has no Mac Roman form, never
  // passes through the command.
  CurrentFolderScope scope(Folder().File("游戏"));
  ForgetSettings();
  // The byte 0x87 is á in Mac Roman, while the file on disk was written with a UTF-8 name. The dot
  // also ends the escape, which would otherwise take in any hexadecimal digit after it.
  RunCommand("FileExist", {"OL\x87.DAT"});  // Mac Roman, in any case
  EXPECT_EQ(Result(), "1");
  RunCommand("RemoveFile", {"Ol\x87.dat"});
  EXPECT_FALSE(std::filesystem::exists(Folder().File("游戏/Olá.dat")));
  RunCommand("FileExist", {"Ol\x87.dat"});
  EXPECT_EQ(Result(), "0");
  ForgetSettings();
}

TEST_F(SceneCommandTest, ResumeMovieFindsTheMoviePauseMovieTook) {
  host::UseFfmpegMovies();
  host::SetMovieSoundFactory(host::OpenNullMovieSound);
  const std::vector<uint8_t> bytes = MovieBytes(MovieRecipe{.frames = 8});
  Write("movie.smk", std::string(bytes.begin(), bytes.end()));
  auto* movie = new RSmackerMovie(Folder().File("movie.smk"), 16, 8, nullptr, -1, 0, 0);
  movie->Start();
  ASSERT_EQ(GetCurrentMovie(), movie);
  RunCommand("PauseMovie", {});
  // A paused movie is no longer the current one, so ResumeMovie cannot ask for the current movie
  // and must know which one PauseMovie took.
  EXPECT_TRUE(movie->IsCollecting());
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  RunCommand("ResumeMovie", {});
  EXPECT_FALSE(movie->IsCollecting());
  EXPECT_EQ(GetCurrentMovie(), movie);
  RunCommand("PauseMovie", {});
  // Destroyed while paused, so whatever remembers the paused movie must notice that it is gone.
  DestroyObject(movie);
  RunCommand("ResumeMovie", {});  // the paused movie is gone: nothing to resume
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  host::SetMovieSoundFactory(nullptr);
}

TEST_F(SceneCommandTest, TheDivisionSignIsMacRoman) {
  RunCommand("DivisionSymbol", {});
  // One byte, 0xD6, is the division sign in Mac Roman; UTF-8 would need the two bytes C3 B7.
  EXPECT_EQ(Result(), "\xD6");
}

}  // namespace
