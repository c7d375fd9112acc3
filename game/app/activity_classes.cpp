#include "game/app/activity_classes.h"

#include "game/app/notation.h"

void RegisterActivityClasses() {
  UnregisterActivityClasses();
  RegisterNotationClasses();
}

void UnregisterActivityClasses() { UnregisterNotationClasses(); }
