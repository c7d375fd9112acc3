#include "game/app/activity_classes.h"

#include "game/app/bridge.h"
#include "game/app/matching.h"
#include "game/app/notation.h"

void RegisterActivityClasses() {
  UnregisterActivityClasses();
  RegisterNotationClasses();
  RegisterBridgeClass();
  RegisterMatchingClasses();
}

void UnregisterActivityClasses() {
  UnregisterMatchingClasses();
  UnregisterBridgeClass();
  UnregisterNotationClasses();
}
