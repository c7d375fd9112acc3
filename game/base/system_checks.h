#pragma once
// The checks made before the window opens: is this machine fit for the game,
// and shall it take the exclusive display or a window? Every question goes
// to the system through a probe, which tests replace.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/geometry.h"

struct SystemProbe {
  std::function<bool()> is_386_processor;
  // Free memory in bytes; nothing when it cannot be told.
  std::function<std::optional<uint64_t>()> free_memory;
  // Opens the sound device and keeps it open.
  std::function<bool()> open_sound_device;
  std::function<bool()> direct_draw_library_loads;
  std::function<bool()> display_mode_available;  // 640 by 480 at 8 bits, exclusive
  std::function<ZQRect()> screen_rect;
  std::function<int()> screen_depth;
  // Free bytes where the folder lies; nothing when it cannot be told.
  std::function<std::optional<uint64_t>(const std::string& folder)> free_disk;
};

// This computer's answers: the processor is never too old; free memory from
// the system (enough when it cannot be told); the sound device's test (the
// null device always opens); the host's exclusive display and virtual screen;
// free disk space by the file system.
SystemProbe ThisSystem();

// 1 to go on, with `display_mode` 2 (window) or 4 (exclusive full screen);
// 0 to quit, after a message or the player's choice to leave.
int CheckSystem(int& display_mode, const SystemProbe& probe = ThisSystem());

// Whether a failed print shows its message: off once the exclusive display is chosen.
bool ShowsPrintErrors();
void SetShowsPrintErrors(bool shows);
