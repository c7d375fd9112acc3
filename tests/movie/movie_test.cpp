// RSmackerMovie on the headless stage, run by the application's own loop on
// the fake clock (10 frames a second, 100 ms a pass: one frame a pass), with
// the null movie sound device and a fake wave-out device for the other sounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/command.h"
#include "engine/script/movie.h"
#include "host/clock.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"
#include "tests/movie/movie_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/support/call_function.h"
#include "tests/support/fake_wave_out.h"
#include "tests/support/lend_service.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wave_files.h"

namespace {

using Lines = std::vector<std::string>;

// A wave sound playing from memory, as the game's other sounds would.
struct PlayingSound {
  PlayingSound()
      : bytes(RiffWave(std::vector<uint8_t>(200000, 140), 22050)),
        stream(static_cast<int32_t>(bytes.size()), bytes.data()),
        sound(&stream, true) {
    sound.Play(1);
  }
  // The members are built in the order they are declared here: the stream points into `bytes`, and
  // the sound reads through the stream. Destruction runs in reverse, so the sound goes before the
  // data it plays.
  std::vector<uint8_t> bytes;
  ZQIStreamMem stream;
  ZQWaveSound sound;
};

class MovieTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    host::UseFfmpegMovies();
    host::SetMovieSoundFactory(host::OpenNullMovieSound);
  }
  // The stage goes first, so that the two checks see what is left once it is gone: no movie may
  // still hold the other sounds back or be the current one. The base class ends last, undoing
  // SetUp in reverse.
  void TearDown() override {
    stage_.reset();
    EXPECT_EQ(RSmackerMovie::SoundHolders(), 0);
    EXPECT_EQ(GetCurrentMovie(), nullptr);
    host::SetMovieSoundFactory(nullptr);
    StageTest::TearDown();
  }

  // A movie file of the recipe; its path.
  std::string File(const MovieRecipe& recipe, const std::string& name = "movie.smk") {
    const std::vector<uint8_t> bytes = MovieBytes(recipe);
    folder_.Write(name, std::string(bytes.begin(), bytes.end()));
    return folder_.File(name);
  }

  // A movie at (16, 8) whose "signal" and "finished" events and receiver calls are logged.
  RSmackerMovie* Movie(const std::string& path, bool with_receiver = false, int32_t palette_flag = 0) {
    const CallFunction receiver([this] { log_.push_back("receiver"); });
    auto* movie = new RSmackerMovie(path, 16, 8, with_receiver ? &receiver : nullptr, -1, palette_flag, 0);
    movie->SetClassName(RSmackerMovie::kClassName);
    movie->RegisterMembers();
    // The logged frame comes from the player's handle and counts from zero, while addSignals
    // counts from one: a signal asked for with "2" is logged as "signal 1".
    Bind(movie, "signal", [this, movie] { log_.push_back("signal " + std::to_string(movie->Handle()->frame)); });
    Bind(movie, "finished", [this] { log_.push_back("finished"); });
    return movie;
  }
  // Binding an event a second time replaces the handler `Movie` gave it;
  // AHandlerMayDestroyTheMovieItServes relies on this to swap the logging handler for one that
  // destroys the movie.
  void Bind(RSmackerMovie* movie, const char* event, std::function<void()> call) {
    const CallFunction handler(std::move(call));
    movie->SetScriptEventHandler(event, &handler, nullptr);
  }

  // Runs the application's loop for `passes` passes, the clock 100 ms further before each.
  void RunPasses(int passes) {
    int done = 0;
    const CallFunction idle([&] {
      host::AdvanceFakeClock(100);
      if (++done >= passes) app_->Quit();
    });
    app_->SetHook(ZQAppHook::kIdle, &idle);
    app_->Run();
    // The hook refers to `done` and `passes` of this call, so it has to be taken out before they
    // go out of scope. A later RunPasses puts in its own and counts from zero again.
    app_->SetHook(ZQAppHook::kIdle, nullptr);
  }

  // Whether the picture (the stage canvas, or the screen under the stage
  // window) holds the frame at (x, y).
  static bool ShowsFrame(const host::Bitmap& canvas, const smk::Frame& frame, int32_t x, int32_t y, int32_t width,
                         int32_t height) {
    // Compares palette indexes, not colours, so a wrong palette goes unnoticed here. `width` is
    // also the row length of `frame.pixels` and must be the frame's full width; the first pixel
    // that differs ends the search.
    for (int32_t row = 0; row < height; ++row) {
      for (int32_t column = 0; column < width; ++column) {
        if (canvas.PixelAt(x + column, y + row) != frame.pixels[row * width + column]) return false;
      }
    }
    return true;
  }

  TempFolder folder_;
  FakeWaveOut wave_out_;
  std::vector<std::string> log_;
};

