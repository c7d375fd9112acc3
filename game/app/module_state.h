#pragma once
// One call that puts the game's process-wide state back as it is when the
// program starts, the game objects' and the engine's included: the scene
// cursor, the music's default volume and switch, the scripts' pause of
// everything, the kept settings, the fatal message seen and the print errors
// shown. Tests call it between cases, when no game object is alive.
void ResetGameState();
