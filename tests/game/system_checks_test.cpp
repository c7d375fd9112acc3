/*
 * Runs the start-up check on made-up computers and compares its result, the display mode it chose
 * and the messages it showed. A Computer holds the answers, ProbeOf turns them into the callbacks
 * that CheckSystem asks, and a CheckCase adds settings lines and the player's replies. Fatal
 * messages arrive through the message box hook and warnings through the dialog hook; both write to
 * one list, so their order is checked too. The last tests look at the message texts themselves.
 */
#include "game/base/system_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "game/base/messages.h"
#include "game/base/settings.h"
#include "host/message_box.h"
#include "host/modal_dialog.h"
#include "host/resource_image.h"
#include "host/text_encoding.h"
#include "resources/program_resources.h"
#include "tests/game/game_fixture.h"
#include "tests/support/res_image_writer.h"

namespace {

// What a computer answers.
struct Computer {
  bool old_processor = false;
  // No value means that the probe could not tell, which the check lets pass; the same holds for
  // disk.
  std::optional<uint64_t> memory = uint64_t{64} << 20;
  bool sound = true;
  bool direct_draw_library = true;
  bool direct_draw_mode = true;
  // This screen raises no message: a larger or deeper one brings a warning, a smaller or shallower
  // one a fatal message.
  int width = 640, height = 480, depth = 8;
  std::optional<uint64_t> disk = uint64_t{1} << 30;
};

// The callbacks keep their own copies of the computer, so a temporary may be passed, and later
// changes to it are not seen.
SystemProbe ProbeOf(const Computer& c) {
  SystemProbe probe;
  probe.is_386_processor = [c] { return c.old_processor; };
  probe.free_memory = [c] { return c.memory; };
  probe.open_sound_device = [c] { return c.sound; };
  probe.direct_draw_library_loads = [c] { return c.direct_draw_library; };
  probe.display_mode_available = [c] { return c.direct_draw_mode; };
  probe.screen_rect = [c] { return ZQRect(0, 0, c.width, c.height); };
  probe.screen_depth = [c] { return c.depth; };
  probe.free_disk = [c](const std::string&) { return c.disk; };
  return probe;
}

struct CheckCase {
  const char* name;
  const char* settings;  // the section's lines
  Computer computer;
  std::vector<int> answers;  // of the warnings, in order: 2 goes on, 3 leaves
  int result;
  // Compared when result is 1; the 0 in the cases that end the program is a filler.
  int mode;
  std::vector<std::string> told;  // "fatal N" and "warning N", in order
};

// Takes a plain function pointer, so the lambdas passed must capture nothing.
Computer With(void (*change)(Computer&)) {
  Computer computer;
  change(computer);
  return computer;
}

class SystemCheck : public GameFolderTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SystemCheck, TellsAndChooses) {
  const CheckCase& c = GetParam();
  Write(kSettingsFileName, std::string("[Quorvane 6th Grade - CD]\n") + c.settings);
  std::vector<std::string> told;
  size_t next_answer = 0;
  host::MessageBoxHook previous_box = host::SetMessageBoxHook([&](const host::MessageBoxRequest& request) {
    // A message is known by its text, compared with the ids from 1000 to 1030. A text that matches
    // none adds nothing to the list, and so the disk message, joined from pieces, has a test of
    // its own.
    for (int id = 1000; id <= 1030; ++id) {
      if (request.text == LoadMessageText(id)) told.push_back("fatal " + std::to_string(id));
    }
    EXPECT_EQ(request.flags & host::kMbIconMask, host::kMbIconError);
    return host::kIdOk;
  });
  host::DialogHook previous_dialog = host::SetDialogHook([&](const host::DialogRequest& request) {
    for (int id = 1000; id <= 1030; ++id) {
      if (request.texts.at(101) == LoadMessageText(id)) told.push_back("warning " + std::to_string(id));
    }
    EXPECT_EQ(request.texts.at(103), LoadMessageText(kMessageDoNotShowAgain));
    // When the listed answers run out the reply is 3, leave, so an unexpected warning changes the
    // result and also shows in told. The empty braces leave the box unticked.
    return host::DialogAnswer{next_answer < c.answers.size() ? c.answers[next_answer++] : 3, {}};
  });
  // Starts at a value that no case expects, so that a mode left unset shows.
  int mode = -1;
  EXPECT_EQ(CheckSystem(mode, ProbeOf(c.computer)), c.result);
  if (c.result == 1) {
    EXPECT_EQ(mode, c.mode);
  }
  EXPECT_EQ(told, c.told);
  // Both hooks refer to told, a local of this test, and must be gone before it returns.
  host::SetMessageBoxHook(std::move(previous_box));
  host::SetDialogHook(std::move(previous_dialog));
  SetDirectDrawRequested(false);
}