// Signal numbers count from one. With four frames, "4" is the last frame and gives "finished"
// without a signal; "-1" signals frames 0 to 2 for the same reason, and "0" with "-5" comes out as
// a single signal on frame 0.
TEST_F(MovieTest, SignalsFireOnTheirFramesButNeverOnTheLast) {
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> log;
  };
  const std::string path = File({.frames = 4});
  for (const Case& c :
       {Case{{"2", "4"}, {"signal 1", "finished"}}, Case{{"1", "3"}, {"signal 0", "signal 2", "finished"}},
        Case{{"-1"}, {"signal 0", "signal 1", "signal 2", "finished"}}, Case{{"0", "-5"}, {"signal 0", "finished"}}}) {
    SCOPED_TRACE(c.arguments.front());
    log_.clear();
    RSmackerMovie* movie = Movie(path);
    ClearScriptArgs();
    for (const char* argument : c.arguments) PushScriptArg(argument);
    movie->CallScriptMethod("addSignals");
    movie->Start();
    RunPasses(5);
    EXPECT_EQ(log_, c.log);
    DestroyObject(movie);
  }
}

// Signal "3" belongs to frame 2. The movie shows frame 0 and is then set to frame 4, so that run
// passes frame 2 by and logs the end alone. Writing the frame counts from zero and reading from
// one, so 4 reads back as 5.
TEST_F(MovieTest, AJumpPastTheNextSignalSilencesItForTheRun) {
  RSmackerMovie* movie = Movie(File({.frames = 6}));
  movie->CallScriptMethod("addSignals", {"3"});
  movie->Start();
  RunPasses(1);
  movie->SetScriptProperty("frame", "4");
  EXPECT_STREQ(movie->GetScriptProperty("frame"), "5");
  RunPasses(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"finished"}));
  // Signals are matched by equality: a new run starts from the first again.
  log_.clear();
  movie->SetScriptProperty("frame", "0");
  movie->Start();
  RunPasses(6);
  EXPECT_EQ(log_, (std::vector<std::string>{"signal 2", "finished"}));
  DestroyObject(movie);
}

// Writes are clamped to the frames 0 to 2 and read back one higher: 99 becomes frame 2 and reads
// "3", -4 becomes frame 0 and reads "1", and 1 is in range and reads "2".
TEST_F(MovieTest, TheFrameNumberStaysWithinTheMovie) {
  RSmackerMovie* movie = Movie(File({.frames = 3}));
  for (const auto& [written, read] : {std::pair{"99", "3"}, {"-4", "1"}, {"1", "2"}}) {
    movie->SetScriptProperty("frame", written);
    EXPECT_STREQ(movie->GetScriptProperty("frame"), read) << written;
  }
  DestroyObject(movie);
}

