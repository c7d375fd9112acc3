/*
 * Registers the activities' script classes in one fixed order and removes them in reverse.
 * Registering starts with the removal, even on the first call, so each removal must cope with a
 * class that is not registered.
 */
#include "game/activities/activity_classes.h"

#include "game/activities/bridge.h"
#include "game/activities/locket.h"
#include "game/activities/matching.h"
#include "game/activities/notation.h"
#include "game/activities/paragraph.h"
#include "game/activities/text_id.h"

void RegisterActivityClasses() {
  UnregisterActivityClasses();
  RegisterNotationClasses();
  RegisterBridgeClass();
  RegisterMatchingClasses();
  Paragraph::Register();
  Locket::Register();
  RTextID::Register();
}

void UnregisterActivityClasses() {
  RTextID::Unregister();
  Locket::Unregister();
  Paragraph::Unregister();
  UnregisterMatchingClasses();
  UnregisterBridgeClass();
  UnregisterNotationClasses();
}
