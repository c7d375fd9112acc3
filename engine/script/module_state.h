#pragma once
// One call that puts the script engine's process-wide state back as it is when
// the program starts, the platform's included: the stages' shared values (the
// current stage, key focus, hover, last mouse point, default cursor), the new
// trinkets' and buttons' defaults, the current script object and the class
// module switch, the animation loaders, the services the game lends, the
// sprite cursors' source, the scene's colour table, the command arguments and
// the script scheduler. Tests call it
// between cases, when no script object is alive. Registered classes and
// commands stay: whoever registers them unregisters them.
void ResetScriptState();