// Follows the current movie through a change of hands. The first movie keeps running all the
// while, first directly, then collecting, so when it is let back to direct mode it becomes current
// and suspends the stage at once, without another Start.
TEST_F(MovieTest, CollectingLeavesNoCurrentMovieAndSwitchingBackWaitsForTheOther) {
  RSmackerMovie* first = Movie(File({.frames = 8}, "a.smk"));
  RSmackerMovie* second = Movie(File({.frames = 8}, "b.smk"));
  first->Start();
  EXPECT_EQ(GetCurrentMovie(), first);
  first->SetScriptProperty("collecting", "1");
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  EXPECT_FALSE(Stage().IsSuspended()) << "a collecting movie is drawn by the stage";
  second->Start();
  EXPECT_EQ(GetCurrentMovie(), second);
  first->SetScriptProperty("collecting", "0");
  EXPECT_STREQ(first->GetScriptProperty("collecting"), "1") << "refused while another movie plays directly";
  second->Stop();
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  first->SetScriptProperty("collecting", "0");
  EXPECT_EQ(GetCurrentMovie(), first);
  EXPECT_TRUE(Stage().IsSuspended());
  DestroyObject(first);
  DestroyObject(second);
}

// Neither movie is started: making one is enough to pause the other sound and close the wave
// device. Both movies count as holders, so destroying the first changes nothing, and destroying
// the second opens the device and resumes the sound.
TEST_F(MovieTest, OtherSoundsStayPausedUntilTheLastMovieGoes) {
  PlayingSound other;
  EXPECT_FALSE(other.sound.IsPaused());
  RSmackerMovie* first = Movie(File({.frames = 2}, "a.smk"));
  EXPECT_TRUE(other.sound.IsPaused());
  EXPECT_FALSE(wave_out_.IsOpen()) << "the wave device is the movie's";
  RSmackerMovie* second = Movie(File({.frames = 2}, "b.smk"));
  DestroyObject(first);
  EXPECT_TRUE(other.sound.IsPaused());
  DestroyObject(second);
  EXPECT_FALSE(other.sound.IsPaused());
  EXPECT_TRUE(wave_out_.IsOpen());
}

TEST_F(MovieTest, SummaryPropertiesReadOnEntryAfterAnother) {
  RSmackerMovie* movie = Movie(File({.frames = 2, .fps = 15}));
  ClearScriptArgs();
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"),
               "Total playback time in milliseconds (not including open time)");
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "Milliseconds*100 per frame (15 frames/sec = 6666)");
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "Time to open the file");
  // The numbers are walked separately from the texts: after three texts the first number is still
  // entry 0, the playback time of a movie not yet played, and the second is the frame time, 100000
  // / 15 = 6666.
  EXPECT_STREQ(movie->GetScriptProperty("summary"), "0");
  EXPECT_STREQ(movie->GetScriptProperty("summary"), "6666");
  // An argument sets the index first; entries 16 and 17 have no text.
  PushScriptArg("15");
  RewindScriptArgs();
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "The size of the average frame in bytes");
  // With the argument gone the reads go on from entry 15: two empty texts for 16 and 17, then
  // entry 18.
  ClearScriptArgs();
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "");
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "");
  EXPECT_STREQ(movie->GetScriptProperty("summaryText"), "The highest amount of memory used to playback this animation");
  EXPECT_STREQ(movie->GetScriptProperty("frames"), "2");
  EXPECT_STREQ(movie->GetScriptProperty("rate"), "15");
  EXPECT_STREQ(movie->GetScriptProperty("width"), "32");
  EXPECT_STREQ(movie->GetScriptProperty("height"), "24");
  std::string args;
  movie->WriteArgs(args);
  EXPECT_EQ(args, folder_.File("movie.smk") + " 16 8 -1 0 0");
  DestroyObject(movie);
}

