#pragma once
// The scripts' pause of everything that moves: every sound (the music may
// play on), input and ticks of every trinket, motion paths, simple lines and
// timers. Pauses nest: the first pause and the last resume act; a resume
// without a pause does nothing.
void PauseEverything(bool keep_music);
void ResumeEverything();
int PauseDepth();
// Forgets the pause (tests, and a new run in one process).
void ForgetPause();
