/*
 * Decides before the window opens whether the game may run and in which display mode. CheckSystem
 * loads the suppress flags, then tests processor, memory, sound, display and disk in that order
 * and stops at the first failure. The UseDirectDraw setting sends the display step down one of two
 * routes, and a route that succeeds records its choice both through RequestDisplay and in
 * display_mode.
 */
#include "game/base/system_checks.h"

#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/script/numbers.h"
#include "game/base/messages.h"
#include "game/base/settings.h"
#include "host/direct_draw.h"
#include "host/message_box.h"
#include "host/system_info.h"

namespace {

constexpr uint64_t kMemoryNeeded = 8388608;
// 4 x 1024 x 1024 bytes. CheckDiskSpace spells the 4 out in its message, so the two must change
// together.
constexpr uint64_t kDiskNeeded = 4194304;

bool print_errors_shown = true;

int ReadNumberSetting(const char* key) { return script_numbers::ReadInteger(ReadSetting(key)); }

// Asks for the exclusive display, or for the window.
void RequestDisplay(bool exclusive) { SetDirectDrawRequested(exclusive); }

// The display checks with the exclusive display asked for in the settings.
bool CheckExclusiveDisplay(int& display_mode, const SystemProbe& probe) {
  if (!probe.direct_draw_library_loads()) {
    // A player who goes on after this warning, or after the one for the missing mode, falls
    // through to the window settings at the end.
    if (!ShowWarningDialog(kMessageDirectDrawMissing, kMessageDoNotShowAgain, kSuppressDirectDraw)) return false;
  } else if (probe.display_mode_available()) {
    RequestDisplay(true);
    SetShowsPrintErrors(false);
    // The exclusive display has been requested either way; a DisplayFullScreen of 0 changes just
    // the mode handed back.
    display_mode = ReadNumberSetting("DisplayFullScreen") != 0 ? kDisplayExclusive : kDisplayScreen;
    return true;
  } else if (!ShowWarningDialog(kMessageDisplayModeMissing, kMessageDoNotShowAgain, kSuppressDisplayMode)) {
    return false;
  }
  RequestDisplay(false);
  display_mode = kDisplayScreen;
  return true;
}

// The display checks for the window.
bool CheckScreen(int& display_mode, const SystemProbe& probe) {
  const ZQRect screen = probe.screen_rect();
  // One short side is enough to fail: 800 by 400 stops here because of its height.
  if (screen.Width() < 640 || screen.Height() < 480) {
    ShowFatalMessage(kMessageScreenSmaller);
    return false;
  }
  // Both sides are now at least 640 and 480, so a difference can only mean a larger screen.
  if ((screen.Width() != 640 || screen.Height() != 480) &&
      !ShowWarningDialog(kMessageScreenLarger, kMessageDoNotShowAgain, kSuppressResolution)) {
    return false;
  }
  const int depth = probe.screen_depth();
  if (depth < 8) {
    ShowFatalMessage(kMessageFewerColors);
    return false;
  }
  if (depth > 8 && !ShowWarningDialog(kMessageMoreColors, kMessageDoNotShowAgain, kSuppressColorDepth)) return false;
  RequestDisplay(false);
  display_mode = kDisplayScreen;
  return true;
}

bool CheckDiskSpace(const SystemProbe& probe) {
  // Space is measured where local copies go, which may be the user's cache folder.
  const std::string& folder = SettingsFolder();
  const std::optional<uint64_t> free = probe.free_disk(folder);
  // An unknown amount counts as enough, and exactly 4194304 bytes pass.
  if (!free || *free >= kDiskNeeded) return true;
  // The pieces were made to be joined with blanks between them.
  ShowFatalText(LoadMessageText(kMessageDiskSpace) + " " + folder + " " + LoadMessageText(kMessageDiskSpaceNeeded) +
                " 4 " + LoadMessageText(kMessageDiskSpaceFree) + " " + folder + " " +
                LoadMessageText(kMessageDiskSpaceRestart));
  return false;
}

}  // namespace

SystemProbe ThisSystem() {
  SystemProbe probe;
  probe.is_386_processor = [] { return false; };
  probe.free_memory = [] { return host::AvailableMemoryBytes(); };
  probe.open_sound_device = [] { return TestAudioDevice(1) != 0; };
  probe.direct_draw_library_loads = [] {
    // The answer is just whether a create entry point was found; nothing calls it, so the library
    // can be freed first.
    const host::DirectDrawEntryPoints entry_points = host::LoadDirectDrawLibrary();
    host::FreeDirectDrawLibrary();
    return entry_points.create;
  };
  probe.display_mode_available = [] { return TestDisplayMode(640, 480, 8) != 0; };
  probe.screen_rect = [] { return GetScreenRect(0); };
  probe.screen_depth = [] { return GetScreenDepth(0); };
  probe.free_disk = [](const std::string& folder) { return host::FreeDiskBytes(folder); };
  return probe;
}

int CheckSystem(int& display_mode, const SystemProbe& probe) {
  ReadSuppressFlags();
  if (probe.is_386_processor()) {
    ShowFatalMessage(kMessageProcessor);
    return 0;
  }
  // Unknown memory passes, and so do exactly 8388608 bytes.
  if (std::optional<uint64_t> memory = probe.free_memory(); memory && *memory < kMemoryNeeded) {
    ShowFatalMessage(kMessageNoMemoryToStart);
    return 0;
  }
  if (!probe.open_sound_device()) {
    ShowFatalMessage(kMessageNoSound);
    return 0;
  }
  // WriteSuppressFlag stores 0 under this key for the missing-library warning, which sends later
  // runs to CheckScreen.
  const bool display_ok = ReadNumberSetting("UseDirectDraw") != 0 ? CheckExclusiveDisplay(display_mode, probe)
                                                                  : CheckScreen(display_mode, probe);
  if (!display_ok) return 0;
  // display_mode may already be set when the disk check gives 0, so it means something only with a
  // result of 1.
  return CheckDiskSpace(probe) ? 1 : 0;
}

bool ShowsPrintErrors() { return print_errors_shown; }
void SetShowsPrintErrors(bool shows) { print_errors_shown = shows; }
