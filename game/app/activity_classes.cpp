#include "game/app/activity_classes.h"

#include "game/app/locket.h"
#include "game/app/notation.h"
#include "game/app/paragraph.h"
#include "game/app/text_id.h"

void RegisterActivityClasses() {
  UnregisterActivityClasses();
  RegisterNotationClasses();
  Paragraph::Register();
  Locket::Register();
  RTextID::Register();
}

void UnregisterActivityClasses() {
  UnregisterNotationClasses();
  Paragraph::Unregister();
  Locket::Unregister();
  RTextID::Unregister();
}
