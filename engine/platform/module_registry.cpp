/*
 * Keeps pointers to the callers' module records and runs their functions in order of registration,
 * skipping null ones.
 */
#include "engine/platform/module_registry.h"

namespace {

ZQList<ZQModuleRecord>& Registry() {
  static ZQList<ZQModuleRecord> registry;
  return registry;
}

}  // namespace

void RegisterModule(ZQModuleRecord& record, ZQModuleFunction start_up, ZQModuleFunction shut_down) {
  record.start_up = start_up;
  record.shut_down = shut_down;
  // Registering a record again replaces its functions but keeps its place. The record must live as
  // long as it is registered, since only its address is stored.
  if (!Registry().Contains(&record)) Registry().Append(&record);
}

void StartModules() {
  Registry().ForEach([](ZQModuleRecord* record) {
    if (record->start_up) record->start_up();
  });
}

void ShutDownModules() {
  Registry().ForEach([](ZQModuleRecord* record) {
    if (record->shut_down) record->shut_down();
  });
  ClearModules();
}

void ClearModules() { Registry().RemoveAll(); }

const ZQList<ZQModuleRecord>& RegisteredModules() { return Registry(); }
