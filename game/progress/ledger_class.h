#pragma once
// RLedger, the script class through which the game's scripts play on the
// progress ledger (progress_ledger.h): it answers which level an activity is
// at and how its level buttons look, the player's location and the movie
// that walks there, the exits there are and which tokens are earned, and
// it carries out the moves of play. Every RLedger works on the one ledger,
// so all of them answer alike.
//
//   led=RLedger Users\user1.dat Ana 0   ; a reset for the player Ana, not in practice
//   play led loadData                   ; her saved progress over it
//   get led level 5 nivel               ; activity 5's level, from 1
//   play led exit 2                     ; along exit 2 of the current location
//   play led saveData                   ; into Users\user1.dat, whole
//   painel=RLedger                      ; no name: only the members, nothing reset
//
// Whatever a member needs and does not find (a current location, its
// activity, a token group, an activity or location of the id named, a level
// or laboratory slot in range, an exit that leads somewhere) reads "0" or
// changes nothing.
#include "engine/script/object.h"

class RLedger : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RLedger";

  ZQScriptObject* Clone() override { return nullptr; }
  void RegisterMembers() override;
};

// `name=RLedger [playerPath playerName practice]`.
void RegisterLedgerClass();
void UnregisterLedgerClass();
