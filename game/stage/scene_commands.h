#pragma once
// The script commands that drive the stage: scenes and their cursor, black
// out, random numbers, stamping pictures into the scene, pausing everything,
// overlap tests, pausing the movie, printing the stage, and file tests
// inside the current folder.
void RegisterSceneCommands();

// Takes the movie playing on the stage into the stage's drawing, remembered
// for "ResumeMovie"; false when none plays there.
bool PauseMovie();
