/*
 * Registers the script classes of the activities as one set and unregisters them in reverse order.
 * Registration begins by unregistering, so calling it again replaces the set instead of doubling
 * it.
 */
#include "game/app/activity_classes.h"

#include "game/app/bridge.h"
#include "game/app/locket.h"
#include "game/app/matching.h"
#include "game/app/notation.h"
#include "game/app/paragraph.h"
#include "game/app/text_id.h"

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
