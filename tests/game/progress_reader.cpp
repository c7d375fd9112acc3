// The fresh process of the progress records test: in the folder it is given,
// describes the test map, starts Ana's journey with a random draw of its own
// and loads her progress file over it, then prints the ledger as
// LedgerLines does, one line each.
#include <unistd.h>

#include <cstdio>

#include "engine/script/command.h"
#include "game/progress/progress_ledger.h"
#include "game/progress/progress_records.h"
#include "host/clock.h"
#include "host/random.h"
#include "tests/game/ledger_shape.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: progress_reader FOLDER\n");
    return 2;
  }
  host::UseFakeClock();
  host::SeedRandom(99);
  RegisterLedgerCommands();
  DefineTestMap();
  ResetLedger("Users\\user1.dat", "Ana", 0);
  LoadData();
  for (const std::string& line : LedgerLines(Ledger())) std::printf("%s\n", line.c_str());
  return 0;
}
