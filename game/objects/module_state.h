#pragma once
// One call that puts the game objects' process-wide state back as it is when
// the program starts, the script engine's and the platform's included: the
// class-wide switches of paths, simple lines, fidgets and timers, the speaking
// and finished characters with the parts' z offsets, the animations' default
// cursors and the object handles. Tests call it between cases, when no game
// object is alive.
void ResetObjectsState();
