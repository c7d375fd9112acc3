#pragma once
// The script commands that drive the stage: scenes and their cursor, black
// out, random numbers, stamping pictures into the scene, pausing everything,
// overlap tests, pausing the movie, printing the stage, and file tests
// inside the current folder.
#include <cstdint>
#include <string_view>
#include <vector>

void RegisterSceneCommands();

// Takes the movie playing on the stage into the stage's drawing, remembered
// for "ResumeMovie"; false when none plays there.
bool PauseMovie();
// The game's random draw in [0, n): 0 when n is 0; a draw equal to
// `excluded` becomes the next value (wrapping). -1 excludes nothing.
int32_t RandomExcept(int32_t n, int32_t excluded);
// "Random": a value from low to high that is none of `excluded`; the
// exclusions are ignored when they leave no value.
int32_t RandomBetween(int32_t low, int32_t high, const std::vector<int32_t>& excluded);
// The engine path of a file the scripts name inside the current folder, or an
// empty text for an absolute name, a drive letter or a ".." component.
std::string CurrentFolderFile(std::string_view name);
