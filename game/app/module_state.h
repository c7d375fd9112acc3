#pragma once
// One call that puts the game's process-wide state back as it is when the
// program starts, the game objects' and the engine's included: the scene
// cursor, the music's default volume and switch, the scripts' pause of
// everything, the kept settings, the fatal message seen and the print errors
// shown, the run's start settings and start-up script, the stage pointer (the
// stage itself belongs to its maker), the player list, the progress tables,
// the resource files, the sound effects, the cached fonts and cursors, the
// cursors' hot spots and their maker. Tests call it between cases, when no
// game object is alive.
void ResetGameState();
