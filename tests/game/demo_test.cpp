// The demo's garden as a player sees it: Tamsel run headless in the garden
// tree (the demo's tree with the garden first) shows the garden, whose
// picture and brightened palette must be
// exactly those the demo's sources draw, with the bird flapping its wings at
// its place above the garden and the guide greeting the player, its mouth
// following the recording; then the garden's button and dialogs, and its
// game objects: a basket to drag, a bouncing ball, a hopping frog, the sun's
// turning colours and a door with its own pointer; and a movie that keeps
// pace with the run's fake clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/png_file.h"
#include "engine/platform/canvas.h"
#include "engine/platform/geometry.h"
#include "engine/script/color_tables.h"
#include "game/base/palette_filter.h"
#include "host/palette.h"
#include "tests/game/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Where the bird's animation stands (the position stored in its resource).
constexpr int kBirdX = 250;
constexpr int kBirdY = 45;
// The guide's head (as stored in its resource).
constexpr int kHeadX = 378;
constexpr int kHeadY = 232;

// Where the demo shows the sunrise movie (160 by 120 pixels).
constexpr int kSunriseX = 200;
constexpr int kSunriseY = 120;

// Pixels of `screen` that differ from the scene with `bird` drawn over it
// (index 0 of the bird is transparent).
int DifferingPixels(const host::Bitmap& screen, const host::Bitmap& scene, const host::Bitmap& bird) {
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t expected = scene.PixelAt(x, y);
      const int bx = x - kBirdX;
      const int by = y - kBirdY;
      if (bx >= 0 && by >= 0 && bx < bird.Width() && by < bird.Height() && bird.PixelAt(bx, by) != 0) {
        expected = bird.PixelAt(bx, by);
      }
      differing += screen.PixelAt(x, y) != expected;
    }
  }
  return differing;
}

