/*
 * Runs the whole game, from RunGame to the exit status, on the headless display and a fake clock.
 * The steps of the game, its message boxes and the script's "say" lines all land in the shared
 * list events, in order, and most tests compare that list with the expected start-up and shutdown
 * sequences. GameMainTest::Run adds an idle task that calls the test's function in each pass, so a
 * test can look at the screen, send input or close the game from inside the loop. The list is
 * cleared in SetUp and again by tests that run the game more than once.
 */
#include "game/app/game_main.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/win_main.h"
#include "engine/script/command.h"
#include "engine/script/dialog.h"
#include "engine/script/interpreter.h"
#include "game/base/messages.h"
#include "game/objects/actions/action.h"
#include "game/objects/motion_paths.h"
#include "game/objects/timer.h"
#include "game/stage/game_stage.h"
#include "game/stage/pause_everything.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/input_events.h"
#include "host/message_box.h"
#include "host/modal_dialog.h"
#include "host/random.h"
#include "host/resource_image.h"
#include "host/screen.h"
#include "host/termination.h"
#include "host/window_constants.h"
#include "resources/program_resources.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fake_wave_out.h"

namespace {

// Everything a run tells, in order: "step ...", "fatal N", "say ...".
std::vector<std::string> events;

void Say(std::string_view line) { events.push_back("say " + std::string(line)); }

// Memory and disk answers are fixed at 1 << 30 bytes (1 GiB), so these two checks do not depend on
// the computer running the tests. The other probes stay those of ThisSystem() until a test
// replaces one.
SystemProbe GoodComputer() {
  SystemProbe probe = ThisSystem();
  probe.free_memory = [] { return std::optional<uint64_t>(uint64_t{1} << 30); };
  probe.free_disk = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 30); };
  return probe;
}

// The order matters beyond the full comparison: tests of an early end pick the first steps by
// index, and the start-up script test takes everything but the last entry, so "run the loop" must
// stay last.
const std::vector<std::string> kStartUp = {"step install the memory and palette hooks",
                                           "step check the system",
                                           "step set up the resource folders",
                                           "step seed the random generator",
                                           "step create the application",
                                           "step create the stage",
                                           "step install the resource hooks",
                                           "step install the application hooks",
                                           "step register the game's classes and commands",
                                           "step run the loop"};
