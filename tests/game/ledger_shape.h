#pragma once
// The progress ledger as compact lines of text, for tests to compare, and
// the small map the ledger tests play on.
#include <string>
#include <vector>

#include "game/progress/progress_ledger.h"

// "5 ponte earns auto level 0 points 0 levels 0/0/0 0/0/0 movies 1:PonteA"
std::string ActivityShape(const ActivityEntry& activity);
// "10 activity 5 group 1 bg 3 music 40 exits 1>11:1 2>?12:1 earn visited"
std::string LocationShape(const LocationEntry& location);
// "2 rows 3 total 2 rewarded 0 tile 1 grid 11,12,21,22,31,32"
std::string GroupShape(const TokenGroup& group);
// Everything else: player, position, buttons and the laboratory.
std::string GlobalShape(const LedgerState& ledger);
// All of the above, one line each.
std::vector<std::string> LedgerLines(const LedgerState& ledger);

// Runs a script line of a registered command ("MapState 10 5 1 3 40"), its words split at blanks.
void RunLine(const std::string& line);

// The map of the ledger tests, as its start-up script would describe it:
// activity 5 "ponte" (kind 1, 6 levels, walk movies 1 and 2), 6 "lab"
// (kind 1, 2 levels), 7 "casa" (kind 2, no levels, special exit 3);
// locations 10 (home: activity 5, group 1), 11 (the laboratory, row 1,
// group 2), 12 (activity 7, group 1) and 13 (activity 6, laboratory row 2);
// token groups 1 (4 tokens) and 2 (the laboratory: 3 rows of 2 values);
// laboratory values from 1 to 3, two of them, six slots; three buttons.
void DefineTestMap();
