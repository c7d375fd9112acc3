#pragma once
// One call that puts every platform module's process-wide state back as it is
// when the program starts: the current event and cursor, the child windows'
// activation and capture, the menu bar, the display flags, the print options,
// the resource header cache, the default resource module, the search path,
// the objects waiting for a dispatch to end, every pause and the sound
// device. Tests call it between cases, when no engine object is alive; the
// lists of live objects (windows, menu bars, resource files) are kept by those
// objects and left as they are.
void ResetPlatformState();