const std::vector<std::string> kShutdown = {"step delete the start-up script",
                                            "step destroy the font cache",
                                            "step release the action types",
                                            "step release the progress tables",
                                            "step stop the sound",
                                            "step restore the scene cursor",
                                            "step clear the player list",
                                            "step release the resource files",
                                            "step delete the stage",
                                            "step destroy the cursor cache",
                                            "step delete the application"};

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class GameMainTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    events.clear();
    SetScriptSayHook(Say);
    previous_box_ = host::SetMessageBoxHook([](const host::MessageBoxRequest& request) {
      bool known = false;
      // A message box arrives only as text, so its number is found by loading each message from
      // 1000 to 1030 and comparing. Text that equals none of them is noted as an "alert" with its
      // wording, as script errors are.
      for (int id = 1000; id <= 1030; ++id) {
        if (request.text == LoadMessageText(id)) {
          events.push_back("fatal " + std::to_string(id));
          known = true;
        }
      }
      if (!known) events.push_back("alert " + request.text);
      return host::kIdOk;
    });
    // Scene 100 of the scripts below is this pair of picture and palette. The file also has to be
    // there for the game to start at all, as the test without resource files shows.
    WriteResourceFile("Data/RSC/scene.rsc",
                      {GameResource("ASEQ", 100, ScenePicture(20, 30)), GameResource("RRGB", 100, PaletteData(0))});
  }
  void TearDown() override {
    host::SetMessageBoxHook(std::move(previous_box_));
    SetScriptSayHook(nullptr);
    ResetScriptScheduler();
    ReleaseScriptCommands();
    GameFolderTest::TearDown();
  }

  void Script(const std::string& name, const std::string& lines) {
    std::string text = lines;
    // Script files get carriage returns as line ends, so "say first\nquit\n" is written as "say
    // first\rquit\r". Write() does no such change; a test that calls it directly must put the "\r"
    // in itself.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) text[at] = '\r';
    Write("Data/Scripts/" + name, text);
  }

  // Runs the game as the program does; `each_pass` runs at the end of every
  // pass of the loop with the pass's number, and the run ends after 200
  // passes. Returns the program's exit status.
  int Run(std::function<void(int pass)> each_pass, SystemProbe probe = GoodComputer()) {
    struct Driver {
      std::function<void(int)> each_pass;
      int pass = 0;
      ZQOwned<ZQIdleTask> task;
      void Pass() {
        // The function gets the number from before the increment, so the first pass is 0. The
        // clock moves only here, by 10 a pass, which makes the scripts' pauses last the same
        // number of passes in every run.
        each_pass(pass++);
        host::AdvanceFakeClock(10);
        // Ends a run that nothing else has closed, so a script left in "wait" cannot hang the
        // test. A test that must tell its own way of ending from this one has to check the pass
        // number.
        if (pass > 200) GetApplication()->Quit();
      }
    } driver{std::move(each_pass), 0, nullptr};
    GameStart start;
    start.seed = 7;
    start.probe = std::move(probe);
    start.on_step = [](std::string_view step) { events.push_back("step " + std::string(step)); };
    // The task needs the application, which does not exist yet when Run prepares the start, so it
    // is made in this hook.
    start.before_loop = [&driver] {
      const ZQMemberBinder<Driver> pass(&driver, &Driver::Pass);
      driver.task = MakeOwned<ZQIdleTask>(&pass);
      GetApplication()->AddIdleTask(driver.task.get());
    };
    // The task calls into driver, a local of Run, and is registered with the application, so it
    // goes as soon as the loop is over.
    start.after_loop = [&driver] { driver.task.reset(); };
    SetGameStart(std::move(start));
    const int status = ZQWinMain(RunGame, {}, false);
    // The hooks above refer to driver, which dies when Run returns; an empty start keeps a later
    // run from calling them.
    SetGameStart(GameStart());
    return status;
  }

  host::MessageBoxHook previous_box_;
};

TEST_F(GameMainTest, AFailedCheckEndsTheGameBeforeAnyWindow) {
  SystemProbe probe = GoodComputer();
  // This one answer fails the system check with message 1010. The run ends there with status 1,
  // and since neither stage nor application was made, none of the shutdown steps appears.
  probe.is_386_processor = [] { return true; };
  EXPECT_EQ(Run([](int) { ADD_FAILURE() << "the loop ran"; }, probe), 1);
  EXPECT_EQ(events, (std::vector<std::string>{kStartUp[0], kStartUp[1], "fatal 1010"}));
  EXPECT_FALSE(Display().IsShown());
}

TEST_F(GameMainTest, LeavingAtAWarningEndsTheGameWithoutFailure) {
  SystemProbe probe = GoodComputer();
  // A screen of 800 by 600 brings up a warning dialog instead of a fatal message. The hook answers
  // it with 3, and leaving by choice gives status 0, where a failed check gives 1.
  probe.screen_rect = [] { return ZQRect(0, 0, 800, 600); };
  const host::DialogHook previous = host::SetDialogHook([](const host::DialogRequest&) {
    return host::DialogAnswer{3, {}};  // "Sair"
  });
  EXPECT_EQ(Run([](int) { ADD_FAILURE() << "the loop ran"; }, probe), 0);
  host::SetDialogHook(previous);
  EXPECT_EQ(events, (std::vector<std::string>{kStartUp[0], kStartUp[1]}));
}

