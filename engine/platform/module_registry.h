#pragma once
// The engine's modules register a start-up and a shutdown function each. The
// program runs every start-up function before the game and every shutdown
// function after it, both in registration order.
#include "engine/platform/list.h"

using ZQModuleFunction = void (*)();

struct ZQModuleRecord {
  ZQModuleFunction start_up = nullptr;
  ZQModuleFunction shut_down = nullptr;
};

// Stores the functions in the record and appends it to the registry (once).
void RegisterModule(ZQModuleRecord& record, ZQModuleFunction start_up, ZQModuleFunction shut_down);
// Every start-up function, in registration order.
void StartModules();
// Every shutdown function, in registration order (not reversed); then the registry is emptied.
void ShutDownModules();
// Empties the registry without running anything.
void ClearModules();
const ZQList<ZQModuleRecord>& RegisteredModules();

// Registers the engine's modules in their fixed order.
void RegisterEngineModules();
