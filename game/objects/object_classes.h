#pragma once
// The script classes of the game object library, registered together in
// their fixed order. Registering again (a second run in one process)
// replaces the records.
void RegisterGameObjectClasses();
void UnregisterGameObjectClasses();
