// Loads a player's progress ("loadData") from an arbitrary variable file of
// 300 records over the ledger tests' map, with ten laboratory values, ten
// slots and forty buttons, so that every record is cut somewhere. Levels
// stay within their activities, and what the loaded journey saves reads
// back as a journey that saves the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/script/command.h"
#include "game/objects/variable_file.h"
#include "game/progress/progress_ledger.h"
#include "game/progress/progress_records.h"
#include "host/random.h"
#include "tests/game/ledger_shape.h"

namespace {

void DefineMap() {
  static bool defined = false;
  if (defined) return;
  defined = true;
  RegisterLedgerCommands();
  DefineTestMap();
  RunLine("PreSelectTokenRange 1 30 10 10");
  RunLine("SetPlinkbotButton 40");
}

// A journey loaded from `file` over a fresh reset.
void Load(VariableFile& file, bool practice) {
  host::SeedRandom(7);
  ResetLedger("Users\\user1.dat", "Ana", practice ? 1 : 0);
  LoadProgressRecords(Ledger(), file);
}

VariableFile Saved() {
  VariableFile file(300, {});
  SaveProgressRecords(Ledger(), file);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DefineMap();
  const bool practice = data[0] & 1;
  VariableFile fuzzed(300, std::span(data + 1, size - 1));
  Load(fuzzed, practice);
  for (const ActivityEntry& activity : Ledger().activities) {
    if (activity.LevelCount() > 0 && (activity.current_level < 0 || activity.current_level >= activity.LevelCount())) {
      std::abort();
    }
  }
  const VariableFile first = Saved();
  VariableFile copy = first;
  Load(copy, practice);
  const VariableFile second = Saved();
  for (size_t i = 0; i < first.Records().size(); ++i) {
    if (first.Records()[i].name != second.Records()[i].name || first.Records()[i].value != second.Records()[i].value) {
      std::abort();
    }
  }
  return 0;
}