// Mode 4 needs the exclusive display both available and asked for in full screen; the other cases
// that go on get 2. Limits are tried at the edge: 8388607 bytes of memory, one short of 8 * 1024 *
// 1024, is fatal, while 4194304 bytes of disk, exactly 4 MB, passes. The names become part of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemCheck,
    ::testing::Values(
        CheckCase{"ThisComputer", "", {}, {}, 1, 2, {}},
        CheckCase{"OldProcessor", "", With([](Computer& c) { c.old_processor = true; }), {}, 0, 0, {"fatal 1010"}},
        CheckCase{"LittleMemory", "", With([](Computer& c) { c.memory = 8388607; }), {}, 0, 0, {"fatal 1020"}},
        CheckCase{"MemoryUnknown", "", With([](Computer& c) { c.memory.reset(); }), {}, 1, 2, {}},
        CheckCase{"NoSound", "", With([](Computer& c) { c.sound = false; }), {}, 0, 0, {"fatal 1019"}},
        CheckCase{"ExclusiveFullScreen", "UseDirectDraw=1\nDisplayFullScreen=1\n", {}, {}, 1, 4, {}},
        CheckCase{"ExclusiveInAWindow", "UseDirectDraw=1\n", {}, {}, 1, 2, {}},
        CheckCase{"ExclusiveModeMissing",
                  "UseDirectDraw=1\n",
                  With([](Computer& c) { c.direct_draw_mode = false; }),
                  {2},
                  1,
                  2,
                  {"warning 1001"}},
        CheckCase{"ExclusiveModeMissingAndLeave",
                  "UseDirectDraw=1\n",
                  With([](Computer& c) { c.direct_draw_mode = false; }),
                  {3},
                  0,
                  0,
                  {"warning 1001"}},
        // The exclusive display's key is also the library warning's flag, which it sets.
        CheckCase{"ExclusiveLibraryMissing",
                  "UseDirectDraw=1\n",
                  With([](Computer& c) { c.direct_draw_library = false; }),
                  {},
                  1,
                  2,
                  {}},
        CheckCase{"LargeDeepScreen",
                  "",
                  With([](Computer& c) { c.width = 800, c.height = 600, c.depth = 16; }),
                  {2, 2},
                  1,
                  2,
                  {"warning 1015", "warning 1017"}},
        CheckCase{"LargeScreenLeave",
                  "",
                  With([](Computer& c) { c.width = 800, c.height = 600; }),
                  {3},
                  0,
                  0,
                  {"warning 1015"}},
        CheckCase{
            "LargeScreenSuppressed", "DefaultResolution=1\n", With([](Computer& c) { c.width = 1024; }), {}, 1, 2, {}},
        CheckCase{"SmallScreen", "", With([](Computer& c) { c.height = 400; }), {}, 0, 0, {"fatal 1016"}},
        CheckCase{"FewColours", "", With([](Computer& c) { c.depth = 4; }), {}, 0, 0, {"fatal 1018"}},
        CheckCase{"JustEnoughDisk", "", With([](Computer& c) { c.disk = 4194304; }), {}, 1, 2, {}},
        CheckCase{"DiskUnknown", "", With([](Computer& c) { c.disk.reset(); }), {}, 1, 2, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

using SystemCheckTest = GameFolderTest;

TEST_F(SystemCheckTest, TheDiskMessageIsJoinedWithBlanks) {
  Computer computer;
  // One byte short of the 4 MB that the message asks for.
  computer.disk = 4194303;
  std::vector<std::string> texts;
  host::MessageBoxHook previous = host::SetMessageBoxHook([&](const host::MessageBoxRequest& request) {
    texts.push_back(request.text);
    return host::kIdOk;
  });
  int mode = 0;
  EXPECT_EQ(CheckSystem(mode, ProbeOf(computer)), 0);
  host::SetMessageBoxHook(std::move(previous));
  const std::string folder = SettingsFolder();
  ASSERT_EQ(texts.size(), 1u);
  // Messages are in Mac Roman, so the expected UTF-8 text is converted first. The blank before the
  // full stop comes of the joining and belongs to the text.
  EXPECT_EQ(texts[0], host::Utf8ToMacRoman("Não há espaço suficiente no drive. " + folder +
                                           " para executar Clube dos Brelvanos . Favor verificar se há pelo menos 4 MB "
                                           "livres na unidade " +
                                           folder + " e reinicie o programa."));
}

TEST(Messages, TheTitleGoesInAsTextAndMissingTextsSaySo) {
  // There is no fixture here, so the test installs the resources itself, and it puts the same ones
  // back at the end for the tests that follow.
  host::InstallProgramResources(EmbeddedProgramResources());
  const std::string text = LoadMessageText(kMessageDirectDrawMissing);
  EXPECT_EQ(text.find("%s"), std::string::npos);
  EXPECT_EQ(text.rfind("Clube dos Brelvanos  detectou", 0), 0u) << text;
  EXPECT_NE(text.find("reinstale Clube dos Brelvanos  ou"), std::string::npos) << text;
  EXPECT_EQ(LoadMessageText(999), "TEXT resource 999 not found.");

  // A text with other conversions keeps them as they stand.
  std::vector<uint8_t> block;
  // Builds one block of a Windows string table: 16 entries, each a length in UTF-16 units and then
  // the units, low byte first. The id picks block and entry: 1021 gives block 1021 / 16 + 1 = 64
  // and entry 1021 % 16 = 13.
  for (int i = 0; i < 16; ++i) {
    const std::u16string entry = i == kMessageOutOfMemory % 16 ? u"%d %n %s%% " : u"";
    block.push_back(static_cast<uint8_t>(entry.size()));
    block.push_back(0);
    for (char16_t unit : entry) {
      block.push_back(static_cast<uint8_t>(unit));
      block.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  const std::vector<uint8_t> image = WriteResImage({{6, kMessageOutOfMemory / 16 + 1, block}});
  host::InstallProgramResources(image);
  // The title replaces %s and the rest stays, even %%, which a printf-style formatter would have
  // turned into a single sign.
  EXPECT_EQ(LoadMessageText(kMessageOutOfMemory), "%d %n Clube dos Brelvanos %% ");
  // Entry 14 of the same block is there with length 0, and an empty entry reads as missing.
  EXPECT_EQ(LoadMessageText(kMessageOutOfMemory + 1), "TEXT resource 1022 not found.");
  host::InstallProgramResources(EmbeddedProgramResources());
}

}  // namespace