TEST(DemoTree, TheFirstSceneIsTheHouseAndGarden) {
  TempFolder output;
  EXPECT_EQ(RunDemo(output, "", 3000, {{2000, "first.png"}}), "Bem-vindo ao jardim!\n");
  const std::string shot = output.File("first.png");

  host::Bitmap screen, scene;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(shot, screen, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(std::string(TAMSEL_DEMO_WORK) + "/scene.png", scene, error)) << error;
  ASSERT_EQ(screen.Width(), 640);
  ASSERT_EQ(screen.Height(), 480);
  // The bird shows one of its six wing-beat frames over the scene.
  int fewest = 640 * 480;
  for (int frame = 0; frame < 6; ++frame) {
    host::Bitmap bird;
    const std::string bird_file = std::string(TAMSEL_DEMO_WORK) + "/bird_" + std::to_string(frame) + ".png";
    ASSERT_TRUE(ReadIndexedPng(bird_file, bird, error)) << error;
    fewest = std::min(fewest, DifferingPixels(screen, scene, bird));
  }
  EXPECT_EQ(fewest, 0) << "the screen is not the scene with a frame of the bird; it is " << shot;

  // The scene's palette resource, as the game brightens it.
  ZQPalette expected;
  std::ifstream palette_file(std::string(TAMSEL_DEMO_WORK) + "/scene.rrgb", std::ios::binary);
  const std::string rrgb{std::istreambuf_iterator<char>(palette_file), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(ReadPaletteData(std::span(reinterpret_cast<const uint8_t*>(rrgb.data()), rrgb.size()), expected));
  BrightenPalette(expected, 0);
  for (int i = 0; i < 256; ++i) {
    const host::Rgb shown = screen.Colors()[static_cast<size_t>(i)];
    const host::Rgb wanted = host::IsStaticIndex(i) ? host::StandardStaticColor(i)
                                                    : host::Rgb{static_cast<uint8_t>(expected[i].Red() >> 8),
                                                                static_cast<uint8_t>(expected[i].Green() >> 8),
                                                                static_cast<uint8_t>(expected[i].Blue() >> 8)};
    EXPECT_EQ(shown, wanted) << "entry " << i;
  }
}

// Pixels of a frame of the head (those not transparent) that `screen` does not show where the head stands.
int DifferingHeadPixels(const host::Bitmap& screen, const host::Bitmap& head) {
  int differing = 0;
  for (int y = 0; y < head.Height(); ++y) {
    for (int x = 0; x < head.Width(); ++x) {
      const uint32_t drawn = head.PixelAt(x, y);
      differing += drawn != 0 && screen.PixelAt(kHeadX + x, kHeadY + y) != drawn;
    }
  }
  return differing;
}

bool IsLightGrey(const host::Bitmap& screen, int x, int y) {
  return screen.Colors()[screen.PixelAt(x, y)] == host::Rgb{192, 192, 192};
}

TEST(DemoTree, TheGuideGreetsThePlayerWithLipSync) {
  TempFolder output;
  std::vector<std::pair<uint32_t, std::string>> shots;
  // The guide speaks once it has walked in, after the welcome's pause.
  for (uint32_t at = 5700; at <= 8500; at += 150) shots.emplace_back(at, "greeting_" + std::to_string(at) + ".png");
  RunDemo(output, "", 8600, shots);

  std::vector<host::Bitmap> heads(5);
  std::string error;
  for (size_t mouth = 0; mouth < heads.size(); ++mouth) {
    const std::string file = std::string(TAMSEL_DEMO_WORK) + "/head_" + std::to_string(mouth) + ".png";
    ASSERT_TRUE(ReadIndexedPng(file, heads[mouth], error)) << error;
  }
  // Each shot shows one of the head's frames; while it speaks the mouth opens and closes.
  std::vector<bool> seen(heads.size(), false);
  for (const auto& [at, name] : shots) {
    host::Bitmap screen;
    ASSERT_TRUE(ReadIndexedPng(output.File(name), screen, error)) << error;
    size_t shown = heads.size();
    for (size_t mouth = 0; mouth < heads.size(); ++mouth) {
      if (DifferingHeadPixels(screen, heads[mouth]) == 0) shown = mouth;
    }
    ASSERT_LT(shown, heads.size()) << "no frame of the head at " << at << " ms: " << output.File(name);
    seen[shown] = true;
  }
  EXPECT_GE(std::count(seen.begin() + 1, seen.end(), true), 3) << "the mouth frames of speech";
}

// The garden's texts are black, palette entry 0, which none of its pictures uses.
constexpr uint32_t kGardenText = 0;

TEST(DemoTree, TheGardenAsksItsQuestionAndTheProgramsOwnDialogLetsThePlayerLeave) {
  TempFolder output;
  // The button, answered "Sim"; the button again, answered "Não"; then "Sim" to leaving.
  const std::string input =
      "5000 move 540 436\n5000 down 540 436\n5010 up 540 436\n6500 char s\n"
      "7000 down 540 436\n7010 up 540 436\n8000 char n\n9000 char s\n";
  const std::string said = RunDemo(
      output, input, 12000, {{4500, "garden.png"}, {5800, "question.png"}, {8500, "leave.png"}, {11000, "after.png"}});
  EXPECT_EQ(said, "Bem-vindo ao jardim!\nQue bom!\n");
  EXPECT_FALSE(std::ifstream(output.File("after.png")).good()) << "the game ended on leaving";

  host::Bitmap garden, question, leave, button;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(output.File("garden.png"), garden, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(output.File("question.png"), question, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(output.File("leave.png"), leave, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(std::string(TAMSEL_DEMO_WORK) + "/button_up.png", button, error)) << error;
  // The button stands where its animation puts it, as drawn.
  int differing = 0;
  for (int y = 0; y < button.Height(); ++y) {
    for (int x = 0; x < button.Width(); ++x) {
      if (button.PixelAt(x, y) != 0) differing += garden.PixelAt(500 + x, 420 + y) != button.PixelAt(x, y);
    }
  }
  EXPECT_EQ(differing, 0);
  // The sign on the grass and the label along the path, in the garden's text colour.
  EXPECT_GT(InkIn(garden, kGardenText, ZQRect(20, 430, 480, 476)), 200);
  EXPECT_GT(InkIn(garden, kGardenText, ZQRect(600, 110, 628, 330)), 200);
  // The script's question, then the program's own question centred on the stage.
  EXPECT_TRUE(IsLightGrey(question, 175, 155) && IsLightGrey(question, 465, 285));
  EXPECT_FALSE(IsLightGrey(garden, 175, 155));
  EXPECT_TRUE(IsLightGrey(leave, 170, 290) && IsLightGrey(leave, 470, 290));
  // The program's dialog has its caption bar, as its template says.
  EXPECT_EQ(leave.Colors()[leave.PixelAt(470, 180)], (host::Rgb{0, 0, 128}));
}

TEST(DemoTree, ReturnAndEscAnswerTheQuestionBeforeLeaving) {
  struct Case {
    const char* key;
    bool game_ends;
  };
  // Return presses the dialog's default button "Sim", Esc its cancel button "Não".
  const Case cases[] = {{"Return", true}, {"Escape", false}};
  for (const Case& c : cases) {
    TempFolder output;
    // The button, answered "Não": the program's own question comes up.
    const std::string input =
        "5000 move 540 436\n5000 down 540 436\n5010 up 540 436\n6500 char n\n7500 key " + std::string(c.key) + "\n";
    RunDemo(output, input, 10000, {{7000, "leave.png"}, {9000, "after.png"}});
    ASSERT_TRUE(IsLightGrey(Shot(output, "leave.png"), 470, 290)) << c.key << ": no question before leaving";
    const bool went_on = std::ifstream(output.File("after.png")).good();
    EXPECT_EQ(went_on, !c.game_ends) << c.key;
    if (went_on) {
      EXPECT_FALSE(IsLightGrey(Shot(output, "after.png"), 470, 290)) << c.key << ": the question stayed";
    }
  }
}

// The top left of the pixels of palette index `ink` inside `area`, as "left,top"; "" when there are none.
std::string InkAt(const host::Bitmap& screen, uint32_t ink, const ZQRect& area) {
  int left = area.Right(), top = area.Bottom();
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) {
      if (screen.PixelAt(x, y) != ink) continue;
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  return top == area.Bottom() ? "" : std::to_string(left) + "," + std::to_string(top);
}

TEST(DemoTree, TheGardensObjectsMoveTurnAndAnswer) {
  // Palette entries of the demo's pictures.
  constexpr uint32_t kApple = 78, kSunGlow = 97, kFrog = 101;
  TempFolder output;
  // Over the door, a knock; then the basket carried from the grass up into the sky.
  const std::string input =
      "5000 move 240 300\n5200 down 240 300\n5210 up 240 300\n"
      "5400 down 198 400\n5420 move 150 300\n5440 move 100 200\n5460 move 68 146\n5480 up 68 146\n";
  const std::string said =
      RunDemo(output, input, 6000, {{5100, "door.png"}, {5300, "turned.png"}, {5800, "carried.png"}});
  EXPECT_EQ(said, "Bem-vindo ao jardim!\nToc, toc!\n");

  host::Bitmap door, turned, carried;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng(output.File("door.png"), door, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(output.File("turned.png"), turned, error)) << error;
  ASSERT_TRUE(ReadIndexedPng(output.File("carried.png"), carried, error)) << error;

  // The hot spot's pointer: the key, its tip on the mouse.
  EXPECT_TRUE(Shows(door, DemoPicture("key.png"), 240, 300));
  EXPECT_FALSE(Shows(carried, DemoPicture("key.png"), 240, 300)) << "the basket took the pointer away";

  // The basket where the mouse let it go. Its label, which asked for that,
  // stood above it and is gone: neither at its place nor above the basket.
  const host::Bitmap basket = DemoPicture("basket.png");
  EXPECT_TRUE(Shows(door, basket, 170, 384));
  EXPECT_TRUE(Shows(carried, basket, 40, 130));
  const ZQRect label_place(140, 362, 260, 384);
  EXPECT_GT(InkIn(door, kGardenText, label_place), 100);
  EXPECT_EQ(InkIn(carried, kGardenText, label_place), 0);
  EXPECT_EQ(InkIn(carried, kGardenText, ZQRect(0, 100, 160, 130)), 0);

  // The ball bounces in its box by the fence; the frog hops under the tree.
  const ZQRect ball_box(0, 190, 160, 360), frog_ground(360, 300, 600, 420);
  EXPECT_NE(InkAt(door, kApple, ball_box), "");
  EXPECT_NE(InkAt(carried, kApple, ball_box), "");
  EXPECT_NE(InkAt(door, kApple, ball_box), InkAt(carried, kApple, ball_box));
  EXPECT_NE(InkAt(door, kFrog, frog_ground), "");
  EXPECT_NE(InkAt(carried, kFrog, frog_ground), "");
  EXPECT_NE(InkAt(door, kFrog, frog_ground), InkAt(carried, kFrog, frog_ground));

  // The timer turns the three colours of the sun's rays round, a place every 200 ms.
  std::vector<host::Rgb> before, after;
  for (uint32_t i = kSunGlow; i < kSunGlow + 3; ++i) {
    before.push_back(door.Colors()[i]);
    after.push_back(turned.Colors()[i]);
  }
  std::rotate(before.begin(), before.begin() + 2, before.end());
  EXPECT_EQ(before, after) << "the last colour comes first, the others move up";
}

// Whether two shots show the same pixels.
bool SamePixels(const host::Bitmap& a, const host::Bitmap& b) {
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
    }
  }
  return true;
}

TEST(DemoTree, ThePlayerStampsPausesAndWatchesTheSunrise) {
  TempFolder output;
  // A click on the grass stamps; Space stops everything and starts it again;
  // F shows the sunrise. (The garden's Esc goes back to the map: see the journey's tests.)
  const std::string input = "5600 down 320 400\n5610 up 320 400\n6000 key space\n7500 key space\n8000 key f\n";
  const std::string said = RunDemo(output, input, 13000,
                                   {{5800, "stamped.png"},
                                    {6500, "paused.png"},
                                    {7000, "still.png"},
                                    {7900, "moving.png"},
                                    {8500, "movie.png"},
                                    {12000, "after_movie.png"}});
  EXPECT_EQ(said, "Bem-vindo ao jardim!\nPausa\nContinua\n");

  host::Bitmap stamped, paused, still, moving, movie, after_movie;
  std::string error;
  for (auto [name, picture] : {std::pair{"stamped.png", &stamped},
                               {"paused.png", &paused},
                               {"still.png", &still},
                               {"moving.png", &moving},
                               {"movie.png", &movie},
                               {"after_movie.png", &after_movie}}) {
    ASSERT_TRUE(ReadIndexedPng(output.File(name), *picture, error)) << error;
  }
  // The draw gave a ball or a frog, stamped with its corner on the click.
  EXPECT_TRUE(Shows(stamped, DemoPicture("ball.png"), 320, 400) || Shows(stamped, DemoPicture("frog_0.png"), 320, 400));
  EXPECT_TRUE(SamePixels(paused, still)) << "nothing moves during the pause";
  EXPECT_FALSE(SamePixels(still, moving)) << "everything moves again";
  // The garden goes to black and the movie plays in its own colours; the
  // garden and its colours come back when it ends.
  // (The sun's rays, entries 97 to 99, turn their colours all the while.)
  const auto colours = [](const host::Bitmap& shot) {
    std::vector<host::Rgb> kept(shot.Colors().begin(), shot.Colors().end());
    for (size_t i = 97; i < 100 && i < kept.size(); ++i) kept[i] = host::Rgb{};
    return kept;
  };
  EXPECT_NE(colours(movie), colours(after_movie));
  EXPECT_EQ(colours(after_movie), colours(stamped));
  const auto lit_outside_the_movie = [](const host::Bitmap& shot) {
    int lit = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool in_movie = x >= kSunriseX && x < kSunriseX + 160 && y >= kSunriseY && y < kSunriseY + 120;
        lit += !in_movie && shot.Colors()[shot.PixelAt(x, y)] != host::Rgb{0, 0, 0};
      }
    }
    return lit;
  };
  EXPECT_EQ(lit_outside_the_movie(movie), 0) << "the garden shows around the movie";
  EXPECT_GT(lit_outside_the_movie(after_movie), 600 * 400) << "the garden did not come back";
  int lit_in_movie = 0;
  for (int y = kSunriseY; y < kSunriseY + 120; ++y) {
    for (int x = kSunriseX; x < kSunriseX + 160; ++x) {
      lit_in_movie += movie.Colors()[movie.PixelAt(x, y)] != host::Rgb{0, 0, 0};
    }
  }
  EXPECT_GT(lit_in_movie, 160 * 100) << "no movie";
}