TEST_F(GameMainTest, NoResourceFileEndsTheGameBeforeAnyWindowNamingTheFolder) {
  std::filesystem::remove(Folder().File("Data/RSC/scene.rsc"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run([](int) { ADD_FAILURE() << "the loop ran"; }), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tamsel: no resource files (*.rsc) in " + Folder().File("Data/RSC/") + "\n");
  EXPECT_EQ(events, (std::vector<std::string>{kStartUp[0], kStartUp[1], kStartUp[2], "fatal 1030"}));
  EXPECT_FALSE(Display().IsShown());
}

TEST_F(GameMainTest, AStartUpScriptThatDoesNotLoadAlertsAndEndsTheGame) {
  // The script is loaded after the commands are registered and before the loop, so all steps but
  // "run the loop" are expected. Unlike a failed check, this failure comes late enough that the
  // whole shutdown must follow.
  const std::vector<std::string> until_commands(kStartUp.begin(), kStartUp.end() - 1);
  struct Case {
    const char* script;  // null: no start-up script
    std::string alert;
  };
  const Case cases[] = {
      {nullptr, "startup.mps not found"},
      {"say (1+2\n", "startup.mps:1: unbalanced parentheses or quotes: say (1+2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alert);
    events.clear();
    std::filesystem::remove(Folder().File("Data/Scripts/startup.mps"));
    if (c.script) Script("startup.mps", c.script);
    EXPECT_EQ(Run([](int) { ADD_FAILURE() << "the loop ran"; }), 1);
    EXPECT_EQ(events, Joined({until_commands, {"alert " + c.alert}, kShutdown}));
  }
}

// An empty start-up script is an empty program: the game runs until it is closed.
TEST_F(GameMainTest, AnEmptyStartUpScriptRunsTheGame) {
  Script("startup.mps", "");
  int passes = 0;
  EXPECT_EQ(Run([&](int pass) {
              passes = pass;
              if (pass == 20) host::RequestClose();
            }),
            0);
  EXPECT_EQ(events, Joined({kStartUp, kShutdown}));
  // Without a script to run, the game must still be alive when pass 20 asks it to close; fewer
  // passes would mean that the empty program ended it.
  EXPECT_GE(passes, 20);
}

// A start-up script beside the game comes before the one in Scripts/.
TEST_F(GameMainTest, AStartUpScriptBesideTheGameComesFirst) {
  Script("startup.mps", "say searched\nquit\n");
  Write("startup.mps", "say beside\rquit\r");
  EXPECT_EQ(Run([](int) {}), 0);
  EXPECT_EQ(events, Joined({kStartUp, {"say beside"}, kShutdown}));
}

TEST_F(GameMainTest, AFatalScriptErrorInPlayEndsTheGameWithFailure) {
  Script("startup.mps", "say first\nrelay nowhere.mps\n");
  EXPECT_EQ(Run([](int) {}), 1);
  // The error comes while the loop runs, so every start-up step and every shutdown step is
  // expected around it; only the status 1 sets it apart from a "quit".
  EXPECT_EQ(events, Joined({kStartUp, {"say first", "alert nowhere.mps not found"}, kShutdown}));
  // `quit` is no failure.
  events.clear();
  Script("startup.mps", "say first\nquit\n");
  EXPECT_EQ(Run([](int) {}), 0);
}

TEST_F(GameMainTest, ANormalRunShowsTheFirstSceneAndEndsInOrder) {
  Script("startup.mps", "Scene 100\nyield go\nsay shown\npause 0.5\nquit\n");
  int shown_at = -1;
  uint32_t first_draw = 0;
  Run([&](int pass) {
    // One pixel from each half of the picture is tested, 20 on the left and 30 on the right, so a
    // partly drawn scene does not count as shown.
    if (shown_at < 0 && host::TheScreen().PixelAt(10, 10) == 20 && host::TheScreen().PixelAt(630, 470) == 30) {
      shown_at = pass;
      first_draw = static_cast<uint32_t>(host::Random());
    }
  });
  EXPECT_EQ(events, Joined({kStartUp, {"say shown"}, kShutdown}));
  EXPECT_GE(shown_at, 0) << "the scene never reached the screen";
  // Seeding again with 7, the seed given in Run, and drawing once must repeat first_draw. That
  // holds only if nothing drew from the generator between its seeding and the pass that first saw
  // the scene; a new draw during start-up would break this test.
  host::SeedRandom(7);
  EXPECT_EQ(first_draw, static_cast<uint32_t>(host::Random())) << "the seed was not the one asked for";
}

TEST_F(GameMainTest, ACloseRequestMidSceneRunsTheWholeShutdown) {
  Script("startup.mps", "Scene 100\nyield go\nsay waiting\nwait\nsay never\n");
  Run([](int pass) {
    if (pass == 20) host::RequestClose();
  });
  // The script stands in its "wait" when the close request comes, so "say never" must not turn up:
  // the request ends the game without letting the script go on.
  EXPECT_EQ(events, Joined({kStartUp, {"say waiting"}, kShutdown}));
}

TEST_F(GameMainTest, TheActionTypesServeTheRunAndGoAtShutdown) {
  // A queue still running when the game ends goes with the start-up script.
  Script("startup.mps",
         "Scene 100\nyield go\nq=RQueue\nplay q add DelayAction 100000\nget q actionCount n\nsay n\n"
         "play q start\nwait\n");
  Run([](int pass) {
    if (pass == 20) host::RequestClose();
  });
  EXPECT_EQ(events, Joined({kStartUp, {"say 1"}, kShutdown}));
  EXPECT_TRUE(ActionRegistry::Names().empty());
}

// The script takes Esc and the close request through an REvent; a
// termination signal ends the game even while the script ignores them.
constexpr char kEventScript[] =
    "Scene 100\nyield go\nkeys=REvent\nset keys chooseESC onesc\nset keys quit onquit\nplay keys start\nwait\n"
    "procedure onesc\n[\n  say esc\n  quit\n]\nprocedure onquit\n[\n  say ignored\n]\n";

TEST_F(GameMainTest, EscapeEndsTheGameThroughTheScript) {
  Script("startup.mps", kEventScript);
  int ended_by = -1;
  Run([&](int pass) {
    if (pass == 20) {
      // The key is delivered to the host as a press. "say esc" stands only in the procedure onesc,
      // so its line in events proves that the game ended through the script's REvent and not past
      // it.
      host::DeliverKey({host::kVkEscape, 1, false, true, false, 27});
      ended_by = pass;
    }
  });
  EXPECT_EQ(events, Joined({kStartUp, {"say esc"}, kShutdown}));
  EXPECT_EQ(ended_by, 20);
}

TEST_F(GameMainTest, ATerminationSignalEndsTheGameTheScriptIgnoresCloseFor) {
  Script("startup.mps", kEventScript);
  host::HandleTerminationSignals();
  int passes = 0;
  bool woke = false;
  Run([&](int pass) {
    passes = pass;
    if (pass == 10) host::RequestClose();
    if (pass == 20) {
      uint64_t wakes = 0;
      // Takes earlier wakes off the descriptor, so that the poll after the signal reports the
      // signal's own wake and not one left from before.
      [[maybe_unused]] const ssize_t drained = read(host::WakeDescriptor(), &wakes, sizeof(wakes));
      std::raise(SIGTERM);
      // The signal also ends a display's long wait for input.
      pollfd wake{host::WakeDescriptor(), POLLIN, 0};
      woke = poll(&wake, 1, 0) == 1;
    }
  });
  // Signal handlers belong to the whole process, so both are put back to the default for the tests
  // that run after this one.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  EXPECT_EQ(events, Joined({kStartUp, {"say ignored"}, kShutdown}));
  // The close request of pass 10 was only answered with "ignored", and Run itself quits after pass
  // 200. An end before pass 30 can therefore only be the signal's work.
  EXPECT_LT(passes, 30);
  EXPECT_TRUE(woke);
}

TEST_F(GameMainTest, EachChangeOfScriptStartsOnABlackStageOffTheWindow) {
  Script("startup.mps", "Scene 100\nyield go\npause 0.2\nrelay second.mps\n");
  Script("second.mps", "say second\nyield slow\nsay after\nScene 100\nyield go\nwait\n");
  std::vector<std::string> seen;
  Run([&](int pass) {
    GameStage* stage = TheGameStage();
    const std::string state =
        std::to_string(host::TheScreen().PixelAt(630, 470)) + (stage->BlitEnabled() ? " on" : " off");
    // Only changes are noted, so the many passes of a run shrink to a short list. The pixel lies
    // in the right half of the scene: 30 is the scene, 0 is black.
    if (seen.empty() || seen.back() != state) seen.push_back(state);
    if (pass == 150) host::RequestClose();
  });
  // Black and on before the first frame; the scene; black and off from the
  // relay on, through the second script's first scene, until its "yield go".
  EXPECT_EQ(seen, (std::vector<std::string>{"0 on", "30 on", "0 off", "0 on", "30 on"}));
  EXPECT_EQ(events, Joined({kStartUp, {"say second", "say after"}, kShutdown}));
}

// What stands still, 1 each while held: the sound device, motion paths,
// simple lines and timers.
std::string HeldFlags(const FakeWaveOut& device) {
  // The digits stand in the order device, paths, lines, timers. The timers' answer is turned
  // round, since it tells that they run: "0111" means the device plays on while all that moves
  // stands still.
  return std::to_string(device.IsPaused()) + std::to_string(ArePathsPaused()) + std::to_string(AreSimpleLinesPaused()) +
         std::to_string(!AreTimersRunning());
}

TEST_F(GameMainTest, TheGameHoldsStillWhileItIsNotInFront) {
  FakeWaveOut device;
  Script("startup.mps", "wait\n");
  std::vector<std::string> held;
  auto note = [&] { held.push_back(HeldFlags(device)); };
  Run([&](int pass) {
    // Everything happens inside one pass, so each note shows the direct effect of the call before
    // it, with no loop pass between them.
    if (pass != 5) return;
    GetApplication()->OnDeactivateApp();
    note();
    GetApplication()->OnActivateApp();
    note();
    GetApplication()->BeginModal();
    note();
    GetApplication()->EndModal();
    note();
    // A system command that runs while the program is in the background (the
    // desktop minimising it after taking its focus) leaves it held.
    GetApplication()->OnDeactivateApp();
    // Ending this modal state must not resume anything, because the program is still in the
    // background; only OnActivateApp below brings the flags back to "0000".
    GetApplication()->BeginModal();
    GetApplication()->EndModal();
    note();
    GetApplication()->OnActivateApp();
    note();
    GetApplication()->Quit();
  });
  EXPECT_EQ(held, (std::vector<std::string>{"1111", "0000", "1111", "0000", "1111", "0000"}));
}

TEST_F(GameMainTest, TheProgramComingBackToTheFrontEndsOnlyItsOwnPause) {
  FakeWaveOut device;
  Script("startup.mps", "wait\n");
  std::vector<std::string> held;
  auto note = [&] { held.push_back(HeldFlags(device)); };
  Run([&](int pass) {
    if (pass != 5) return;
    // The scripts' pause stops what moves, not the device; leaving and
    // coming back to the front keeps it.
    PauseEverything(false);
    note();
    GetApplication()->OnDeactivateApp();
    note();
    GetApplication()->OnActivateApp();
    note();
    ResumeEverything();
    note();
    // A dialog's pause of the device and of what moves outlasts the program's.
    ZQTrinketDialog* dialog = ZQTrinketDialog::FromRect(ZQRect(10, 10, 200, 100), TheGameStage());
    dialog->Show();
    note();
    GetApplication()->BeginModal();
    GetApplication()->EndModal();
    note();
    DestroyObject(dialog);
    note();
    GetApplication()->Quit();
  });
  // Leaving the front adds the device to the scripts' pause (0111 to 1111), and coming back takes
  // only that away again. The dialog holds all four, and they stay held through the modal state
  // until the dialog is destroyed.
  EXPECT_EQ(held, (std::vector<std::string>{"0111", "1111", "0111", "0000", "1111", "1111", "0000"}));
}

TEST(StageRect, TheStageIsCentredOnTheScreen) {
  // Half the spare space goes to each side: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. In
  // the last case one spare pixel halves to 0, so the stage stays at the corner.
  EXPECT_EQ(CenteredStageRect(ZQRect(0, 0, 1024, 768)), ZQRect(192, 144, 832, 624));
  EXPECT_EQ(CenteredStageRect(ZQRect(0, 0, 640, 480)), ZQRect(0, 0, 640, 480));
  EXPECT_EQ(CenteredStageRect(ZQRect(0, 0, 641, 481)), ZQRect(0, 0, 640, 480));
}

TEST(OutOfMemory, TheMessageShowsOnceAndTheGameEnds) {
  host::InstallProgramResources(EmbeddedProgramResources());
  // As at a game's start: a fatal message another test showed counts as this
  // run's, and would keep the out-of-memory message from showing.
  ForgetFatalMessages();
  // The call ends the process, so the test library runs it in a child process and matches the text
  // against what the child wrote to standard error.
  EXPECT_EXIT(OnOutOfMemory(), ::testing::ExitedWithCode(1), "continuar jogando Clube dos Brelvanos");
}

}  // namespace
