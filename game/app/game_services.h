#pragma once
// The one place the game wires its classes: what it lends them through the
// services (engine/script/services.h) and the default cursors of the stage
// and the trinket classes. A class that needs something of the game asks
// the services; a new service is filled in here.

// Lends the game's resource files, font cache, cursor cache, sound effects,
// palette filter, scene cursor and movie pause; then the default cursors.
void InstallGameServices();
