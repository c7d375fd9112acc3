#pragma once
// The script classes of the learning activities, registered by name at
// start-up (and again on every run in one process, which replaces them).
void RegisterActivityClasses();
void UnregisterActivityClasses();