// A receiver called from inside the constructor would run before the caller has the pointer to the
// new movie. The failure is told from the loop instead, a single time in three passes, and Start
// on the unopened movie does not suspend the stage.
TEST_F(MovieTest, AMovieThatCannotOpenTellsItsReceiverOnceAfterConstruction) {
  PlayingSound other;
  RSmackerMovie* movie = Movie(folder_.File("missing.smk"), /*with_receiver=*/true);
  EXPECT_TRUE(log_.empty()) << "not inside the constructor";
  EXPECT_TRUE(other.sound.IsPaused()) << "the wave device is the movies' before a file opens, or fails to";
  EXPECT_EQ(GetCurrentMovie(), nullptr);
  movie->Start();
  EXPECT_FALSE(Stage().IsSuspended());
  RunPasses(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"receiver"}));
  EXPECT_STREQ(movie->GetScriptProperty("frame"), "0");
  EXPECT_STREQ(movie->GetScriptProperty("width"), "0");
  DestroyObject(movie);
  EXPECT_EQ(log_.size(), 1u);
}

// The handler runs while the movie is still busy with frame 1, so the movie must not touch its own
// members once the handler has destroyed it. Two further passes check that the loop goes on
// without it.
TEST_F(MovieTest, AHandlerMayDestroyTheMovieItServes) {
  PlayingSound other;
  RSmackerMovie* movie = Movie(File({.frames = 6}), /*with_receiver=*/true);
  ZQWeak<RSmackerMovie> watched(movie);
  movie->CallScriptMethod("addSignals", {"2"});
  Bind(movie, "signal", [&] {
    log_.push_back("signal");
    DestroyObject(movie);
  });
  movie->Start();
  RunPasses(4);
  EXPECT_FALSE(watched);
  // Destruction stopped the movie, which told the receiver once.
  EXPECT_EQ(log_, (std::vector<std::string>{"signal", "receiver"}));
  EXPECT_FALSE(Stage().IsSuspended());
  EXPECT_FALSE(other.sound.IsPaused());
}

// Destroying a playing movie tells its receiver. Here the destruction, or a release, comes from
// inside the receiver's own call at the end of the movie, and the log must still hold a single
// entry.
TEST_F(MovieTest, TheReceiverMayReleaseOrDestroyTheMovie) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "release");
    log_.clear();
    RSmackerMovie* movie = nullptr;
    const CallFunction receiver([&] {
      log_.push_back("receiver");
      if (destroy) {
        DestroyObject(movie);
      } else {
        movie->Release();
      }
    });
    movie = new RSmackerMovie(File({.frames = 2}), 0, 0, &receiver, -1, 0, 0);
    movie->Start();
    RunPasses(3);
    EXPECT_EQ(log_, (std::vector<std::string>{"receiver"}));
    EXPECT_FALSE(Stage().IsSuspended());
    if (!destroy) {
      EXPECT_FALSE(movie->IsOpen());
      DestroyObject(movie);
    }
  }
}

// Every way a movie can end gives the stage its frame update back.
// The wave device is the movies' before a movie opens its file, whether or
// not the file opens, so that the movie's own sound finds it free.
TEST_F(MovieTest, AMovieTakesTheWaveDeviceBeforeItOpens) {
  PlayingSound other;
  // Starts as true so that the test also fails if the factory is not called.
  bool device_open_at_movie_sound = true;
  // The factory is called while the movie opens, so what it sees of the wave device is the state
  // at that moment; a check after the constructor could not tell the order. It still returns the
  // null device, so the movie opens as usual.
  host::SetMovieSoundFactory([this, &device_open_at_movie_sound](uint32_t rate, int channels) {
    device_open_at_movie_sound = wave_out_.IsOpen();
    return host::OpenNullMovieSound(rate, channels);
  });
  RSmackerMovie* sounding = Movie(File({.frames = 2, .sound_bits = 8}));
  EXPECT_FALSE(device_open_at_movie_sound);
  DestroyObject(sounding);
  EXPECT_TRUE(wave_out_.IsOpen());
  RSmackerMovie* missing = Movie(folder_.File("missing.smk"));
  EXPECT_TRUE(other.sound.IsPaused());
  EXPECT_FALSE(wave_out_.IsOpen());
  DestroyObject(missing);
  EXPECT_FALSE(other.sound.IsPaused());
  EXPECT_TRUE(wave_out_.IsOpen());
}

