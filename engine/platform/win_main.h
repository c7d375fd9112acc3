#pragma once
// The program's flow: the game's random generator is seeded for this run; only
// one copy runs; the engine's modules start, the game runs, the modules shut
// down. The command line is not read.
#include <string>

// The game's main routine; returns the program's exit status.
using ZQGameMain = int (*)();

// Returns the program's exit status: the game's, 0 when another copy runs, or
// 1 when the display went away. `instance_folder` chooses where the
// single-instance lock lives (empty: the user's runtime folder); runs that
// show nothing (headless ones) claim no instance and run beside any other.
int ZQWinMain(ZQGameMain game_main, const std::string& instance_folder = {}, bool single_instance = true);

// What a later copy's request does in the running one: the application
// window comes back from the minimised state and to the front. False (no
// answer) when there is no window to bring, or no display to bring it on.
bool BringApplicationToFront();
