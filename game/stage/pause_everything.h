#pragma once
// The scripts' pause of everything that moves: every sound (the music may
// play on), input and ticks of every trinket, and through the game's pause
// (engine/platform/pause.h, cause kPauseForScripts) fidgets, motion paths,
// simple lines and timers. Pauses nest: the first pause and the last resume
// act; a resume without a pause does nothing.
void PauseEverything(bool keep_music);
void ResumeEverything();
int PauseDepth();
// Forgets the pause, releasing the game's pause for the scripts (tests, and a new run in one process).
void ForgetPause();