// Stopping leaves the sound already queued to play out.
TEST_F(MovieTest, StopLeavesTheMoviesSoundRunning) {
  const CapturedMovieSound sound;
  RSmackerMovie* movie = Movie(File({.frames = 3, .sound_bits = 8}));
  movie->Start();
  RunPasses(1);
  movie->Stop();
  EXPECT_FALSE(sound.Get().paused);
  DestroyObject(movie);
}

// A movie switched back to direct mode while stopped leaves the stage and
// the pointer alone until it plays again.
TEST_F(MovieTest, AStoppedMovieNeverHoldsTheStage) {
  RSmackerMovie* movie = Movie(File({.frames = 3}));
  movie->Start();
  RunPasses(1);
  movie->BeginCollecting();
  movie->Stop();
  movie->EndCollecting();
  // Being current and holding the stage are separate: the switch back makes the stopped movie
  // current, while the stage stays free and the pointer shown until Start.
  EXPECT_EQ(GetCurrentMovie(), movie);
  EXPECT_FALSE(Stage().IsSuspended());
  EXPECT_FALSE(IsCurrentCursorHidden());
  movie->Start();
  EXPECT_TRUE(Stage().IsSuspended());
  EXPECT_TRUE(IsCurrentCursorHidden());
  RunPasses(4);
  EXPECT_FALSE(Stage().IsSuspended());
  EXPECT_FALSE(IsCurrentCursorHidden());
  DestroyObject(movie);
}

