// Writes the seed inputs of the variable file fuzz target into a folder, each
// after the two bytes that choose the capacity: a players' file of 300
// records with variables, raw and unterminated values and a tail, a short
// file whose header says 0, and the input whose names "empty" and zeros once
// made the count one too many.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/formats/variable_records.h"
#include "tests/fuzz/seed_file.h"

namespace {

bool WriteSeed(const std::string& path, uint16_t capacity, const std::vector<uint8_t>& file) {
  std::vector<uint8_t> bytes{static_cast<uint8_t>(capacity + 1), static_cast<uint8_t>((capacity + 1) >> 8)};
  bytes.insert(bytes.end(), file.begin(), file.end());
  return WriteSeedFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: variable_file_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<VariableRecord> records(300, VariableRecord::Cleared(946684800));
  records[0].SetName("pontos", 946684890);
  records[0].SetText("120", 946684890);
  records[1].SetName("nivel", 946684900);
  const uint8_t raw[] = {1, 2, 0, 255, 7};
  records[1].SetRaw(raw, 946684900);
  records[3].SetName("t0to29", 946684950);
  records[3].SetText(std::string(30, '0'), 946684950);
  records[4].name.fill('N');
  records[4].value.fill('V');
  const std::string tail = "bytes of another program";
  const std::vector<uint8_t> players =
      WriteVariableFile(4, records, std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
  const std::vector<uint8_t> short_file = WriteVariableFile(0, std::span(records).subspan(0, 3), {});
  // The capacity's two bytes 00 ee (225 records), then "empty" and zeros.
  std::vector<uint8_t> zero_name(26, 0);
  zero_name[1] = 0xee;
  std::copy_n("empty", 5, zero_name.begin() + 2);
  const bool ok =
      WriteSeed(folder + "/players.dat", 300, players) &&
      WriteSeed(folder + "/short.dat", 10, std::vector<uint8_t>(short_file.begin(), short_file.end() - 30)) &&
      WriteSeedFile(folder + "/zero_name.dat", zero_name);
  return ok ? 0 : 1;
}
