/*
 * Registers and unregisters the script classes by calling one pair of functions for each class
 * module. The two lists name the same modules, so a class added to one needs its call in the other
 * as well.
 */
#include "game/objects/object_classes.h"

#include "game/objects/character.h"
#include "game/objects/dat_file.h"
#include "game/objects/dataset_bank.h"
#include "game/objects/event.h"
#include "game/objects/fraction_math.h"
#include "game/objects/game_animation.h"
#include "game/objects/group.h"
#include "game/objects/hot_spot.h"
#include "game/objects/motion_paths.h"
#include "game/objects/object_list.h"
#include "game/objects/score_list.h"
#include "game/objects/timer.h"

void RegisterGameObjectClasses() {
  // On the first run nothing is registered yet, so each unregister function has to accept being
  // called before its register function.
  UnregisterGameObjectClasses();
  RegisterGameAnimationClass();
  RegisterGroupClass();
  RegisterMotionPathClasses();
  RegisterCharacterClass();
  RegisterEventClass();
  RegisterTimerClass();
  RegisterHotSpotClass();
  RegisterListClass();
  RegisterFractionMathClass();
  RegisterDatasetBankClass();
  RegisterDatFileClass();
  RegisterSelListClass();
}

void UnregisterGameObjectClasses() {
  UnregisterSelListClass();
  UnregisterDatFileClass();
  UnregisterDatasetBankClass();
  UnregisterFractionMathClass();
  UnregisterListClass();
  UnregisterHotSpotClass();
  UnregisterTimerClass();
  UnregisterCharacterClass();
  UnregisterEventClass();
  UnregisterMotionPathClasses();
  UnregisterGroupClass();
  UnregisterGameAnimationClass();
}
