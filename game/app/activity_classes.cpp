#include "game/app/activity_classes.h"

#include "game/app/bridge.h"
#include "game/app/notation.h"

void RegisterActivityClasses() {
  UnregisterActivityClasses();
  RegisterNotationClasses();
  RegisterBridgeClass();
}

void UnregisterActivityClasses() {
  UnregisterBridgeClass();
  UnregisterNotationClasses();
}