// Each ending gets the pointer by reference, so those that destroy the movie can leave null in it;
// the DestroyObject after the checks then has nothing to destroy a second time.
TEST_F(MovieTest, TheStageGetsItsFrameUpdateBackInEveryEnding) {
  struct Case {
    const char* name;
    std::function<void(RSmackerMovie*&)> end;
  };
  const std::vector<Case> cases = {
      {"stop", [](RSmackerMovie*& movie) { movie->Stop(); }},
      {"release", [](RSmackerMovie*& movie) { movie->Release(); }},
      {"destroy", [](RSmackerMovie*& movie) { DestroyObject(std::exchange(movie, nullptr)); }},
      {"last frame", [this](RSmackerMovie*&) { RunPasses(4); }},
      {"collecting", [](RSmackerMovie*& movie) { movie->BeginCollecting(); }},
      // Back to direct mode while stopped holds the stage; releasing gives it back.
      {"release after switching back stopped",
       [](RSmackerMovie*& movie) {
         movie->BeginCollecting();
         movie->Stop();
         movie->EndCollecting();
         movie->Release();
       }},
      {"destroy after switching back stopped",
       [](RSmackerMovie*& movie) {
         movie->BeginCollecting();
         movie->Stop();
         movie->EndCollecting();
         DestroyObject(std::exchange(movie, nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSmackerMovie* movie = Movie(File({.frames = 3}));
    movie->Start();
    RunPasses(1);
    // Without this check an ending would pass even if the movie had not taken the stage in the
    // first place.
    EXPECT_TRUE(Stage().IsSuspended());
    c.end(movie);
    EXPECT_FALSE(Stage().IsSuspended());
    EXPECT_FALSE(IsCurrentCursorHidden());
    DestroyObject(movie);
  }
}

TEST_F(MovieTest, TheStageWaitsForTheLastOfTwoDirectMovies) {
  RSmackerMovie* first = Movie(File({.frames = 8}, "a.smk"));
  RSmackerMovie* second = Movie(File({.frames = 8}, "b.smk"));
  first->Start();
  second->Start();
  first->Stop();
  EXPECT_TRUE(Stage().IsSuspended()) << "the other movie still plays directly";
  EXPECT_TRUE(IsCurrentCursorHidden());
  second->Stop();
  EXPECT_FALSE(Stage().IsSuspended());
  EXPECT_FALSE(IsCurrentCursorHidden());
  DestroyObject(first);
  DestroyObject(second);
}

TEST_F(MovieTest, DirectFramesReachTheWindowAndCollectedOnesTheStage) {
  const smk::Movie written = MakeMovie({.frames = 3});
  const std::string path = File({.frames = 3});
  RSmackerMovie* movie = Movie(path);
  movie->Start();
  // One run of the loop: the first frame is copied whole, the second as the rectangles that changed.
  RunPasses(2);
  EXPECT_TRUE(ShowsFrame(Stage().OffscreenCanvas()->Pixels(), written.frames[1], 16, 8, 32, 24));
  EXPECT_TRUE(ShowsFrame(CanvasPicture(*Stage().Canvas()), written.frames[1], 16, 8, 32, 24));
  movie->Stop();
  movie->SetScriptProperty("frame", "0");
  movie->BeginCollecting();
  movie->Start();
  RunPasses(1);
  EXPECT_TRUE(ShowsFrame(Stage().OffscreenCanvas()->Pixels(), written.frames[0], 16, 8, 32, 24));
  EXPECT_TRUE(WindowMatchesCanvas(Stage())) << "the stage draws the collecting movie and blits it";
  DestroyObject(movie);
}

// The filter marks entry 50 with a colour of its own, which shows on the stage if the movie's
// palette went through it. Stage colours hold 16 bits a channel and the movie's 8, so the
// comparisons take the high byte; entry 100 starts at byte 300 of the movie's palette.
TEST_F(MovieTest, PalettesGoThroughTheFilterAndEachMovieRestoresItsOwn) {
  LendService(&ZQServices::filter_palette, [](ZQPalette& palette, int32_t flags) {
    EXPECT_EQ(flags, 0);
    palette[50] = ZQColor(0x1200, 0x3400, 0x5600);
  });
  ZQPalette before;
  Stage().OffscreenCanvas()->GetPalette(before);
  RSmackerMovie* first = Movie(File({.frames = 4}, "a.smk"), false, /*palette_flag=*/1);
  first->Start();
  RunPasses(1);
  const smk::Palette shown = smk::ShownPalette(MakeMovie({.frames = 4}).frames[0].palette);
  const ZQColor entry = Stage().OffscreenCanvas()->GetPaletteEntry(100);
  EXPECT_EQ(entry.Red() >> 8, shown[300]);
  EXPECT_EQ(entry.Green() >> 8, shown[301]);
  EXPECT_EQ(Stage().OffscreenCanvas()->GetPaletteEntry(50).Blue() >> 8, 0x56);
  // A second movie made now saves the first one's colours for itself.
  RSmackerMovie* second = Movie(File({.frames = 4}, "b.smk"), false, 1);
  // The first movie puts back what it saved when it was made, the palette in `before`, though the
  // second has since saved the first one's colours. A single shared copy would leave the movie's
  // colours here. Ten entries at either end are not compared.
  first->Stop();
  ZQPalette after;
  Stage().OffscreenCanvas()->GetPalette(after);
  for (size_t i = 10; i <= 245; ++i) {
    EXPECT_EQ(after[i].Red(), before[i].Red()) << i;
    EXPECT_EQ(after[i].Blue(), before[i].Blue()) << i;
  }
  DestroyObject(first);
  DestroyObject(second);
}

// A movie playing straight to the window takes the clicks on it, and nothing
// else does: no trinket of the blacked-out scene, no backdrop or window
// hook. Once it has ended it takes none: it draws nothing of its own, and
// the trinkets it stands over take their clicks again.
TEST_F(MovieTest, ADirectMovieTakesClicksOnlyWhileItPlays) {
  LogBackdropHooks();
  LogWindowHooks();
  BoxTrinket* button = Box("button", ZQRect(100, 100, 140, 120));
  // Lies beneath the movie, which covers (16, 8) to (48, 32); `button` lies outside it. The clicks
  // at (25, 15), (110, 110) and (300, 300) thus aim at the movie's area, a trinket beside it and
  // the bare backdrop.
  BoxTrinket* under = Box("under", ZQRect(20, 10, 40, 30));
  RSmackerMovie* movie = Movie(File({.frames = 4}));
  Bind(movie, "mouseDown", [] { stage_log.push_back("movie mouseDown"); });
  const std::tuple<const char*, std::function<void()>, Lines> rows[] = {
      {"before it plays", [] {}, {"under mouseDown", "button mouseDown", "backdrop down 300,300"}},
      {"while it plays", [&] { movie->Start(); }, {"movie mouseDown"}},
      {"after its end", [&] { RunPasses(6); }, {"under mouseDown", "button mouseDown", "backdrop down 300,300"}},
  };
  for (const auto& [what, step, expected] : rows) {
    step();
    stage_log.clear();
    for (const ZQPoint& at : {ZQPoint(25, 15), ZQPoint(110, 110), ZQPoint(300, 300)}) {
      Down(at.X(), at.Y());
      Up(at.X(), at.Y());
    }
    std::erase_if(stage_log, [](const std::string& entry) {
      return entry.find("mouseDown") == std::string::npos && entry.find(" down ") == std::string::npos;
    });
    EXPECT_EQ(stage_log, expected) << what;
  }
  EXPECT_EQ(log_, Lines{"finished"});
  DestroyObject(movie);
  DestroyObject(button);
  DestroyObject(under);
}

// A movie whose palette came to the stage gives the stage's back when it
// ends, which blacks the window out: the scene is shown again in it, in
// either mode.
TEST_F(MovieTest, TheSceneComesBackWhenAMovieRestoresThePalette) {
  // The scene is drawn once before the movie, then again after it. The pixel at (120, 110), in the
  // middle of the box, shows that the canvas really holds the scene, since a window and a canvas
  // that are both black would match too.
  for (const bool collecting : {false, true}) {
    Box("A", ZQRect(100, 100, 140, 120));
    Stage().Update();
    RSmackerMovie* movie = Movie(File({.frames = 3}), false, /*palette_flag=*/1);
    if (collecting) movie->BeginCollecting();
    movie->Start();
    RunPasses(5);
    ASSERT_EQ(log_, Lines{"finished"}) << collecting;
    log_.clear();
    Stage().Update();
    EXPECT_TRUE(WindowMatchesCanvas(Stage())) << (collecting ? "collecting" : "direct") << ": the window is the scene";
    EXPECT_EQ(Stage().OffscreenCanvas()->Pixels().PixelAt(120, 110), 40) << collecting;
    DestroyObject(movie);
  }
}

// The empty arguments fall back to -1 and to palette flag 1, and the last "1" makes the movie
// collect, as WriteArgs shows. A movie of 32 x 24 at (4, 12) ends at (36, 36). The class is
// registered before the creation by name and unregistered after the object is gone.
TEST_F(MovieTest, ScriptsMakeMoviesByClassName) {
  RSmackerMovie::Register();
  const std::string path = File({.frames = 2});
  ZQScriptObject* object = CreateScriptObject("RSmackerMovie", {path.c_str(), "4", "12", "", "", "1"});
  ASSERT_NE(object, nullptr);
  auto* movie = static_cast<RSmackerMovie*>(object);
  EXPECT_TRUE(movie->IsCollecting());
  std::string args;
  movie->WriteArgs(args);
  EXPECT_EQ(args, path + " 4 12 -1 1 1");
  EXPECT_EQ(movie->Bounds(), ZQRect(4, 12, 36, 36));
  DestroyObject(movie);
  RSmackerMovie::Unregister();
}

}  // namespace
