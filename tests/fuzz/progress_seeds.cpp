// Writes the seed inputs of the roster's and the ledger's fuzz targets into
// three folders: player indexes (names of every length, Mac Roman, a short
// tail), level hand-off texts (CR LF and LF, garbled, out of range), and
// players' progress files that the ledger saved on the ledger tests' map.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/command.h"
#include "game/formats/player_index.h"
#include "game/objects/variable_file.h"
#include "game/progress/progress_ledger.h"
#include "game/progress/progress_records.h"
#include "host/clock.h"
#include "host/random.h"
#include "tests/fuzz/seed_file.h"
#include "tests/game/ledger_shape.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  return WriteSeedFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The progress file of a journey on the map, after its practice byte.
std::vector<uint8_t> JourneyFile(bool practice) {
  VariableFile file(300, {});
  SaveProgressRecords(Ledger(), file);
  std::vector<uint8_t> bytes{static_cast<uint8_t>(practice ? 1 : 0)};
  const std::vector<uint8_t> image = WriteVariableFile(file.UsedCount(), file.Records(), {});
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: progress_seeds_writer INDEX_FOLDER HANDOFF_FOLDER RECORDS_FOLDER\n");
    return 2;
  }
  const std::string index = argv[1], handoff = argv[2], records = argv[3];
  std::vector<PlayerRecord> players = {PlayerRecord::Make("Ana", 1), PlayerRecord::Make("Jo\x8e", 7),
                                       PlayerRecord::Make("ABCDEFGHIJKLMNOPQRSTUVWXY", 8)};
  players.back().name.fill('Z');  // a field without a zero
  std::vector<uint8_t> with_tail = WritePlayerIndex(players);
  with_tail.push_back('x');
  bool ok =
      WriteSeedFile(index + "/Tamsel.dat", WritePlayerIndex(players)) && WriteSeedFile(index + "/tail.dat", with_tail);

  ok = ok && WriteText(handoff + "/levels.qmd", "5 2\r\n6 1\r\n7 3\r\n1 1\r\n2 2\r\n3 3\r\n4 4\r\n8 8\r\n9 9\r\n") &&
       WriteText(handoff + "/garbled.qmd", "3 99\n2 0\nx 1\n3 -2147483648 99999999999") &&
       WriteText(handoff + "/short.qmd", "3 4 2");

  host::UseFakeClock();
  host::SeedRandom(7);
  RegisterLedgerCommands();
  DefineTestMap();
  RunLine("PreSelectTokenRange 1 30 10 10");
  RunLine("SetPlinkbotButton 40");
  ResetLedger("Users\\user1.dat", "Ana", 0);
  ok = ok && WriteSeedFile(records + "/fresh.dat", JourneyFile(false));
  LedgerState& ledger = Ledger();
  ledger.current = 3;
  ledger.previous_location = 11;
  ledger.activities[0].current_level = 5;
  for (LevelRecord& level : ledger.activities[0].levels) level = {3, 2, 1};
  for (LocationEntry& location : ledger.locations) location.visited = true;
  for (int32_t& slot : ledger.lab_slots) slot = 21;
  ok = ok && WriteSeedFile(records + "/journey.dat", JourneyFile(true));
  return ok ? 0 : 1;
}