TEST(DemoTree, ClosingTheWindowEndsTheGame) {
  TempFolder output;
  const std::string said = RunDemo(output, "5000 close\n", 8000, {{6000, "after.png"}});
  EXPECT_EQ(said, "Bem-vindo ao jardim!\n");
  EXPECT_FALSE(std::ifstream(output.File("after.png")).good());
}

TEST(DemoTree, AHeadlessRunPlaysMoviesOnItsOwnClock) {
  // The demo's tree with a script that plays the sunrise (29 frames at 12 a
  // second, with sound) and says when it has ended.
  TempFolder output;
  const std::string tree = output.File("data");
  std::filesystem::copy(TAMSEL_DEMO_TREE, tree, std::filesystem::copy_options::recursive);
  output.Write("data/Scripts/startup.mps",
               "Scene 100\r\nfilme=RSmackerMovie sunrise.smk 0 0\r\nset filme finished onfim\r\n"
               "play filme\r\nyield go\r\nwait\r\n\r\nprocedure onfim\r\n[\r\n  say fim\r\n]\r\n");
  // SDL's dummy driver stands for a sound card: it plays in real time, which
  // the fake clock outruns, so a movie paced by it would lag far behind.
  auto run_for = [&](uint32_t ms) {
    const std::string command = "cd '" + tree + "' && SDL_AUDIODRIVER=dummy '" + TAMSEL_PROGRAM +
                                "' --headless --say --run-for " + std::to_string(ms) + " > '" +
                                output.File("said.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return output.Read("said.txt");
  };
  EXPECT_EQ(run_for(2000), "") << "still playing";
  EXPECT_EQ(run_for(3000), "fim\n");
}

// The demo's tree with a start-up script of its own, in a folder of `output`; its path.
std::string DemoTreeWithScript(const TempFolder& output, const std::string& script) {
  const std::string tree = output.File("data");
  std::filesystem::copy(TAMSEL_DEMO_TREE, tree, std::filesystem::copy_options::recursive);
  output.Write("data/Scripts/startup.mps", script);
  return tree;
}

struct ProgramRun {
  int status = -1;
  std::string said;
  std::string errors;
};

// Runs `program` headless in `tree` for `ms` of game time with the settings in `environment`.
ProgramRun RunProgram(const TempFolder& output, const std::string& program, const std::string& tree,
                      const std::string& environment, uint32_t ms) {
  const std::string command = "cd '" + tree + "' && " + environment + " '" + program + "' --headless --say --run-for " +
                              std::to_string(ms) + " > '" + output.File("said.txt") + "' 2> '" +
                              output.File("errors.txt") + "'";
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.said = output.Read("said.txt");
  run.errors = output.Read("errors.txt");
  return run;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A script that prints the stage twice, then plays the sunrise, and a second
// movie over it, saying when the first has ended.
constexpr char kPrintsAndPlays[] =
    "Scene 100\r\nPrintScreen 0 0\r\nPrintScreen 0 0\r\nsay impresso\r\n"
    "filme=RSmackerMovie sunrise.smk 0 0\r\nset filme finished onfim\r\nplay filme\r\n"
    "outro=RSmackerMovie sunrise.smk 0 0\r\nplay outro\r\nsay continua\r\n\r\n"
    "procedure onfim\r\n[\r\n  say fim\r\n]\r\n";

TEST(DemoTree, MoviesAndPrintingComeFromTheProgramsModules) {
  TempFolder output;
  const std::string tree = DemoTreeWithScript(output, kPrintsAndPlays);
  const ProgramRun run =
      RunProgram(output, TAMSEL_PROGRAM, tree, "TAMSEL_PRINT_TO='" + output.File("page.pdf") + "'", 6000);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.said, "impresso\ncontinua\nfim\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(output.Read("page.pdf").substr(0, 5), "%PDF-");
}

TEST(DemoTree, WithoutItsModulesTheGamePlaysOnWithoutMoviesOrPrints) {
  // The program alone in a folder of its own: neither module is beside it.
  TempFolder output;
  const std::string program = output.File("bin/Tamsel");
  std::filesystem::create_directories(output.File("bin"));
  std::filesystem::copy_file(TAMSEL_PROGRAM, program);
  const std::string tree = DemoTreeWithScript(output, kPrintsAndPlays);
  const ProgramRun run = RunProgram(output, program, tree, "TAMSEL_PRINT_TO='" + output.File("page.pdf") + "'", 6000);
  // Both movies end at once; the script never hears of the first (no receiver), and goes on.
  EXPECT_EQ(run.said, "impresso\ncontinua\n");
  EXPECT_FALSE(std::filesystem::exists(output.File("page.pdf")));
  // Each print fails with its message; play goes on after it, so the run is no failure.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(CountOf(run.errors, "não é capaz de imprimir"), 2u) << run.errors;
  // Each module is named once, with the reason.
  EXPECT_EQ(CountOf(run.errors, "Tamsel: the module tamsel-print.so cannot be loaded (not found in " +
                                    output.File("bin") + " nor "),
            1u)
      << run.errors;
  EXPECT_EQ(CountOf(run.errors, "Tamsel: the module tamsel-movie.so cannot be loaded (not found in " +
                                    output.File("bin") + " nor "),
            1u)
      << run.errors;
  EXPECT_EQ(CountOf(run.errors, "cannot be loaded"), 2u) << run.errors;
}

TEST(DemoTree, AnEffectWaitedForEndsOnTheFakeClockEachTime) {
  TempFolder output;
  const std::string tree =
      DemoTreeWithScript(output, "say start\r\nPlaySFX 300 1\r\nsay one\r\nPlaySFX 300 1\r\nsay two\r\nquit\r\n");
  // Bounded: a wait that never ended held the run for good.
  const ProgramRun run = RunProgram(output, TAMSEL_PROGRAM, tree, "timeout 60", 5000);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.said, "start\none\ntwo\n");
}

}  // namespace
